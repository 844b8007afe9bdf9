/*
 * Describes and writes the Bradesco remittance: a header, a detail for a title and a trailer. The
 * tables name a dataset column where its value goes out as it is, and a small rule function where
 * the field depends on a condition or joins several columns. The generator near the end picks the
 * 400 or the 444 detail by LAYOUT_REMESSA. The discount and rebate rules share one test, and the
 * fine's flag and rate read one column, so each pair has to change together.
 */
#include "remessa/remessa_bradesco.h"

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "frame/formatacao.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

QString nossoNumero(Geracao& g) {
    return NossoNumeroBradesco(g.texto(u"NOSSO_NUMERO"_s));
}

QString emissorBoleto(Geracao& g) {
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1 ? "2" : "1";
}

// After trimming, the value must be exactly a capital S to give A; "SIM" or an empty value gives
// N.
QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s).trimmed() == "S" ? "A" : "N";
}

// The name is returned whole; form A cuts or fills it to the 60 positions of 335-394.
QString sacadorAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s)
                                                         : QString();
}

// Discounted collection whose only pending instruction is not a rebate: the rebate goes into
// the discount and no rebate is sent.
bool descontoLevaAbatimento(Geracao& g) {
    // Both amount rules ask this test, so a rebate moved into the discount is not sent a second
    // time.
    return g.numero(u"POSSUE_APENAS_INST_ABATIMENTO"_s) == 0 && g.numero(u"TIPO_COBRANCA"_s) == 2;
}

}  // namespace

QString NossoNumeroBradesco(const QString& valor) {
    const QString n = FormataCampo(Maiusculas(valor), u' ', false, 0);  // trimmed only
    // An empty value, a dot or a single 0 becomes twelve zeros, the full width of positions 71-82,
    // since the detail's field has no form to fill it.
    if (n.isEmpty() || n == "." || n == "0") return QStringLiteral("000000000000");
    return FormataCampo(n, u'A', true, 12);
}

// Widths 4 + 5 + 7 + 1 make the 17 positions 21-37. Values 9, 1234, 56789 and 0 give 0009, 01234,
// 0056789 and 0, joined as 00090123400567890.
QString IdentificacaoEmpresaBradesco(Geracao& g) {
    return FormataCampo(g.texto(u"CARTEIRA_IMPRESSAO"_s), u'N', true, 4) +
           FormataCampo(g.texto(u"PREFIXO_AGENCIA"_s), u'N', true, 5) +
           FormataCampo(g.texto(u"CONTA_CORRENTE"_s), u'N', true, 7) +
           FormataCampo(g.texto(u"DIGITO_CONTA_CORRENTE"_s), u'N', true, 1);
}

// Tests the same column as PercentualMultaBradesco, so 2 goes with a rate and 0 with 0000.
QString FlagMultaBradesco(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA_CHAR"_s) > 0 ? "2" : "0";
}

QString PercentualMultaBradesco(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA_CHAR"_s) > 0 ? g.texto(u"PORCENTAGEM_MULTA_CHAR"_s)
                                                     : "0000";
}

// An empty kind, or one in lower case, falls to 99 like any other.
QString EspecieBradesco(Geracao& g) {
    const QString especie = g.texto(u"ESPECIE_BOLETO"_s).trimmed();
    return especie == "DM" ? "01" : especie == "NP" ? "02" : "99";
}

// When the rebate moves, a discount of 1000 and a rebate of 500 send 1500 here and 0 from
// AbatimentoBradesco. Otherwise both columns pass on unchanged, and form N brings the text to 13
// digits.
QString DescontoBradesco(Geracao& g) {
    if (descontoLevaAbatimento(g))
        return TextoDecimal(g.numero(u"VALOR_DESCONTO"_s) + g.numero(u"VALOR_ABATIMENTO"_s));
    return g.texto(u"VALOR_DESCONTO"_s);
}

QString AbatimentoBradesco(Geracao& g) {
    return descontoLevaAbatimento(g) ? QStringLiteral("0") : g.texto(u"VALOR_ABATIMENTO"_s);
}

// No NaLargura is needed, because forms N and A cut to the width themselves. LiteralA brings
// COBRANCA to 15 characters and 237BRADESCO to 18, while the plain literals must match their
// positions exactly.
const Registro& CabecalhoBradesco() {
    // clang-format off
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  46, N("CODIGO_EMPRESA_BANCO")},
        { 47,  76, A("NOME_EMPRESA", kNome)},
        { 77,  94, LiteralA("237BRADESCO")},
        { 95, 100, N("DATA_REMESSA")},
        {101, 108, Brancos()},
        {109, 110, Literal("MX")},
        {111, 117, N("NUMERO_REMESSA")},
        {118, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    // clang-format on
    return r;
}

// The number at 395-400 comes from the dataset's SEQUENCIAL_LINHA, as the trailer's comes from
// TOTAL_LINHAS. The generator counts nothing, so an extra record written there would not renumber
// the others.
const Registro& DetalheBradesco() {
    // clang-format off
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   6, Literal("00000")},
        {  7,   7, Literal("0")},
        {  8,  12, Literal("00000")},
        { 13,  19, Literal("0000000")},
        { 20,  20, Literal("0")},
        { 21,  37, PorRegra(IdentificacaoEmpresaBradesco, F::N)},
        { 38,  62, A("SEU_NUMERO", EmMaiusculas)},
        { 63,  65, Literal("000")},
        { 66,  66, PorRegra(FlagMultaBradesco)},
        { 67,  70, PorRegra(PercentualMultaBradesco, F::N)},
        { 71,  82, PorRegra(nossoNumero)},
        { 83,  92, Zeros()},
        { 93,  93, PorRegra(emissorBoleto)},
        { 94,  94, Literal("N")},
        { 95, 104, Brancos()},
        {105, 105, Brancos()},
        {106, 106, Literal("2")},
        {107, 108, Brancos()},
        {109, 110, N("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, A("NUMERO_TITULO", EmMaiusculas)},
        {121, 126, N("DATA_VENCIMENTO")},
        {127, 139, N("VALOR")},
        {140, 142, Literal("000")},
        {143, 147, Literal("00000")},
        {148, 149, PorRegra(EspecieBradesco)},
        {150, 150, PorRegra(aceite)},
        {151, 156, N("DATA_EMISSAO")},
        {157, 158, N("INSTRUCAO_1")},
        {159, 160, N("INSTRUCAO_2")},
        {161, 173, N("VALOR_MORA_DIARIA")},
        {174, 179, N("DATA_DESCONTO")},
        {180, 192, PorRegra(DescontoBradesco, F::N)},
        {193, 205, Zeros()},
        {206, 218, PorRegra(AbatimentoBradesco, F::N)},
        {219, 220, N("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, N("CPF_CNPJ_CLIENTE")},
        {235, 274, A("RAZAO_SOCIAL_CLIENTE", kNome)},
        {275, 299, A("ENDERECO_CLIENTE", kNome)},
        {300, 312, A("CIDADE_CLIENTE", kNome)},
        {313, 314, A("UF_CLIENTE", kNome)},
        {315, 326, Brancos()},
        {327, 334, N("CEP_CLIENTE")},
        {335, 394, PorRegra(sacadorAvalista, F::A, kNome)},
        {395, 400, N("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

// Starts from a copy of the 400 detail, so a change there reaches this record too, and adds
// 401-444. Form Z fills but does not cut, so the key must not exceed 44 characters.
const Registro& DetalheBradesco444() {
    static const Registro r = DetalheBradesco().mais("detalhe 444", 444,
                                                     {
                                                         {401, 444, Z("CHAVE_ACESSO_NFE")},
                                                     });
    return r;
}

const Registro& TrailerBradesco() {
    // clang-format off
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, N("TOTAL_LINHAS")},
    }};
    // clang-format on
    return r;
}

namespace {

const Gerador& geradorBradesco() {
    static const Gerador g{
        {1, 2},
        "Layout \"CNAB240\" não disponível para o Banco Bradesco.",
        "Layout não disponível para o Banco Bradesco.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(CabecalhoBradesco()); },
        [](Geracao& g) {
            // The header and trailer stay at 400 either way, so with LAYOUT_REMESSA 2 the file
            // mixes records of 400 and 444.
            g.escreve(g.inteiro("LAYOUT_REMESSA") == 2 ? DetalheBradesco444() : DetalheBradesco());
        },
        [](Geracao& g) { g.escreve(TrailerBradesco()); },
        {},
    };
    return g;
}

// Both details are registered, though a title is written with one of them, so the catalogue learns
// both widths and the column widths take account of both tables.
const RegistraLayout kRegistro("bradesco", 237, "Bradesco", geradorBradesco(),
                               {&CabecalhoBradesco(), &DetalheBradesco(), &DetalheBradesco444(),
                                &TrailerBradesco()});

}  // namespace

}  // namespace cobranca

COBRANCA_GERADOR(bradesco, geradorBradesco)
