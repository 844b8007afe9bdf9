/*
 * Describes remittance files as tables of fixed positions and registers three generators that fill
 * them from a dataset. A Registro maps ranges to literals, columns or small rule functions that
 * take the running Geracao; a Gerador ties a dataset to the callbacks that write the header,
 * detail and trailer. The 444 records and the pledge records are derived from the 400 tables, so
 * an edit to a base table reaches them too, except in the fields they replace. The tables are
 * built on first use, which the registration objects near the end trigger during static
 * initialisation.
 */
#include "remessa/remessa_itau.h"

#include <cmath>

#include "frame/formatacao.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

// Applied to the payer's name and address and to the guarantor in DetalheItau; the company name in
// the headers goes out without it.
constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// An exact match: "S" gives "A", and any other text, a lower-case "s" or an empty one included,
// gives "N".
QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s) == u"S" ? u"A"_s : u"N"_s;
}

// The daily interest as a whole number of cents, rounded.
QString moraDiaria(Geracao& g) {
    // Nothing is scaled here, so the column is taken as cents already: 12.4 gives "12" and 12.5
    // gives "13", halves going away from zero. The digits come back unpadded; the field at 161 to
    // 173 does the rest.
    return QString::number(std::llround(g.numero(u"VALOR_MORA_DIARIA"_s)));
}

// The cut at 29 matches positions 353 to 381. When the flag is not 1 the text is empty and the
// field stays blank, even if the row has a guarantor.
QString sacadorAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s).left(29)
                                                         : QString();
}

// The parent company names the file when the account stores one, blank included: only a
// null falls back to the company's own name.
QString nomeEmpresaMae(Geracao& g) {
    // The test reads the raw value because an empty text could not tell a null from a stored
    // blank, and the two lead to different columns.
    const bool nula = g.linha().valor(u"NOME_EMPRESA_MAE"_s).isNull();
    return g.texto(nula ? u"NOME_EMPRESA"_s : u"NOME_EMPRESA_MAE"_s).left(30);
}

// Asked again for each record, so the index must not change while a file is being written, or
// records of 400 and 444 positions would mix. An index other than 2 that gets this far is written
// as 400.
bool seletor444(Geracao& g) {
    return g.pedido().rgLayout.ItemIndex == 2;
}

// A record widened to a longer tail: the fields given replace what they overlap.
Registro largo(const Registro& base, const QString& nome, int largura,
               const QList<Campo>& trocas) {
    // The fields are replaced and the width raised on a copy, so the 400 record passed as base
    // keeps its own table and width.
    Registro r = base.com(nome, trocas);
    r.largura = largura;
    return r;
}

}  // namespace

// clang-format off
const Registro& CabecalhoItau() {
    // Ranges start at 1, include both ends and follow one another without a gap up to 400. Literal
    // texts have exactly the length of their range, while LiteralA is used for texts shorter than
    // it. The header is the first line, hence the fixed 000001. The static lives until the program
    // ends, so the addresses handed to the registrations stay valid.
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  38, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        { 39,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30)},
        { 77,  79, Literal("341")},
        { 80,  94, LiteralA("BANCO ITAU SA")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& DetalheItau() {
    // Also the base of DetalheItau444 and detalheUbs, so check both before moving a field. The
    // company code at 18 to 29 repeats positions 27 to 38 of the header, and the due date is
    // written twice, at 121 and at 386.
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Literal("04")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  29, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        { 30,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25)},
        { 63,  70, Z("NOSSO_NUMERO", 8)},
        { 71,  83, Literal("0000000000000")},
        { 84,  86, Ultimos(3, Z("CARTEIRA_IMPRESSAO"))},
        { 87, 107, Brancos()},
        {108, 108, S("TIPO_CARTEIRA", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, Ultimos(10, S("NUMERO_TITULO"))},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("341")},
        {143, 147, Literal("00000")},
        {148, 149, Z("ESPECIE_BOLETO", 2)},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1", 2)},
        {159, 160, Z("INSTRUCAO_2", 2)},
        {161, 173, Numero(PorRegra(moraDiaria))},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Literal("0000000000000")},
        {206, 218, N("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 264, S("RAZAO_SOCIAL_CLIENTE", 30, kNome)},
        {265, 274, Brancos()},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 352, Brancos()},
        {353, 381, PorRegra(sacadorAvalista, F::S, kNome)},
        {382, 385, Brancos()},
        {386, 391, Z("DATA_VENCIMENTO")},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Brancos()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& TrailerItau() {
    // Written by the pledge and legacy generators as well as the current one at 400 positions, and
    // widened by TrailerItau444, so a change here reaches four layouts.
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    return r;
}

const Registro& CabecalhoItau444() {
    // The base's blanks at 101 to 394 and its line number at 395 to 400 are both overlapped by the
    // new fields. The number therefore moves to 439, and leaving out part of 101 to 438 would open
    // a gap.
    static const Registro r = largo(CabecalhoItau(), "cabeçalho 444", 444, {
        { 47,  76, PorRegra(nomeEmpresaMae, F::S)},
        {101, 108, Brancos()},
        {109, 110, Literal("MX")},
        {111, 117, N("NUMERO_REMESSA")},
        {118, 438, Brancos()},
        {439, 444, Literal("000001")},
    });
    return r;
}

const Registro& DetalheItau444() {
    // The access key takes 395 to 438, exactly 44 positions, which pushes the line number from 395
    // to 439. Positions 1 to 394 are inherited unchanged.
    static const Registro r = largo(DetalheItau(), "detalhe 444", 444, {
        {395, 438, S("CHAVE_ACESSO_NFE", 44)},
        {439, 444, Z("SEQUENCIAL_LINHA")},
    });
    return r;
}

const Registro& TrailerItau444() {
    // The blanks run to 438 so that they replace the old total at 395 to 400 as well as the old
    // filler.
    static const Registro r = largo(TrailerItau(), "trailer 444", 444, {
        {  2, 438, Brancos()},
        {439, 444, Z("TOTAL_LINHAS")},
    });
    return r;
}

namespace {

// Receivables pledged to the bank: the same file under service 18. The title number keeps
// its first ten characters, so a longer one cannot push the later fields out of place.
const Registro& cabecalhoUbs() {
    // Both replacements keep the bounds of the fields they stand in for, so no neighbour has to
    // change and the width stays 400.
    static const Registro r = CabecalhoItau().com("cabeçalho (caução)", {
        { 10,  11, Literal("18")},
        { 12,  26, LiteralA("CAUCAO RECEBIV")},
    });
    return r;
}

const Registro& detalheUbs() {
    // The bank's title number and the rebate go out as zeros whatever the row holds; the other
    // fields follow DetalheItau.
    static const Registro r = DetalheItau().com("detalhe (caução)", {
        { 63,  70, Literal("00000000")},
        {111, 120, S("NUMERO_TITULO", 10)},
        {206, 218, Literal("0000000000000")},
    });
    return r;
}

// The legacy layout: fixed instructions, the host's older column names.
const Registro& cabecalhoLegado() {
    // Positions 27 to 38 are put together from parts instead of one stored code: agency 1234,
    // account 56789 and digit 0 give 123400567890. The detail repeats the same parts at 18 to 29,
    // so change the two together.
    static const Registro r{"cabeçalho (legado)", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  30, Numero(Z("PREFIXO_AGENCIA", 4))},
        { 31,  32, Literal("00")},
        { 33,  37, Numero(S("CONTA", 5))},
        { 38,  38, Z("DIGITO_CONTA_CORRENTE", 1)},
        { 39,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30)},
        { 77,  79, Literal("341")},
        { 80,  94, LiteralA("BANCO ITAU SA")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheLegado() {
    // Positions 148 to 150, 157 to 160 and 392 to 393 are literals here, so no row can alter them,
    // and the daily interest at 161 is left blank. The payer columns have names of their own,
    // which ties this table to Q_ArquivoItau.
    static const Registro r{"detalhe (legado)", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Literal("02")},
        {  4,  17, Numero(Z("INSCRICAO"))},
        { 18,  21, Numero(Z("PREFIXO_AGENCIA", 4))},
        { 22,  23, Literal("00")},
        { 24,  28, Numero(S("CONTA", 5))},
        { 29,  29, Z("DIGITO_CONTA_CORRENTE", 1)},
        { 30,  33, Brancos()},
        { 34,  37, Literal("0000")},
        { 38,  62, S("SEQUENCIAL_TITULO_RECEBER", 25)},
        { 63,  70, Numero(S("NUMERO_TITULO_BANCO", 8))},
        { 71,  83, Literal("0000000000000")},
        { 84,  86, Numero(Ultimos(3, Z("CARTEIRA")))},
        { 87, 107, Brancos()},
        {108, 108, S("TIPO_CARTEIRA", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("341")},
        {143, 147, Literal("00000")},
        {148, 149, Literal("01")},
        {150, 150, Literal("N")},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Literal("81")},
        {159, 160, Literal("05")},
        {161, 173, Brancos()},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Numero(Z("DESCONTO"))},
        {193, 205, Literal("0000000000000")},
        {206, 218, Literal("0000000000000")},
        {219, 220, Numero(Z("TIPO_INSCRICAO"))},
        {221, 234, Numero(Z("CNPJ"))},
        {235, 274, S("RAZAO_SOCIAL", 40)},
        {275, 314, S("ENDERECO", 40)},
        {315, 326, S("BAIRRO", 12)},
        {327, 334, S("CEP", 8)},
        {335, 349, S("CIDADE", 15)},
        {350, 351, S("UF", 2)},
        {352, 385, Brancos()},
        {386, 391, Brancos()},
        {392, 393, Literal("05")},
        {394, 394, Brancos()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}
// clang-format on

const QString kCnab240 = u"Layout \"CNAB240\" não disponível para o Banco Itaú."_s;
// Both texts must stay above the registrations: objects in one source file are constructed in
// order, and kItau calls geradorItau(), which reads them.
const QString kOutros = u"Layout não disponível para o Banco Itaú."_s;

const Gerador& geradorItau() {
    // The callbacks stand in the order header, detail, trailer. Each one makes the same choice
    // between 400 and 444, so a new width has to be added to all three.
    static const Gerador g{
        {1, 2},
        kCnab240,
        kOutros,
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(seletor444(g) ? CabecalhoItau444() : CabecalhoItau()); },
        [](Geracao& g) { g.escreve(seletor444(g) ? DetalheItau444() : DetalheItau()); },
        [](Geracao& g) { g.escreve(seletor444(g) ? TrailerItau444() : TrailerItau()); },
        {},
    };
    return g;
}

const Gerador& geradorUbs() {
    // The callbacks never ask seletor444, so this portfolio is written at 400 positions only.
    static const Gerador g{
        {1},
        kCnab240,
        kOutros,
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(cabecalhoUbs()); },
        [](Geracao& g) { g.escreve(detalheUbs()); },
        [](Geracao& g) { g.escreve(TrailerItau()); },
        {},
    };
    return g;
}

const Gerador& geradorLegado() {
    // The selector list and its messages are empty because this layout ignores the selector.
    static const Gerador g{
        {},
        {},
        {},
        &TF_ArquivoRemessaDetalhe::Q_ArquivoItau,
        "Q_ArquivoItau",
        [](Geracao& g) { g.escreve(cabecalhoLegado()); },
        [](Geracao& g) { g.escreve(detalheLegado()); },
        [](Geracao& g) { g.escreve(TrailerItau()); },
        {},
    };
    return g;
}

// The list names the six records the generator can write, both widths included; a record added to
// a callback belongs here too.
const RegistraLayout kItau("itau_jan00", 341, "Itaú", geradorItau(),
                           {&CabecalhoItau(), &DetalheItau(), &TrailerItau(), &CabecalhoItau444(),
                            &DetalheItau444(), &TrailerItau444()});
// The bank number is 341 in all three registrations, so it is the first argument that tells the
// layouts apart.
const RegistraLayout kUbs("ubspactual", 341, "Itaú (UBS Pactual)", geradorUbs(),
                          {&cabecalhoUbs(), &detalheUbs(), &TrailerItau()});
const RegistraLayout kLegado("itau", 341, "Itaú", geradorLegado(),
                             {&cabecalhoLegado(), &detalheLegado(), &TrailerItau()});

}  // namespace

}  // namespace cobranca

// These stand at global scope, where the header declares the entry points. The first argument is
// the ending of the declared name: itau_jan00 belongs to ex_gera_remessa_cobranca_itau_jan00.
COBRANCA_GERADOR(itau_jan00, geradorItau)

COBRANCA_GERADOR(ubspactual, geradorUbs)

COBRANCA_GERADOR(itau, geradorLegado)
