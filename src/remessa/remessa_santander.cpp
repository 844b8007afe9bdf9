/*
 * Writes 400-column remittances in three related layouts from tables of column ranges filled by
 * row fields, constants or rule functions. The base header, detail and trailer are complete; the
 * V2.0 layout changes a single stretch of the detail, and the Banespa layout changes ranges in all
 * three records. Each generator binds one header, detail and trailer to callbacks that write them
 * for the current row. The rules keep no state between rows, so each value depends on the row
 * being written.
 */
#include "remessa/remessa_santander.h"

#include <cmath>

#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// A number rounded to whole and zero-filled to the digits of its pattern.
QString padrao(double valor, int digitos) {
    // Callers scale before the call: a rate of 2.5 times 100 at four digits gives "0250".
    return CompletaZeros(QString::number(std::llround(valor)), digitos);
}

// Takes up to nine characters, fills them to nine and drops the last: "123456789" gives
// "12345678", and the shorter "12345678" is filled to "012345678" and gives "01234567".
QString contaOitoPosicoes(Geracao& g) {
    return CompletaZeros(g.texto(u"CONTA_CORRENTE"_s).left(9), 9).left(8);
}

// The bank's number: digits that fit eight positions, else the row is refused.
QString nossoNumeroInteiro(Geracao& g) {
    return g.digitos(u"NOSSO_NUMERO"_s, 8);
}

// Decided by the fine's amount, not its rate. The flag and the percentage share this test, so a
// "0" flag comes with "0000" even if the row has a rate.
bool temMulta(Geracao& g) {
    return g.numero(u"VALOR_MULTA"_s) > 0;
}

QString flagMulta(Geracao& g) {
    return temMulta(g) ? u"4"_s : u"0"_s;
}

QString percentualMulta(Geracao& g) {
    return temMulta(g) ? padrao(g.numero(u"PORCENTAGEM_MULTA"_s) * 100, 4) : u"0000"_s;
}

// Sends the branch only when IMPRIME_BOLETO is 1. Branch and digit are joined before filling, so
// "123" and "4" give "01234".
QString agenciaBoleto(Geracao& g) {
    if (g.inteiro(u"IMPRIME_BOLETO"_s) != 1) return u"00000"_s;
    return CompletaZeros(g.texto(u"PREFIXO_AGENCIA"_s) + g.texto(u"DIGITO_AGENCIA"_s), 5);
}

// Anything but exactly "S", empty text included, counts as not accepted.
QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s) == u"S" ? u"A"_s : u"N"_s;
}

// Empty unless the flag is 1; the 30 characters match columns 352-381.
QString sacadorAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s).left(30)
                                                         : QString();
}

// Accounts of nine characters with their digit carry a marker, the account's last digit and
// the check digit; shorter ones leave the field blank.
QString complementoConta(Geracao& g, const QString& marca) {
    // Trimmed first, so that padding in the fields does not count towards the length tested below.
    const QString conta = g.texto(u"CONTA_CORRENTE"_s).trimmed();
    const QString digito = g.texto(u"DIGITO_CONTA_CORRENTE"_s).trimmed();
    // Account and digit are measured together: "12345678" with "9" passes, "1234567" with "8" does
    // not. The blanks keep the field at three columns.
    if ((conta + digito).size() < 9) return Espacos(3);
    const qint64 numero = std::llround(TextoParaNumero(conta, 0));
    // Filling to ten puts the last digit at index 9 for accounts of up to ten digits: "12345678"
    // becomes "0012345678" and yields "8".
    const QString ultimo = CompletaZeros(QString::number(numero), 10).mid(9, 1);
    // With marker "I" and digit "9" that account gives "I89". A letter digit goes in capitals, and
    // an empty one becomes a blank to keep the width.
    return marca + ultimo + CompletaEspacos(Maiusculas(digito.left(1)), 1);
}

QString complementoSantander(Geracao& g) {
    return complementoConta(g, u"I"_s);
}

// Differs from the Santander rule by the lower-case marker, so the column must not be forced to
// capitals.
QString complementoBanespa(Geracao& g) {
    return complementoConta(g, u"i"_s);
}

// Scales to cents for the 13 columns 8-20: 1234.56 gives "0000000123456".
QString valorTotal(Geracao& g) {
    return padrao(g.numero(u"VALOR_TOTAL_TITULOS"_s) * 100, 13);
}

QString quantidadeTitulos(Geracao& g) {
    return padrao(g.numero(u"QTD_TITULOS"_s), 6);
}

// clang-format off
const Registro& cabecalhoSantander() {
    // Literal is used where the text fills its range and LiteralA where it is shorter, as with the
    // 8 letters of "COBRANCA" in 15 columns.
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  46, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, LiteralA("033SANTANDER")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 116, Zeros()},
        {117, 391, Brancos()},
        {392, 394, Literal("000")},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheSantander() {
    // Columns 18-37 join a 12-digit company code and 8 account digits. The ranges run from 1 to
    // 400 without a gap, and the ones derived from this table must keep it so.
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  29, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        { 30,  37, PorRegra(contaOitoPosicoes)},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, Numero(PorRegra(nossoNumeroInteiro))},
        { 71,  76, Literal("000000")},
        { 77,  77, Brancos()},
        { 78,  78, PorRegra(flagMulta)},
        { 79,  82, PorRegra(percentualMulta)},
        { 83,  84, Literal("00")},
        { 85,  97, Zeros()},
        { 98, 101, Brancos()},
        {102, 107, Zeros()},
        {108, 108, Z("CARTEIRA_IMPRESSAO", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("033")},
        {143, 147, PorRegra(agenciaBoleto)},
        {148, 149, Z("ESPECIE_BOLETO", 2)},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1", 2)},
        {159, 160, Z("INSTRUCAO_2", 2)},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 381, PorRegra(sacadorAvalista, F::S, kNome)},
        {382, 382, Brancos()},
        {383, 385, PorRegra(complementoSantander)},
        {386, 391, Brancos()},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Brancos()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& trailerSantander() {
    // The line total goes out twice: as the count at 2-7 and as this record's own sequence at
    // 395-400.
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2,   7, Z("TOTAL_LINHAS")},
        {  8,  20, PorRegra(valorTotal)},
        { 21, 394, Zeros()},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    return r;
}

const Registro& detalheSantanderV2() {
    // One 20-digit identification covers both base ranges, 18-29 and 30-37, so the account rule is
    // no longer used.
    static const Registro r = detalheSantander().com("detalhe V2.0", {
        { 18,  37, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
    });
    return r;
}

const Registro& cabecalhoBanespa() {
    // The three ranges from 101 to 394 together replace the base's zeros, blanks and the "000" at
    // 392-394.
    static const Registro r = cabecalhoSantander().com("cabeçalho Banespa", {
        { 27,  46, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {101, 105, Literal("01600")},
        {106, 108, Literal("BPI")},
        {109, 394, Brancos()},
    });
    return r;
}

const Registro& detalheBanespa() {
    // NOSSO_NUMERO is taken directly from the field, without the eight-digit check of the base
    // rule, and the branch is a constant whatever IMPRIME_BOLETO says.
    static const Registro r = detalheSantander().com("detalhe Banespa", {
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  37, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 63,  70, Z("NOSSO_NUMERO", 8)},
        {143, 147, Literal("00000")},
        {383, 385, PorRegra(complementoBanespa)},
    });
    return r;
}

const Registro& trailerBanespa() {
    // Columns 2-7 count titles here instead of lines; 395-400 still carry the line total.
    static const Registro r = trailerSantander().com("trailer Banespa", {
        {  2,   7, PorRegra(quantidadeTitulos)},
        { 21, 394, Brancos()},
    });
    return r;
}
// clang-format on

Gerador gerador(const Registro& cabecalho, const Registro& detalhe, const Registro& trailer) {
    // The callbacks hold references to the three records, so these must live as long as the
    // generator; the statics passed below do.
    Gerador g;
    g.seletoresAceitos = {1};
    g.erroCnab240 = "Layout \"CNAB240\" não disponível para o Banco Santander Banespa.";
    g.erroOutros = "Layout não disponível para o Banco Santander Banespa.";
    g.cabecalho = [&cabecalho](Geracao& x) { x.escreve(cabecalho); };
    g.detalhe = [&detalhe](Geracao& x) { x.escreve(detalhe); };
    g.trailer = [&trailer](Geracao& x) { x.escreve(trailer); };
    return g;
}

const Gerador& geradorSantander() {
    static const Gerador g = gerador(cabecalhoSantander(), detalheSantander(), trailerSantander());
    return g;
}
const Gerador& geradorSantanderV2() {
    // Header and trailer are the base ones, because this version differs in the detail alone.
    static const Gerador g =
        gerador(cabecalhoSantander(), detalheSantanderV2(), trailerSantander());
    return g;
}
const Gerador& geradorBanespa() {
    static const Gerador g = gerador(cabecalhoBanespa(), detalheBanespa(), trailerBanespa());
    return g;
}

// The three registrations share bank code 33, so a layout is told apart by its text key. The
// pointers stay valid because the tables are statics.
const RegistraLayout kSantander("santander", 33, "Santander", geradorSantander(),
                                {&cabecalhoSantander(), &detalheSantander(), &trailerSantander()});
const RegistraLayout kSantanderV2("santanderV2_0", 33, "Santander", geradorSantanderV2(),
                                  {&cabecalhoSantander(), &detalheSantanderV2(),
                                   &trailerSantander()});
const RegistraLayout kBanespa("banespa", 33, "Santander Banespa", geradorBanespa(),
                              {&cabecalhoBanespa(), &detalheBanespa(), &trailerBanespa()});

}  // namespace

}  // namespace cobranca

// The names must match the exported functions declared in the header, including the capital V in
// santanderV2_0.
COBRANCA_GERADOR(santander, geradorSantander)
COBRANCA_GERADOR(santanderV2_0, geradorSantanderV2)
COBRANCA_GERADOR(banespa, geradorBanespa)
