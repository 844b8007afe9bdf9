/*
 * Writes the Sicoob remittance in one of two shapes, picked by the request's layout selector: CNAB
 * 240, made of changes to the tables of Cnab240Sicoob(), or a 400-position layout spelled out
 * here. Each record is a table of positions filled by literals, columns or small rule functions
 * that read the current Geracao. The generator's callbacks for headers, titles and trailers each
 * test the selector again, so they must keep agreeing on it. The tables are function-local
 * statics, because the generator and the registration hold pointers to them.
 */
#include "remessa/remessa_sicoob.h"

#include <cmath>

#include "frame/formatacao.h"
#include "remessa/remessa_cnab240.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// The beneficiary switch: "S" sends the guarantor as the beneficiary.
bool beneficiarioEAvalista(Geracao& g) {
    // Despite its name the column is read as a switch, and only an exact "S" turns it on: a
    // lower-case "s" or an empty value keeps the company as the beneficiary.
    return g.texto(u"TIPO_CNPJ_REMESSA"_s) == u"S";
}

// The type, the number and the name turn on the same switch; change one alone and a record would
// pair one party's number with the other's name.
QString tipoInscricaoBeneficiario(Geracao& g) {
    return g.texto(beneficiarioEAvalista(g) ? u"TIPO_INSCRICAO_SACADOR3"_s
                                            : u"TIPO_INSCRICAO_EMPRESA"_s);
}

QString inscricaoBeneficiario(Geracao& g) {
    return g.texto(beneficiarioEAvalista(g) ? u"INSCRICAO_EMPRESA_SACADOR"_s
                                            : u"INSCRICAO_EMPRESA"_s);
}

// Cut at 30 because that is the width of the name field in both 240 headers (73-102 and 74-103)
// and in the 400 header (47-76).
QString nomeBeneficiario(Geracao& g) {
    return g.texto(beneficiarioEAvalista(g) ? u"SACADOR_AVALISTA"_s : u"NOME_EMPRESA"_s).left(30);
}

// The field has 20 positions and the last one is added here, which leaves 19 for the shared agency
// and account block. The file header ends it in "0", the batch header and segment P in a blank,
// hence two rules.
QString blocoArquivo(Geracao& g) {
    return AgenciaConta240(g) + u'0';
}

QString blocoLote(Geracao& g) {
    return AgenciaConta240(g) + u' ';
}

// Interest has no date column of its own: it starts on DATA_MULTA_240, the date the fine uses too.
// With a monthly rate of zero the date must be eight zeros.
QString dataJuros(Geracao& g) {
    return g.digitos(u"PORCENTAGEM_MORA_MES"_s, 15).toLongLong() > 0
               ? CompletaZeros(g.texto(u"DATA_MULTA_240"_s), 8)
               : u"00000000"_s;
}

// Code and days travel as one three-position piece: days "05" give "205", and days "00" give
// "300", where the 3 stands for no protest.
QString protesto(Geracao& g) {
    const QString dias = g.digitos(u"DIAS_PROTESTO"_s, 2);
    return (dias.toInt() > 0 ? u"2"_s : u"3"_s) + dias;
}

// An absent number goes out as 20 blanks, not zeros; a present one is cut to 20 first and then
// filled with zeros, so the width holds either way.
QString nossoNumeroCorrespondente(Geracao& g) {
    const QString n = g.texto(u"NOSSO_NUMERO_BCOCORRESPONDENTE"_s);
    return n.isEmpty() ? Espacos(20) : CompletaZeros(Maiusculas(n.left(20)), 20);
}

// One code digit plus an eight-digit date make the nine positions of 66-74. Without a fine the
// code is zero as well, so the zero string has to stay nine long.
QString multa(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA"_s) > 0
               ? u'2' + CompletaZeros(g.texto(u"DATA_MULTA_240"_s), 8)
               : u"000000000"_s;
}

// Only the first letter counts, in either case: "sim" gives "1", while an empty column gives "0".
QString aceite400(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s).left(1).toUpper() == u"S" ? u"1"_s : u"0"_s;
}

// Shares its condition with nomeAvalista, so that the "A" at position 82 and the name at 352-391
// appear together or not at all.
QString avalistaIndicador(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? u"A"_s : u" "_s;
}

QString nomeAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s)
                                                         : QString();
}

// The month's rate (30 days) in ten-thousandths of a percent: the daily hundredths × 3000.
QString moraMes(Geracao& g) {
    // The digits are read as a whole number of hundredths of a percent, so 33 means 0.33 % a day.
    const qint64 diaria = g.digitos(u"PORCENTAGEM_MORA_DIARIA"_s, 13).toLongLong();
    // 333 is the largest value that fits: 333 × 3000 = 999000 has six digits, 334 × 3000 = 1002000
    // has seven.
    if (diaria > 333)
        g.recusaColuna(u"PORCENTAGEM_MORA_DIARIA"_s, u"não cabe"_s,
                       u"até 0333 (3,33 % ao dia), a taxa ao mês tem 6 dígitos"_s, 161, 166);
    // For 33 this gives 99000, that is 9.9000 % a month.
    return QString::number(diaria * 3000);
}

// In ten-thousandths of a percent; a rate too large or negative is refused by the field.
QString percentualMulta(Geracao& g) {
    // Rounded, not truncated, since a decimal rate may sit slightly below its true value in binary
    // and would lose one unit. A fine of 2 % gives 20000.
    return QString::number(std::llround(g.numero(u"PORCENTAGEM_MULTA"_s) * 10000));
}

// Both branches return exactly 200 characters, 40 + 40 + 120 or all blank, to fill 195-394. The
// rates in the text are fixed words and do not follow the title's own rates.
QString mensagemTrailer(Geracao& g) {
    if (g.texto(u"INSTRUCAO_1"_s) == u"01" && g.texto(u"INSTRUCAO_2"_s) == u"01")
        return CompletaEspacos(u"Após vencimento cobrar multa de 2% e"_s, 40) +
               CompletaEspacos(u"Juros de mora de 0,3% ao dia"_s, 40) + Espacos(120);
    return Espacos(200);
}

// clang-format off
const Registro& cabecalhoArquivo240() {
    // The ranges listed replace those of the base record and the others stay as the base has them,
    // so a change to the base shows up here too.
    static const Registro r = Cnab240Sicoob().cabecalhoArquivo->com("cabeçalho de arquivo", {
        {  1,   3, Literal("756")},
        { 18,  18, Numero(PorRegra(tipoInscricaoBeneficiario))},
        { 19,  32, Numero(PorRegra(inscricaoBeneficiario))},
        { 53,  72, PorRegra(blocoArquivo)},
        { 73, 102, PorRegra(nomeBeneficiario, F::S, kNome)},
        {103, 132, LiteralA("SICOOB")},
        {164, 166, Literal("081")},
        {167, 171, Literal("00000")},
    });
    return r;
}

// The registration number takes 15 positions here against 14 in the file header, which is why the
// account block and the name start one position later (54 and 74 instead of 53 and 73).
const Registro& cabecalhoLote240() {
    static const Registro r = Cnab240Sicoob().cabecalhoLote->com("cabeçalho de lote", {
        {  1,   3, Literal("756")},
        { 14,  16, Literal("040")},
        { 18,  18, Numero(PorRegra(tipoInscricaoBeneficiario))},
        { 19,  33, Numero(PorRegra(inscricaoBeneficiario))},
        { 54,  73, PorRegra(blocoLote)},
        { 74, 103, PorRegra(nomeBeneficiario, F::S, kNome)},
    });
    return r;
}

// Repeats the account block of the batch header, with the same final blank, and takes the protest
// code and days as a single field.
const Registro& segmentoP() {
    static const Registro r = Cnab240Sicoob().segmentoP->com("segmento P", {
        {  1,   3, Literal("756")},
        { 18,  37, PorRegra(blocoLote)},
        { 58,  58, Z("CARTEIRA_IMPRESSAO", 1)},
        {119, 126, PorRegra(dataJuros)},
        {221, 223, PorRegra(protesto)},
    });
    return r;
}

const Registro& segmentoQ() {
    static const Registro r = Cnab240Sicoob().segmentoQ->com("segmento Q", {
        {  1,   3, Literal("756")},
        {213, 232, PorRegra(nossoNumeroCorrespondente)},
    });
    return r;
}

const Registro& segmentoR() {
    static const Registro r = Cnab240Sicoob().segmentoR->com("segmento R", {
        {  1,   3, Literal("756")},
        { 66,  74, PorRegra(multa)},
    });
    return r;
}

const Registro& trailerLote240() {
    static const Registro r = Cnab240Sicoob().trailerLote->com("trailer de lote", {
        {  1,   3, Literal("756")},
    });
    return r;
}

const Registro& trailerArquivo240() {
    static const Registro r = Cnab240Sicoob().trailerArquivo->com("trailer de arquivo", {
        {  1,   3, Literal("756")},
    });
    return r;
}

// The sequence is a literal because the header is the first line; in the detail and the trailer it
// comes from columns of the query.
const Registro& cabecalho400() {
    static const Registro r{"cabeçalho 400", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  19, Literal("COBRANÇA")},
        { 20,  26, Brancos()},
        { 27,  30, Z("PREFIXO_AGENCIA", 4)},
        { 31,  31, S("DIGITO_AGENCIA", 1, EmMaiusculas)},
        { 32,  39, Z("CODIGO_CEDENTE", 8)},
        { 40,  40, S("DIGITO_CEDENTE", 1)},
        { 41,  46, Brancos()},
        { 47,  76, PorRegra(nomeBeneficiario, F::S, kNome)},
        { 77,  89, Literal("756BANCOOBCED")},
        { 90,  94, Brancos()},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 107, Z("NUMERO_REMESSA")},
        {108, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

// The rates at 161-172 are percentages, not amounts. nomeAvalista may return an empty text, so the
// form given with it has to fill the 40 positions.
const Registro& detalhe400() {
    static const Registro r{"detalhe 400", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Numero(PorRegra(tipoInscricaoBeneficiario))},
        {  4,  17, Numero(PorRegra(inscricaoBeneficiario))},
        { 18,  21, Z("PREFIXO_AGENCIA", 4)},
        { 22,  22, S("DIGITO_AGENCIA", 1, EmMaiusculas)},
        { 23,  30, Z("CONTA_CORRENTE", 8)},
        { 31,  31, S("DIGITO_CONTA_CORRENTE", 1)},
        { 32,  37, Literal("000000")},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  74, Z("NOSSO_NUMERO", 12, EmMaiusculas)},
        { 75,  76, Literal("01")},
        { 77,  78, Literal("00")},
        { 79,  81, Brancos()},
        { 82,  82, PorRegra(avalistaIndicador)},
        { 83,  85, Brancos()},
        { 86,  88, Z("VARIACAO_CARTEIRA", 3)},
        { 89,  89, Literal("0")},
        { 90,  94, Literal("00000")},
        { 95,  95, Literal("0")},
        { 96, 101, Literal("000000")},
        {102, 105, Brancos()},
        {106, 106, Literal("2")},
        {107, 108, Z("CARTEIRA_IMPRESSAO", 2)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("756")},
        {143, 146, Z("PREFIXO_AGENCIA", 4)},
        {147, 147, S("DIGITO_AGENCIA", 1, EmMaiusculas)},
        {148, 149, Literal("01")},
        {150, 150, PorRegra(aceite400)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1")},
        {159, 160, Z("INSTRUCAO_2")},
        {161, 166, Numero(PorRegra(moraMes))},
        {167, 172, Numero(PorRegra(percentualMulta))},
        {173, 173, Brancos()},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 193, Z("MOEDA", 1)},
        {194, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 311, S("ENDERECO_CLIENTE", 37, kNome)},
        {312, 326, S("BAIRRO_CLIENTE", 15, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 391, PorRegra(nomeAvalista, F::A, kNome)},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Brancos()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& trailer400() {
    static const Registro r{"trailer 400", 400, {
        {  1,   1, Literal("9")},
        {  2, 194, Brancos()},
        {195, 394, PorRegra(mensagemTrailer)},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    return r;
}
// clang-format on

const Tabelas240& tabelas240() {
    // The order follows the members of Tabelas240. Each entry is a pointer to the same type, so
    // two swapped entries would still compile and send the wrong record.
    static const Tabelas240 t{&cabecalhoArquivo240(), &cabecalhoLote240(), &segmentoP(),
                              &segmentoQ(),           &segmentoR(),        &trailerLote240(),
                              &trailerArquivo240()};
    return t;
}

// Any other index means the 400 layout; that holds because the generator accepts selectors 0 and 1
// alone.
bool cnab240(Geracao& g) {
    return g.pedido().rgLayout.ItemIndex == 0;
}

// Both layouts read the one query named here, so it has to supply the columns of the 240 records,
// such as DATA_MULTA_240, as well as those of the 400.
const Gerador& gerador() {
    static const Gerador g{
        {0, 1},
        "Layout não disponível para o Banco informado.",
        "Layout não disponível para o Banco informado.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) {
            if (cnab240(g))
                CabecalhosCnab240(g, tabelas240());
            else
                g.escreve(cabecalho400());
        },
        [](Geracao& g) {
            if (cnab240(g))
                SegmentosCnab240(g, tabelas240());
            else
                g.escreve(detalhe400());
        },
        [](Geracao& g) {
            if (cnab240(g))
                TrailersCnab240(g, tabelas240());
            else
                g.escreve(trailer400());
        },
        {},
    };
    return g;
}

// Built during static initialisation. Reaching the tables through functions makes sure each one
// exists before its address is taken, and a new record has to be added to this list as well as to
// a callback.
const RegistraLayout kRegistro("sicoob", 756, "Sicoob", gerador(),
                               {&cabecalhoArquivo240(), &cabecalhoLote240(), &segmentoP(),
                                &segmentoQ(), &segmentoR(), &trailerLote240(), &trailerArquivo240(),
                                &cabecalho400(), &detalhe400(), &trailer400()});

}  // namespace

}  // namespace cobranca

COBRANCA_GERADOR(sicoob, gerador)
