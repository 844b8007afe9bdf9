// Banco do Brasil CBR641 (agreements of 7 digits): the reference layout, the variant with a
// 40-character address and the district, and the same layout sent through FIDCS EXODUS.
#include "remessa/remessa_brasil.h"

#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

// Writes the 400-position remittance of three Banco do Brasil layouts from one set of tables.
// Rules turn the current row into field texts, the tables place them, and the variants replace
// some positions of the base detail. The first two layouts add a record 5 after each detail of
// occurrence 01 and number their records by count; the EXODUS one writes a single record per title
// and takes the numbers from the data. All three check the agreement's length through
// confereConvenio, and a protest term the bank does not take stops the file with an exception.
constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

QString z2(const QString& texto) {
    return CompletaZeros(texto, 2);
}

// The occurrence code read as the number it is (" 1" is 01).
bool registro01(Geracao& g) {
    // Two things hang on this test: the instruction at 157-158 and, in the layouts that have it,
    // the record 5 after the detail.
    return g.digitos(u"CODIGO_INSTRUCAO_COBRANCA"_s, 2) == u"01";
}

// The file numbers its own records: the header is 1, every record after it the next number.
QString proximoRegistro(Geracao& g) {
    return QString::number(g.registrosGravados() + 1);
}

// Compares text, not numbers: "31" and "51" give "SD ", anything else, blank included, gives "AI
// ". The trailing space belongs to the value, which fills the three positions 89-91.
QString carteiraSimplesOuIndexada(Geracao& g) {
    const QString carteira = g.texto(u"CARTEIRA_IMPRESSAO"_s).trimmed();
    return carteira == u"31" || carteira == u"51" ? u"SD "_s : u"AI "_s;
}

// Wallet 17 has a code for types 2, 3 and 4, wallet 11 for 2 and 3 alone: type 4 with wallet 11
// gives five spaces. Each result has the five characters of 102-106.
QString tipoCobranca(Geracao& g) {
    const double tipo = g.numero(u"TIPO_COBRANCA"_s);
    const qint64 carteira = g.inteiro(u"CARTEIRA_IMPRESSAO"_s);
    const bool carteira11ou17 = carteira == 11 || carteira == 17;
    if (tipo == 2 && carteira11ou17) return u"04DSC"_s;
    if (tipo == 3 && carteira11ou17) return u"08VDR"_s;
    if (tipo == 4 && carteira == 17) return u"02VIN"_s;
    return Espacos(5);
}

// Two digits: a longer wallet is refused, never written as another one.
QString carteira(Geracao& g) {
    return g.digitos(u"CARTEIRA_IMPRESSAO"_s, 2);
}

// Looks at the first character alone, in either case: "Sim" and "s" give A. A blank cell, or one
// that starts with a space, gives N.
QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s).left(1).toUpper() == u"S" ? u"A"_s : u"N"_s;
}

// The tests run from general to particular and the first match wins. For occurrence 01, no protest
// days give 07 and 45 days give 45; 12 days give 06 if INSTRUCAO_1 says so, else 00.
QString primeiraInstrucao(Geracao& g) {
    if (!registro01(g)) return u"00"_s;
    const qint64 dias = g.inteiro(u"DIAS_PROTESTO"_s);
    if (dias == 0) return u"07"_s;
    // Terms in this list are themselves the instruction, so 3 days become 03. The list is asked
    // before INSTRUCAO_1: 10 days give 10 even when that column holds 06.
    static const QList<qint64> comCodigoProprio{3, 4, 5, 10, 15, 20, 25, 30, 45};
    if (comCodigoProprio.contains(dias)) return z2(QString::number(dias));
    return g.digitos(u"INSTRUCAO_1"_s, 2) == u"06" ? u"06"_s : u"00"_s;
}

// The days the bank takes with instruction 06; any other stops the file with the reason.
qint64 diasProtestoAceitos(Geracao& g) {
    const qint64 dias = g.inteiro(u"DIAS_PROTESTO"_s);
    // 29 and 35 pass, while 0, 5, 30 and 41 throw. The exception names the title and repeats the
    // days as the column gives them, so that the user can find and correct the row.
    if ((dias >= 6 && dias <= 29) || dias == 35 || dias == 40) return dias;
    throw RemessaRecusada{
        u"Dias de Protesto Inválido para a Instrução 01 - Registro de titulos\n"_s + u"Título: "_s +
        CompletaEspacos(Maiusculas(g.texto(u"NUMERO_TITULO"_s).left(10)), 10) +
        u"\nDias Protesto informado: "_s + g.texto(u"DIAS_PROTESTO"_s) +
        u"\nDias Protesto Permitido: 6 a 29, 35 ou 40"_s};
}

// Guards the check of the days. Without it, titles that do not use instruction 06 would be refused
// for a term that is not even written at 392-393.
bool protestoPelosDias(Geracao& g) {
    return g.numero(u"CODIGO_INSTRUCAO_COBRANCA"_s) == 1 && g.digitos(u"INSTRUCAO_1"_s, 2) == u"06";
}

QString diasProtesto(Geracao& g) {
    return protestoPelosDias(g) ? z2(QString::number(diasProtestoAceitos(g))) : u"  "_s;
}

// Differs from diasProtesto in two ways: "00" instead of two spaces when no days apply, and a
// space instead of a zero to complete one digit, so 6 days are not written as 06.
QString diasProtestoExodus(Geracao& g) {
    return protestoPelosDias(g) ? CompletaEspacos(QString::number(diasProtestoAceitos(g)), 2)
                                : u"00"_s;
}

// Any fine above zero is sent, also one below 1 %.
bool temMulta(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA"_s) > 0;
}

// Code, date and percentage all ask temMulta, so record 5 stays consistent: 2 with a date and a
// rate, or 9 with zeros in both.
QString codigoMulta(Geracao& g) {
    return temMulta(g) ? u"2"_s : u"9"_s;
}

QString dataMulta(Geracao& g) {
    return temMulta(g) ? CompletaZeros(g.texto(u"DATA_MULTA"_s), 6) : u"000000"_s;
}

// The test reads PORCENTAGEM_MULTA, but the digits sent come from PORCENTAGEM_MULTA_CHAR, so the
// two columns have to agree. Twelve digits fill positions 11-22.
QString percentualMulta(Geracao& g) {
    return temMulta(g) ? g.digitos(u"PORCENTAGEM_MULTA_CHAR"_s, 12) : u"000000000000"_s;
}

// FIDCS EXODUS: discounted collection whose only pending instruction is not a rebate sends
// the rebate inside the discount.
bool descontoLevaAbatimento(Geracao& g) {
    return g.numero(u"POSSUE_APENAS_INST_ABATIMENTO"_s) == 0 && g.numero(u"TIPO_COBRANCA"_s) == 2;
}

// With a discount of 10 and a rebate of 5, the combined case sends 15 here and 0 in
// abatimentoExodus. Both must keep the same test, or the rebate would be sent twice or lost.
QString descontoExodus(Geracao& g) {
    const double desconto = g.numero(u"VALOR_DESCONTO"_s);
    return TextoDecimal(descontoLevaAbatimento(g) ? desconto + g.numero(u"VALOR_ABATIMENTO"_s)
                                                  : desconto);
}

QString abatimentoExodus(Geracao& g) {
    return TextoDecimal(descontoLevaAbatimento(g) ? 0 : g.numero(u"VALOR_ABATIMENTO"_s));
}

// clang-format off
const Registro& cabecalho() {
    // Shared by the three layouts. The fixed number 000001 agrees with proximoRegistro, which
    // gives 2 once this record has been written.
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  19, Literal("COBRANCA")},
        { 20,  26, Brancos()},
        { 27,  30, Z("PREFIXO_AGENCIA", 4)},
        { 31,  31, S("DIGITO_AGENCIA", 1, EmMaiusculas)},
        { 32,  39, Z("CONTA_CORRENTE", 8)},
        { 40,  40, S("DIGITO_CONTA_CORRENTE", 1)},
        { 41,  46, Literal("000000")},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, Literal("001BANCO DO BRASIL")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 107, Z("NUMERO_REMESSA")},
        {108, 129, Brancos()},
        {130, 136, Z("CODIGO_EMPRESA_BANCO", 7)},
        {137, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

// The base of the other two details: a change here reaches them, except in the positions they
// replace.
const Registro& detalhe() {
    static const Registro r{"detalhe 7", 400, {
        {  1,   1, Literal("7")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA", 2)},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  21, Z("PREFIXO_AGENCIA", 4)},
        { 22,  22, S("DIGITO_AGENCIA", 1, EmMaiusculas)},
        { 23,  30, Z("CONTA_CORRENTE", 8)},
        { 31,  31, S("DIGITO_CONTA_CORRENTE", 1)},
        { 32,  38, Z("CODIGO_EMPRESA_BANCO", 7)},
        { 39,  63, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 64,  80, Z("NOSSO_NUMERO", 17, EmMaiusculas)},
        { 81,  82, Literal("00")},
        { 83,  84, Literal("00")},
        { 85,  87, Brancos()},
        { 88,  88, Brancos()},
        { 89,  91, PorRegra(carteiraSimplesOuIndexada)},
        { 92,  94, Z("VARIACAO_CARTEIRA", 3)},
        { 95,  95, Literal("0")},
        { 96, 101, Literal("000000")},
        {102, 106, PorRegra(tipoCobranca)},
        {107, 108, PorRegra(carteira)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("001")},
        {143, 147, Literal("00000")},
        {148, 149, Literal("01")},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, PorRegra(primeiraInstrucao)},
        {159, 160, Literal("00")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 271, S("RAZAO_SOCIAL_CLIENTE", 37, kNome)},
        {272, 274, Brancos()},
        {275, 311, S("ENDERECO_CLIENTE", 37, kNome)},
        {312, 326, Brancos()},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 391, S("OBSERVACAO", 40, kNome)},
        {392, 393, PorRegra(diasProtesto)},
        {394, 394, Brancos()},
        {395, 400, PorRegra(proximoRegistro, F::Z)},
    }};
    return r;
}

// Describes the title on the current row, so it has to be written before the cursor moves on. A
// title without a fine can still have this record, with code 9 and zeros.
const Registro& multa() {
    static const Registro r{"multa 5", 400, {
        {  1,   1, Literal("5")},
        {  2,   3, Literal("99")},
        {  4,   4, PorRegra(codigoMulta)},
        {  5,  10, PorRegra(dataMulta)},
        { 11,  22, PorRegra(percentualMulta)},
        { 23,  25, Z("DIAS_RECEB_APOS_VENCIMENTO")},
        { 26, 394, Brancos()},
        {395, 400, PorRegra(proximoRegistro, F::Z)},
    }};
    return r;
}

const Registro& trailer() {
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, PorRegra(proximoRegistro, F::Z)},
    }};
    return r;
}

// The new address and district take 40 + 12 positions, the same 275-326 that the base splits into
// 37 and 15 blanks, so no gap or overlap arises. The space that ends "0000 " is part of the five
// positions 143-147.
const Registro& detalhe7pos() {
    static const Registro r = detalhe().com("detalhe 7 (endereço de 40)", {
        { 89,  91, Brancos()},
        {143, 147, Literal("0000 ")},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
    });
    return r;
}

// SEQUENCIAL_LINHA can serve as record number because this layout inserts no record 5. Adding one
// would put the numbers out of step, along with the TOTAL_LINHAS of the trailer.
const Registro& detalheExodus() {
    static const Registro r = detalhe().com("detalhe 1 (FIDCS EXODUS)", {
        {  1,   1, Literal("1")},
        {180, 192, Numero(PorRegra(descontoExodus))},
        {206, 218, Numero(PorRegra(abatimentoExodus))},
        {392, 393, PorRegra(diasProtestoExodus)},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    });
    return r;
}

const Registro& trailerExodus() {
    static const Registro r = trailer().com("trailer (FIDCS EXODUS)", {
        {395, 400, Z("TOTAL_LINHAS")},
    });
    return r;
}
// clang-format on

// Only 7-digit agreements: the length of the agreement as the first row gives it.
QString confereConvenio(Geracao& g) {
    // An empty result accepts the file and any text is the reason for refusing it. The spaces
    // around the agreement do not count, and 7 is also the width of its fields in header and
    // detail. A blank agreement is reported as having 0 digits.
    const QString convenio = g.texto(u"CODIGO_EMPRESA_BANCO"_s).trimmed();
    if (convenio.size() == 7) return {};
    if (convenio.size() == 6)
        return u"Layout \"CNAB400\" não disponível para convênios de 6 dígitos do Banco do Brasil."_s;
    return u"Layout \"CNAB400\" para convênios de "_s + QString::number(convenio.size()) +
           u" dígitos não disponível para o Banco do Brasil.\nConvênio informado: "_s + convenio;
}

Gerador geradorBrasil(const Registro& detalheDoLayout) {
    // The values are matched to Gerador's members by position, so their order must follow its
    // declaration. The detail is captured by reference and used after this function returns, hence
    // it must be a static table.
    return Gerador{
        {1},
        "Layout \"CNAB240\" não disponível para o Banco do Brasil.",
        "Layout não disponível para o Banco do Brasil.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(cabecalho()); },
        [&detalheDoLayout](Geracao& g) {
            g.escreve(detalheDoLayout);
            // Record 5 follows its detail and takes the next number: the first detail is 2, its
            // fine 3 and the next detail 4. Other occurrences have the detail alone.
            if (registro01(g)) g.escreve(multa());
        },
        [](Geracao& g) { g.escreve(trailer()); },
        confereConvenio,
    };
}

const Gerador& gerador() {
    static const Gerador g = geradorBrasil(detalhe());
    return g;
}

const Gerador& gerador7pos() {
    static const Gerador g = geradorBrasil(detalhe7pos());
    return g;
}

// Spelled out in full, as geradorBrasil would add record 5 and the counted trailer. The agreement
// check is the same.
const Gerador& geradorExodus() {
    static const Gerador g{
        {1},
        "Layout \"CNAB240\" não disponível para o Banco do Brasil utilizando a Factoring FIDCS "
        "EXODUS.",
        "Layout não disponível para o Banco do Brasil com a utilização da Factoring FIDCS EXODUS.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(cabecalho()); },
        [](Geracao& g) { g.escreve(detalheExodus()); },
        [](Geracao& g) { g.escreve(trailerExodus()); },
        confereConvenio,
    };
    return g;
}

// Lists the records its generator can write, record 5 included. The EXODUS registration leaves
// that one out because its generator does not write it.
const RegistraLayout kBrasil("brasil", 1, "Banco do Brasil", gerador(),
                             {&cabecalho(), &detalhe(), &multa(), &trailer()});
const RegistraLayout k7pos("brasil_cbr641_7pos", 1, "Banco do Brasil (endereço e bairro)",
                           gerador7pos(), {&cabecalho(), &detalhe7pos(), &multa(), &trailer()});
const RegistraLayout kExodus("fidcs_exodus", 1, "Banco do Brasil (FIDCS EXODUS)", geradorExodus(),
                             {&cabecalho(), &detalheExodus(), &trailerExodus()});

}  // namespace

}  // namespace cobranca

// The names given here repeat those of the registrations above, each with the function that
// returns its generator.
COBRANCA_GERADOR(brasil, gerador)

COBRANCA_GERADOR(brasil_cbr641_7pos, gerador7pos)

COBRANCA_GERADOR(fidcs_exodus, geradorExodus)
