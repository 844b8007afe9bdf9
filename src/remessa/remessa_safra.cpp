/*
 * Writes one bank's 400-column remittance in four versions, from tables of column ranges filled by
 * row fields, constants or rule functions. The detail tables form a chain, v1 from the base, v2
 * from v1 and v3 from v2, so an edit to one reaches the later ones unless they replace that range.
 * Versions 2 and 3 may write a second record after a title, so they number lines from a per-thread
 * start plus the count of records written. The header callback sets that start, so it must run
 * before the details and trailer, on the same thread.
 */
#include "remessa/remessa_safra.h"

#include <cmath>

#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// Rounds to whole before filling, so callers scale first: a total of 1234.56 times 100 at 15
// digits gives "000000000123456".
QString padrao(double valor, int digitos) {
    return CompletaZeros(QString::number(std::llround(valor)), digitos);
}

// An amount with two decimals, its digits only ("1.75" -> "175").
QString digitosDuasCasas(double valor) {
    // The fixed two decimals keep trailing zeros, so a whole 2 becomes "2.00" and then "200",
    // still in hundredths.
    return SomenteDigitos(QString::number(valor, 'f', 2));
}

// Any day count other than zero asks for protest; the days field and the instruction codes share
// this test so they agree.
bool protesta(Geracao& g) {
    return g.inteiro(u"DIAS_PROTESTO"_s) != 0;
}

// Instruction code 1 is a registration. The rebate record and the v3 instruction and fine rules
// depend on it.
bool registro(Geracao& g) {
    return g.numero(u"CODIGO_INSTRUCAO_COBRANCA"_s) == 1;
}

// The interest rules and the instruction choices both read this field, so the code sent and the
// amount sent come from the same value.
double mora(Geracao& g) {
    return g.numero(u"VALOR_MORA_DIARIA_S_FORMATO"_s);
}

double multa(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA"_s);
}

double desconto(Geracao& g) {
    return g.numero(u"VALOR_DESCONTO"_s);
}

double abatimento(Geracao& g) {
    return g.numero(u"VALOR_ABATIMENTO"_s);
}

// The rebate of a registration travels in its own record from the second version on.
bool levaRegistroAbatimento(Geracao& g) {
    // The detail's rebate field and the detail callback both ask this, so the amount goes either
    // in the detail or in its own record, not in both.
    return abatimento(g) > 0 && registro(g);
}

// The remittance number keeps its last three digits: a longer one would push the record
// past its width.
Montagem numeroRemessa() {
    // A number such as 1234 goes out as 234 in columns 392-394.
    return UltimosDigitos(3, Z("NUMERO_REMESSA"));
}

// Fills to two digits, so 5 days becomes "05".
QString diasProtesto(Geracao& g) {
    return protesta(g) ? CompletaZeros(g.texto(u"DIAS_PROTESTO"_s), 2) : u"00"_s;
}

// Maps 0 to "1", 1 and 4 to "2", and other types to "0".
QString tipoCobranca(Geracao& g) {
    const qint64 tipo = g.inteiro(u"TIPO_COBRANCA"_s);
    return tipo == 0 ? u"1"_s : tipo == 1 || tipo == 4 ? u"2"_s : u"0"_s;
}

QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s) == u"S" ? u"A"_s : u"N"_s;
}

QString segundaInstrucao(Geracao& g) {
    return protesta(g) ? u"10"_s : u"00"_s;
}

// Adds the daily fine to the daily interest: 1.50 and 0.25 give "175".
QString juros(Geracao& g) {
    return digitosDuasCasas(mora(g) + g.numero(u"VALOR_MULTA_DIARIA"_s));
}

QString valorTotal(Geracao& g) {
    return padrao(g.numero(u"VALOR_TOTAL_TITULOS"_s) * 100, 15);
}

// safrav1
QString primeiraInstrucaoV1(Geracao& g) {
    // Replaces the base's constant "01": without positive interest the code becomes "08".
    return mora(g) <= 0 ? u"08"_s : u"01"_s;
}

// Same sum as the base, but rounded to two places first, so that formatting does not decide the
// half cents.
QString jurosV1(Geracao& g) {
    return digitosDuasCasas(Arredonda(mora(g) + g.numero(u"VALOR_MULTA_DIARIA"_s), 2));
}

// "000000" stands for no date. If there is still a discount or a rebate to grant, the due date
// becomes its limit; both count because v1 sends them as one amount.
QString dataDescontoV1(Geracao& g) {
    const bool vence = g.texto(u"DATA_DESCONTO"_s) == u"000000" && desconto(g) + abatimento(g) > 0;
    return g.texto(vence ? u"DATA_VENCIMENTO"_s : u"DATA_DESCONTO"_s);
}

// v1 fills the rebate columns with zeros, so the rebate must be added here or it would be lost:
// 1000 and 500 go out as 1500.
QString descontoV1(Geracao& g) {
    return TextoDecimal(desconto(g) + abatimento(g));
}

// safrav2
QString dataDescontoV2(Geracao& g) {
    // The rebate has its own place from v2 on, so it no longer triggers the due date: with
    // discount 0 and rebate 500 the date stays "000000".
    const bool vence = g.texto(u"DATA_DESCONTO"_s) == u"000000" && desconto(g) > 0;
    return g.texto(vence ? u"DATA_VENCIMENTO"_s : u"DATA_DESCONTO"_s);
}

QString descontoV2(Geracao& g) {
    return TextoDecimal(desconto(g));
}

// A registration with rebate 500 sends 0 here and 500 in the extra record; with another
// instruction code the 500 stays here and no record follows.
QString abatimentoV2(Geracao& g) {
    return TextoDecimal(levaRegistroAbatimento(g) ? 0 : abatimento(g));
}

// Needs no condition, as the record using it is written only after levaRegistroAbatimento has said
// yes.
QString abatimentoRegistro(Geracao& g) {
    return TextoDecimal(abatimento(g));
}

// The record sequence of safrav2 and later starts at the first row's line number; the
// header is written from that row, so it is read there once.
thread_local qint64 tInicioSequencia = 0;

// With a first row numbered 2 and just the header written, the detail gets 2 + 1 - 1 = 2. If a
// rebate record follows it takes 3 and the next title 4, which the row's own line number would not
// account for.
QString sequencia(Geracao& g) {
    return CompletaZeros(QString::number(tInicioSequencia + g.registrosGravados() - 1), 6);
}

// safrav3: both instruction codes from the collection type, the fine and the protest.
struct Instrucoes {
    // Both stay "00", no instruction, unless a rule in instrucoesV3 sets them.
    QString primeira = u"00"_s;
    QString segunda = u"00"_s;
};

Instrucoes instrucoesV3(Geracao& g) {
    Instrucoes i;
    // Other instruction codes, such as a change to a title already registered, send no
    // instructions.
    if (!registro(g)) return i;
    // For types other than 0 the protest days are not looked at: interest takes the first code and
    // the fine the second.
    if (g.inteiro(u"TIPO_COBRANCA"_s) != 0) {
        if (mora(g) > 0) i.primeira = u"01"_s;
        if (multa(g) > 0) i.segunda = u"16"_s;
        return i;
    }
    // Set before the branches so that the protest code also survives when there is no interest.
    if (protesta(g)) i.segunda = u"10"_s;
    // Protest and fine both want the second code. With all three present the fine moves to the
    // first, in place of the interest code; the interest amount still goes in its own columns.
    if (multa(g) > 0 && mora(g) > 0 && protesta(g)) {
        i.primeira = u"16"_s;
        i.segunda = u"10"_s;
    } else if (mora(g) <= 0) {
        i.primeira = u"08"_s;
    } else {
        i.primeira = u"01"_s;
        // Cannot overwrite a protest code: with interest, fine and protest together the first
        // branch was taken.
        if (multa(g) > 0) i.segunda = u"16"_s;
    }
    return i;
}

// Works out the pair again for one half of it; the result depends on the row alone, so both
// columns agree.
QString primeiraInstrucaoV3(Geracao& g) {
    return instrucoesV3(g).primeira;
}

QString segundaInstrucaoV3(Geracao& g) {
    return instrucoesV3(g).segunda;
}

// Sends the interest alone; unlike the earlier versions it does not add the daily fine.
QString jurosV3(Geracao& g) {
    return digitosDuasCasas(Arredonda(mora(g), 2));
}

// With no rebate in the detail, a registration with a fine sends the fine's date and rate
// in the rebate field.
QString abatimentoV3(Geracao& g) {
    // This is 0 too when the rebate goes in its own record, so such a registration can still use
    // the columns for its fine.
    const double valor = levaRegistroAbatimento(g) ? 0 : abatimento(g);
    // Six digits of date, four of rate and three zeros fill the 13 columns 206-218: date 150326
    // with a rate of 2 gives "150326", "0200" and "000".
    if (valor == 0 && multa(g) > 0 && registro(g))
        return CompletaZeros(g.texto(u"DATA_MULTA"_s), 6) +
               FormataCampo(digitosDuasCasas(multa(g)), u'N', true, 4) + u"000"_s;
    return TextoDecimal(valor);
}

// clang-format off
const Registro& cabecalhoSafra() {
    // v2 and v3 use this header unchanged, so their other records must take the remittance number
    // the same way.
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  19, Literal("COBRANCA")},
        { 20,  26, Brancos()},
        { 27,  40, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        { 41,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  90, Literal("422BANCO SAFRA")},
        { 91,  94, Brancos()},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 391, Brancos()},
        {392, 394, numeroRemessa()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheSafra() {
    // The first instruction is the constant "01" here, and the rebate goes straight to 206-218;
    // the later versions replace both.
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  31, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        { 32,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  71, Z("NOSSO_NUMERO", 9, EmMaiusculas)},
        { 72, 101, Brancos()},
        {102, 102, Literal("0")},
        {103, 104, Z("MOEDA")},
        {105, 105, Brancos()},
        {106, 107, PorRegra(diasProtesto)},
        {108, 108, PorRegra(tipoCobranca)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("422")},
        {143, 147, Literal("00000")},
        {148, 149, Literal("01")},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Literal("01")},
        {159, 160, PorRegra(segundaInstrucao)},
        {161, 173, Numero(PorRegra(juros))},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 324, S("BAIRRO_CLIENTE", 10, kNome)},
        {325, 326, Brancos()},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 381, Brancos()},
        {382, 391, Brancos()},
        {392, 394, numeroRemessa()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& trailerSafra() {
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 368, Brancos()},
        {369, 376, Z("QTD_TITULOS")},
        {377, 391, PorRegra(valorTotal)},
        {392, 394, numeroRemessa()},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    return r;
}

// safrav1 takes the first three digits of the remittance number, as its bank asked.
const Registro& cabecalhoSafraV1() {
    // For 1234 this sends 123 where the base sends 234. The v1 header, detail and trailer all make
    // this change so that the number matches across the file.
    static const Registro r = cabecalhoSafra().com("cabeçalho v1", {
        {392, 394, PrimeirosDigitos(3, Z("NUMERO_REMESSA"))},
    });
    return r;
}

const Registro& detalheSafraV1() {
    // 193-218 joins two base ranges, since the rebate now travels in 180-192, and 382-391 is split
    // to make room for the bank code.
    static const Registro r = detalheSafra().com("detalhe v1", {
        {157, 158, PorRegra(primeiraInstrucaoV1)},
        {161, 173, Numero(PorRegra(jurosV1))},
        {174, 179, Numero(PorRegra(dataDescontoV1))},
        {180, 192, Numero(PorRegra(descontoV1))},
        {193, 218, Zeros()},
        {382, 388, Brancos()},
        {389, 391, Z("CODIGO_BANCO")},
        {392, 394, PrimeirosDigitos(3, Z("NUMERO_REMESSA"))},
    });
    return r;
}

const Registro& trailerSafraV1() {
    static const Registro r = trailerSafra().com("trailer v1", {
        {392, 394, PrimeirosDigitos(3, Z("NUMERO_REMESSA"))},
    });
    return r;
}

const Registro& detalheSafraV2() {
    // Built on v1, so it keeps that version's first instruction, interest and bank code. Columns
    // 392-394 must go back to the last three digits to match the base header.
    static const Registro r = detalheSafraV1().com("detalhe v2", {
        {174, 179, Numero(PorRegra(dataDescontoV2))},
        {180, 192, Numero(PorRegra(descontoV2))},
        {193, 205, Zeros()},
        {206, 218, Numero(PorRegra(abatimentoV2))},
        {392, 394, numeroRemessa()},
        {395, 400, PorRegra(sequencia)},
    });
    return r;
}

const Registro& abatimentoSafra() {
    // The amount has 15 columns here, against 13 in the detail. The sequence uses the same rule as
    // the detail, so this line takes the next number.
    static const Registro r{"abatimento", 400, {
        {  1,   1, Literal("6")},
        {  2,   2, Literal("0")},
        {  3,  17, Zeros()},
        { 18,  25, Zeros()},
        { 26,  26, Literal("0")},
        { 27,  41, Zeros()},
        { 42,  49, Zeros()},
        { 50,  86, Brancos()},
        { 87, 101, Numero(PorRegra(abatimentoRegistro))},
        {102, 391, Brancos()},
        {392, 394, numeroRemessa()},
        {395, 400, PorRegra(sequencia)},
    }};
    return r;
}

const Registro& trailerSafraV2() {
    // Numbers the last line from the records written, so that rebate records are counted.
    static const Registro r = trailerSafra().com("trailer v2", {
        {395, 400, PorRegra(sequencia)},
    });
    return r;
}

const Registro& detalheSafraV3() {
    // Discount, its date and the line sequence stay as in v2.
    static const Registro r = detalheSafraV2().com("detalhe v3", {
        {157, 158, PorRegra(primeiraInstrucaoV3)},
        {159, 160, PorRegra(segundaInstrucaoV3)},
        {161, 173, Numero(PorRegra(jurosV3))},
        {206, 218, Numero(PorRegra(abatimentoV3))},
    });
    return r;
}
// clang-format on

Gerador geradorSafra(const Registro& cabecalho, const Registro& detalhe, const Registro& trailer,
                     bool numeraRegistros) {
    Gerador g;
    g.seletoresAceitos = {1};
    g.erroCnab240 = "Layout \"CNAB240\" não disponível para o Banco Safra.";
    g.erroOutros = "Layout não disponível para o Banco Safra.";
    g.cabecalho = [&cabecalho](Geracao& x) {
        // Set on each header, so a value left by an earlier file on this thread is not carried
        // over. The header is numbered by a constant and does not need it.
        tInicioSequencia = x.inteiro(u"SEQUENCIAL_LINHA"_s);
        x.escreve(cabecalho);
    };
    g.detalhe = [&detalhe, numeraRegistros](Geracao& x) {
        x.escreve(detalhe);
        // Written while the title's row is still current, so it directly follows its detail and
        // reads the same rebate.
        if (numeraRegistros && levaRegistroAbatimento(x)) x.escreve(abatimentoSafra());
    };
    g.trailer = [&trailer](Geracao& x) { x.escreve(trailer); };
    return g;
}

const Gerador& geradorSafra() {
    static const Gerador g = geradorSafra(cabecalhoSafra(), detalheSafra(), trailerSafra(), false);
    return g;
}
const Gerador& geradorSafraV1() {
    static const Gerador g =
        geradorSafra(cabecalhoSafraV1(), detalheSafraV1(), trailerSafraV1(), false);
    return g;
}
const Gerador& geradorSafraV2() {
    // The true flag belongs with a detail that zeroes its rebate and numbers by sequencia; with
    // the base detail the rebate would go out twice and the line numbers would fall behind.
    static const Gerador g =
        geradorSafra(cabecalhoSafra(), detalheSafraV2(), trailerSafraV2(), true);
    return g;
}
const Gerador& geradorSafraV3() {
    static const Gerador g =
        geradorSafra(cabecalhoSafra(), detalheSafraV3(), trailerSafraV2(), true);
    return g;
}

// The four registrations share bank code 422, so the text key is what tells the versions apart.
const RegistraLayout kSafra("safra", 422, "Safra", geradorSafra(),
                            {&cabecalhoSafra(), &detalheSafra(), &trailerSafra()});
const RegistraLayout kSafraV1("safrav1", 422, "Safra", geradorSafraV1(),
                              {&cabecalhoSafraV1(), &detalheSafraV1(), &trailerSafraV1()});
// Lists the rebate record as well, since this version can write it.
const RegistraLayout kSafraV2("safrav2", 422, "Safra", geradorSafraV2(),
                              {&cabecalhoSafra(), &detalheSafraV2(), &abatimentoSafra(),
                               &trailerSafraV2()});
const RegistraLayout kSafraV3("safrav3", 422, "Safra", geradorSafraV3(),
                              {&cabecalhoSafra(), &detalheSafraV3(), &abatimentoSafra(),
                               &trailerSafraV2()});

}  // namespace

}  // namespace cobranca

// Each line pairs an exported name with its generator, at global scope as the header declares
// them.
COBRANCA_GERADOR(safra, geradorSafra)
COBRANCA_GERADOR(safrav1, geradorSafraV1)
COBRANCA_GERADOR(safrav2, geradorSafraV2)
COBRANCA_GERADOR(safrav3, geradorSafraV3)
