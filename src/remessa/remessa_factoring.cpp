// Small banks and factoring companies with CNAB 400 layouts of their own: BIC (two records a
// title), Bocom BBM (Bradesco's detail under a header naming bank 033), Intercap, Indusval,
// the "FATURIZACAO" layout (Factoring NA, Credit Partners) and the 8-digit company code layout
// (Kobold, ZFAC, TrendBank).
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QUuid>
#include <sqlite3.h>

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "frame/consulta.h"
#include "frame/dialeto.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "frame/rotinas_sqlite.h"
#include "remessa/remessa_bradesco.h"
#include "remessa/remessa_bradesco_variantes.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// A literal with the S form in place of its default one, for text shorter than its field:
// "COBRANCA" has 8 characters and positions 12 to 26 take 15.
Montagem LiteralS(const QString& texto) {
    Montagem m = Literal(texto);
    m.forma = F::S;
    return m;
}

Gerador gerador(QList<int> aceitos, QString erro0, QString erroOutros,
                std::function<void(Geracao&)> cab, std::function<void(Geracao&)> det,
                std::function<void(Geracao&)> trl) {
    // Sets just these six members; the others, such as the dataset to read, keep the defaults of
    // Gerador.
    Gerador g;
    g.seletoresAceitos = std::move(aceitos);
    g.erroCnab240 = std::move(erro0);
    g.erroOutros = std::move(erroOutros);
    g.cabecalho = std::move(cab);
    g.detalhe = std::move(det);
    g.trailer = std::move(trl);
    return g;
}

// Header, one record per row, trailer: nothing decided per row.
Gerador simples(QString erro0, QString erroOutros, const Registro& cab, const Registro& det,
                const Registro& trl) {
    // The three records are captured by reference, so they must outlive the generator. Each caller
    // passes a function-local static or a record that is never freed.
    return gerador(
        {1}, std::move(erro0), std::move(erroOutros), [&cab](Geracao& g) { g.escreve(cab); },
        [&det](Geracao& g) { g.escreve(det); }, [&trl](Geracao& g) { g.escreve(trl); });
}

bool nulo(Geracao& g, const QString& coluna) {
    // Null and blank count alike, so a column holding only spaces is treated as not given.
    return g.linha().valor(coluna).isNull() || g.texto(coluna).trimmed().isEmpty();
}

QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s).trimmed() == "S" ? "A" : "N";
}

QString nossoNumero(Geracao& g) {
    // Keeps the number in one form for the layouts that share it: the detail with a 12-wide field
    // takes it as it is, and nossoNumeroNa widens it to 17.
    return NossoNumeroBradesco(g.texto(u"NOSSO_NUMERO"_s));
}

// The record is allocated once and never freed, so references to it stay valid to the end of the
// program. The total varies by layout: some take the host's TOTAL_LINHAS, another its own record
// number.
const Registro& trailerTotal(const char* nome, Montagem total) {
    // Callers keep one static per layout; the table is built once for each.
    auto* r = new Registro{nome, 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, total},
    }};
    return *r;
}

// ================================================================ BIC (320)

// One position: the kind of collection is a number (blank reads 0).
QString tipoCobrancaBic(Geracao& g) {
    return QString::number(g.inteiro(u"TIPO_COBRANCA"_s));
}

QString carteira09(Geracao& g) {
    // Both conditions are needed, and the portfolio must be exactly "09". Without a printed slip
    // the five positions are zero even for that portfolio.
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1 && g.texto(u"CARTEIRA_IMPRESSAO"_s) == u"09"
               ? u"00900"_s
               : u"00000"_s;
}

QString especieBic(Geracao& g) {
    // A blank kind of title defaults to "01"; a given one is fitted to the two positions.
    if (nulo(g, u"ESPECIE_BOLETO"_s)) return u"01"_s;
    return FormataCampo(g.texto(u"ESPECIE_BOLETO"_s), u'A', true, 2);
}

// A fine is charged a thirtieth a day; without one, the daily interest as given.
QString moraBic(Geracao& g) {
    const double multa = g.numero(u"VALOR_MULTA"_s);
    // Works in cents, since the field has no decimal point. A fine of 8.70 gives 0.29 a day and is
    // sent as 29. The outer rounding matters because 0.29 * 100 comes out just under 29 in
    // floating point and plain truncation would send 28.
    if (multa > 0) return QString::number(qRound64(Arredonda(multa / 30, 2) * 100));
    return g.texto(u"VALOR_MORA_DIARIA"_s);
}

// Code, date and percentage of the fine all ask this one question, so the block from 353 to 372
// stays consistent. It looks at the percentage, while moraBic looks at the amount.
bool temMultaBic(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA"_s) > 0;
}
QString codigoMultaBic(Geracao& g) {
    // "3" tells the bank there is no fine; the date and percentage rules then give empty text.
    return temMultaBic(g) ? u"2"_s : u"3"_s;
}
QString dataMultaBic(Geracao& g) {
    // The fine counts from the due date.
    return temMultaBic(g) ? g.texto(u"DATA_VENCIMENTO"_s) : QString();
}
QString percentualMultaBic(Geracao& g) {
    return temMultaBic(g) ? g.texto(u"PORCENTAGEM_MULTA_CHAR"_s) : QString();
}

// The name, bank and date fields line up with the other headers here, but the company code takes
// 10 positions at 27 to 36 and three digits of the branch follow at 44.
const Registro& cabecalhoBic() {
    // clang-format off
    static const Registro r{"cabeçalho bic", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("02")},
        { 12,  26, LiteralS("COBRANCA")},
        { 27,  36, N("IDENTIFICACAO_EMPRESA_COBRANCA")},
        { 37,  43, Brancos()},
        { 44,  46, PrimeirosDigitos(3, Z("PREFIXO_AGENCIA"))},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  79, Literal("320")},
        { 80,  94, LiteralS("BICBANCO")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 105, Literal("01600")},
        {106, 108, Literal("BPI")},
        {109, 115, Z("NUMERO_REMESSA")},
        {116, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    // clang-format on
    return r;
}

// Registration numbers take 15 positions in this layout instead of 14, so the client's fields from
// name to state start one position later than in detalheIntercap. Copying a field between the two
// tables needs that shift.
const Registro& detalheBic() {
    // clang-format off
    static const Registro r{"detalhe bic tipo 1", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  18, Z("INSCRICAO_EMPRESA")},
        { 19,  28, N("IDENTIFICACAO_EMPRESA_COBRANCA")},
        { 29,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, Z("NOSSO_NUMERO", 8, EmMaiusculas)},
        { 71, 107, Brancos()},
        {108, 108, Numero(PorRegra(tipoCobrancaBic))},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, Z("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("320")},
        {143, 147, PorRegra(carteira09)},
        {148, 149, PorRegra(especieBic)},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, N("INSTRUCAO_1")},
        {159, 160, N("INSTRUCAO_2")},
        {161, 173, Numero(PorRegra(moraBic))},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 235, Z("CPF_CNPJ_CLIENTE")},
        {236, 275, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {276, 315, S("ENDERECO_CLIENTE", 40, kNome)},
        {316, 327, S("BAIRRO_CLIENTE", 12, kNome)},
        {328, 335, Z("CEP_CLIENTE")},
        {336, 350, S("CIDADE_CLIENTE", 15, kNome)},
        {351, 352, S("UF_CLIENTE", 2, kNome)},
        {353, 353, PorRegra(codigoMultaBic)},
        {354, 359, Numero(PorRegra(dataMultaBic))},
        {360, 372, Numero(PorRegra(percentualMultaBic))},
        {373, 391, Brancos()},
        {392, 393, Z("DIAS_PROTESTO")},
        // The currency's code is one digit at the bank: "09" is sent as 9.
        {394, 394, Ultimos(1, Z("MOEDA"))},
        {395, 400, PorRegra(NumeroDoRegistro, F::Z)},
    }};
    // clang-format on
    return r;
}

// Repeats the company code, SEU_NUMERO and NOSSO_NUMERO at the same positions as type 1, which
// ties the two records of a title together. A change to those fields belongs in both tables.
const Registro& detalheBic2() {
    // clang-format off
    static const Registro r{"detalhe bic tipo 2", 400, {
        {  1,   1, Literal("2")},
        {  2,   3, N("TIPO_INSCRICAO_CLIENTE")},
        {  4,  18, Z("INSCRICAO_EMPRESA")},
        { 19,  28, N("IDENTIFICACAO_EMPRESA_COBRANCA")},
        { 29,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, Z("NOSSO_NUMERO", 8, EmMaiusculas)},
        { 71, 107, Brancos()},
        {108, 147, Brancos()},
        {148, 149, Literal("00")},
        {150, 164, Zeros()},
        {165, 204, Brancos()},
        {205, 394, Brancos()},
        {395, 400, PorRegra(NumeroDoRegistro, F::Z)},
    }};
    // clang-format on
    return r;
}

const Gerador& geradorBic() {
    // Inside the lambdas g is the generation being written, not the static generator of the same
    // name.
    static const Gerador g = gerador(
        {1}, u"Layout \"CNAB240\" não disponível para o Banco BIC."_s,
        u"Layout não disponível para o Banco BIC."_s,
        [](Geracao& g) { g.escreve(cabecalhoBic()); },
        [](Geracao& g) {
            // Type 1 comes first and type 2 right behind it. Two titles make a file of six
            // records: header, four details and trailer.
            g.escreve(detalheBic());
            g.escreve(detalheBic2());
        },
        [](Geracao& g) { g.escreve(TrailerNumerado()); });
    return g;
}

// ================================================================ Bocom BBM

QString flagMultaBocom(Geracao& g) {
    // Tests the amount of the fine, as percentualMultaBocom does, so flag and percentage are
    // filled or zeroed together.
    return g.numero(u"VALOR_MULTA"_s) > 0 ? u"2"_s : u"0"_s;
}

QString percentualMultaBocom(Geracao& g) {
    if (g.numero(u"VALOR_MULTA"_s) <= 0) return u"0000"_s;
    // Hundredths of a percent, rounded so that a product just under a whole number is not cut
    // down. 2 % becomes 200 and is sent as "0200"; 99.99 % becomes 9999, the largest that fits.
    const qint64 centesimos = qRound64(g.numero(u"PORCENTAGEM_MULTA"_s) * 100);
    // Four digits at the bank: 100 % or more would push every later field along.
    if (centesimos > 9999 || centesimos < 0)
        throw RemessaRecusada{u"Percentual de multa %1 fora do campo de quatro dígitos do "
                              u"Banco Bocom BBM (título %2)."_s.arg(
                                  g.texto(u"PORCENTAGEM_MULTA"_s), g.texto(u"NUMERO_TITULO"_s))};
    // Only fills on the left and never shortens, which is why the range is checked first.
    return QString::number(centesimos).rightJustified(4, u'0');
}

QString nossoNumeroBocom(Geracao& g) {
    const QString n = FormataCampo(Maiusculas(g.texto(u"NOSSO_NUMERO"_s)), u' ', false, 0);
    // An empty number, "." and "0" all mean no number yet. The test has to come before the filling
    // below, because a value widened to 12 positions would no longer match any of them.
    if (n.isEmpty() || n == "." || n == "0") return u"000000000000"_s;
    return FormataCampo(n, u'N', true, 12);
}

QString especieBocom(Geracao& g) {
    const QString e = g.texto(u"ESPECIE_BOLETO"_s).trimmed();
    // The comparison is exact after trimming, so a lowercase or blank kind falls to "99". "RC" and
    // "DS" have codes here that especieIntercap does not know.
    return e == "DM" ? u"01"_s : e == "NP" ? u"02"_s : e == "RC" ? u"05"_s : e == "DS" ? u"12"_s : u"99"_s;
}

const Registro& cabecalhoBocom() {
    // clang-format off
    static const Registro r{"cabeçalho bocom bbm", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralS("COBRANCA")},
        { 27,  46, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, LiteralS("033SANTANDER")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 108, Brancos()},
        {109, 110, Literal("MX")},
        {111, 117, N("NUMERO_REMESSA")},
        {118, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    // clang-format on
    return r;
}

const Registro& detalheBocom() {
    // Starts from the shared detail of another layout and changes it in two steps, first the
    // guarantor block, then this bank's own fields. Positions not listed follow the shared table,
    // so an edit there can alter this file as well.
    static const Registro r = DetalheBradesco()
                                  .com("detalhe bocom bbm", BlocoSacadorAvalista())
                                  .com("detalhe bocom bbm", {
                                      {  2,  20, Zeros()},
                                      { 21,  37, PorRegra(IdentificacaoEmpresaBradesco, F::Z)},
                                      { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
                                      { 63,  65, Literal("033")},
                                      { 66,  66, PorRegra(flagMultaBocom)},
                                      { 67,  70, PorRegra(percentualMultaBocom)},
                                      { 71,  82, PorRegra(nossoNumeroBocom)},
                                      { 95, 106, Brancos()},
                                      {107, 108, Literal("01")},
                                      {148, 149, PorRegra(especieBocom)},
                                      {395, 400, NumeroProprio()},
                                  });
    return r;
}
const Registro& detalheBocom444() {
    // The 44-character access key is added behind the standard record: 400 + 44 = 444. The first
    // 400 positions remain those of detalheBocom.
    static const Registro r =
        detalheBocom().mais("detalhe bocom bbm 444", 444, {{401, 444, Z("CHAVE_ACESSO_NFE")}});
    return r;
}

const Gerador& geradorBocom() {
    // Selector 2 is accepted besides 1, since this generator also has a detail of 444 positions.
    static const Gerador g = gerador(
        {1, 2}, u"Layout \"CNAB240\" não disponível para o Banco Bocom BBM."_s,
        u"Layout não disponível para o Banco Bocom BBM."_s,
        [](Geracao& g) {
            // The type 7 records are prepared before the first line is written, ahead of the first
            // EscreveRegistro7 call for a title.
            PreparaRegistro7(g);
            g.escreve(cabecalhoBocom());
        },
        [](Geracao& g) {
            // The length is chosen row by row from LAYOUT_REMESSA: 2 gives the record with the
            // access key, any other value the one of 400.
            const Registro& d =
                g.inteiro(u"LAYOUT_REMESSA"_s) == 2 ? detalheBocom444() : detalheBocom();
            g.escreve(d);
            // Written after the detail it belongs to and given the same table, so the extra record
            // can follow the detail chosen for the row.
            EscreveRegistro7(g, d);
        },
        [](Geracao& g) { g.escreve(TrailerNumerado()); });
    return g;
}

// ================================================================ Intercap (630), Indusval (653)

QString especieIntercap(Geracao& g) {
    const QString e = g.texto(u"ESPECIE_BOLETO"_s).trimmed();
    // Just two kinds have a code of their own; the rest, blank included, are sent as "99".
    return e == "DM" ? u"01"_s : e == "NP" ? u"02"_s : u"99"_s;
}

QString sacadorIntercap(Geracao& g) {
    // Shared by both layouts of this section. Without the option set to 1 the guarantor's name is
    // left empty, even if the row has one.
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s)
                                                         : QString();
}

QString instrucaoIndusval(Geracao& g) {
    // The instruction follows the amount: any allowance above zero sends "07", so it agrees with
    // the value at positions 206 to 218.
    return g.numero(u"VALOR_ABATIMENTO"_s) > 0 ? u"07"_s : u"00"_s;
}

const Registro& cabecalhoIntercap() {
    // clang-format off
    static const Registro r{"cabeçalho intercap", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  46, N("CODIGO_EMPRESA_BANCO")},
        { 47,  76, A("NOME_EMPRESA", kNome)},
        { 77,  79, Literal("630")},
        { 80,  94, LiteralA("INTERCAP")},
        { 95, 100, N("DATA_REMESSA")},
        {101, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    // clang-format on
    return r;
}

const Registro& cabecalhoIndusval() {
    // The long blank at 101 to 394 is split to make room for the file number in its last five
    // positions, and the bank's number and name become one literal over 77 to 94.
    static const Registro r = cabecalhoIntercap().com("cabeçalho indusval", {
        { 27,  46, A("IDENTIFICACAO_EMPRESA_COBRANCA")},
        { 77,  94, LiteralA("653BANCO INDUSVAL")},
        {101, 389, Brancos()},
        {390, 394, N("NUMERO_REMESSA")},
    });
    return r;
}

// The line number comes from the host's SEQUENCIAL_LINHA and is not counted here. That holds as
// long as a row writes one record; an extra record per title would put the numbers out of step.
const Registro& detalheIntercap() {
    // clang-format off
    static const Registro r{"detalhe intercap", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, N("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, N("INSCRICAO_EMPRESA")},
        { 18,  37, A("CODIGO_EMPRESA_BANCO")},
        { 38,  62, Brancos()},
        { 63,  70, Literal("00000000")},
        { 71,  82, Brancos()},
        { 83,  92, Brancos()},
        { 93,  93, Brancos()},
        { 94, 107, Brancos()},
        {108, 108, Literal("1")},
        {109, 110, N("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, A("SEU_NUMERO", EmMaiusculas)},
        {121, 126, N("DATA_VENCIMENTO")},
        {127, 139, N("VALOR")},
        {140, 142, Literal("630")},
        {143, 147, Literal("00000")},
        {148, 149, PorRegra(especieIntercap)},
        {150, 150, PorRegra(aceite)},
        {151, 156, N("DATA_EMISSAO")},
        {157, 158, N("INSTRUCAO_1")},
        {159, 160, N("INSTRUCAO_2")},
        {161, 173, N("VALOR_MORA_DIARIA")},
        {174, 179, N("DATA_DESCONTO")},
        {180, 192, N("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, N("VALOR_ABATIMENTO")},
        {219, 220, N("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, N("CPF_CNPJ_CLIENTE")},
        {235, 264, A("RAZAO_SOCIAL_CLIENTE", kNome)},
        {265, 274, Brancos()},
        {275, 314, A("ENDERECO_CLIENTE", kNome)},
        {315, 326, A("BAIRRO_CLIENTE", kNome)},
        {327, 334, N("CEP_CLIENTE")},
        {335, 349, A("CIDADE_CLIENTE", kNome)},
        {350, 351, A("UF_CLIENTE", kNome)},
        {352, 381, PorRegra(sacadorIntercap, F::A, kNome)},
        {382, 391, Brancos()},
        {392, 393, N("DIAS_PROTESTO")},
        {394, 394, Literal("0")},
        {395, 400, N("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

const Registro& detalheIndusval() {
    // Some replacements swallow a neighbouring blank of the base table: the client's name grows
    // from 30 to 40 positions over 265 to 274, and the guarantor's from 30 to 40 over 382 to 391.
    // The discount date and amount are fixed at zero, so a discount in the row is not sent.
    static const Registro r = detalheIntercap().com("detalhe indusval", {
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  37, A("IDENTIFICACAO_EMPRESA_COBRANCA")},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, Brancos()},
        { 71,  82, Z("NOSSO_NUMERO", 12, EmMaiusculas)},
        { 93,  93, Literal("2")},
        {108, 108, Literal("5")},
        {109, 110, Literal("01")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("037")},
        {148, 149, Literal("01")},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, PorRegra(instrucaoIndusval)},
        {159, 160, Literal("00")},
        {161, 173, Z("PORCENTAGEM_MORA_DIARIA")},
        {174, 179, Literal("000000")},
        {180, 192, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 391, PorRegra(sacadorIntercap, F::A, kNome)},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Literal("1")},
    });
    return r;
}

const Registro& trailerLinhas() {
    // Binds a reference, so the record made by trailerTotal is neither copied nor built again on
    // later calls. The total is the host's, matching details that use the host's line numbers.
    static const Registro& r = trailerTotal("trailer", N("TOTAL_LINHAS"));
    return r;
}

const Gerador& geradorIntercap() {
    // Both layouts of this section decide nothing per row, so the plain form with three fixed
    // records is enough.
    static const Gerador g =
        simples(u"Layout \"CNAB240\" não disponível para o Banco INTERCAP."_s,
                u"Layout não disponível para o Banco INTERCAP."_s, cabecalhoIntercap(),
                detalheIntercap(), trailerLinhas());
    return g;
}
const Gerador& geradorIndusval() {
    static const Gerador g =
        simples(u"Layout \"CNAB240\" não disponível para o Banco Indusval."_s,
                u"Layout não disponível para o Banco Indusval."_s, cabecalhoIndusval(),
                detalheIndusval(), trailerLinhas());
    return g;
}

// ================================================================ FATURIZACAO

bool descontoLevaAbatimento(Geracao& g) {
    // Decides where the allowance goes. Both amount rules below must ask this same question, or
    // the allowance would be sent twice or lost.
    return g.numero(u"POSSUE_APENAS_INST_ABATIMENTO"_s) == 0 && g.numero(u"TIPO_COBRANCA"_s) == 2;
}
QString descontoNa(Geracao& g) {
    const double d = g.numero(u"VALOR_DESCONTO"_s);
    // With a discount of 10.00 and an allowance of 5.00 this sends 15.00 when the test holds and
    // 10.00 when it does not; abatimentoNa then sends 0 or 5.00, so the sum is 15.00 either way.
    return TextoDecimal(descontoLevaAbatimento(g) ? d + g.numero(u"VALOR_ABATIMENTO"_s) : d);
}
QString abatimentoNa(Geracao& g) {
    return TextoDecimal(descontoLevaAbatimento(g) ? 0 : g.numero(u"VALOR_ABATIMENTO"_s));
}
QString emissorNa(Geracao& g) {
    // Here only the value 1 gives "2", while emissorCp gives it for anything but 0. An
    // IMPRIME_BOLETO of 2 therefore yields "1" in this layout and "2" in the other.
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1 ? u"2"_s : u"1"_s;
}
QString emissorCp(Geracao& g) {
    return g.inteiro(u"IMPRIME_BOLETO"_s) != 0 ? u"2"_s : u"1"_s;
}
bool comSacador(Geracao& g) {
    // Name, document type and document of the guarantor hang on this one option in both layouts,
    // so the three are sent or withheld together.
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1;
}
QString sacador(Geracao& g) {
    return comSacador(g) ? g.texto(u"SACADOR_AVALISTA"_s) : QString();
}
// The first 18 characters: the field is filled, never cut.
QString sacadorCp(Geracao& g) {
    return sacador(g).left(18);
}
QString tipoSacadorNa(Geracao& g) {
    // Without a guarantor this layout sends zeros for the type; tipoSacadorCp sends two blanks in
    // the same positions.
    return comSacador(g) ? g.texto(u"TIPO_INSCRICAO_SAC_AVALISTA"_s) : u"00"_s;
}
QString cpfSacadorNa(Geracao& g) {
    return comSacador(g) ? g.texto(u"CPF_CNPJ_AVALISTA"_s) : QString();
}
QString tipoSacadorCp(Geracao& g) {
    return comSacador(g) ? g.digitos(u"TIPO_INSCRICAO_SAC_AVALISTA"_s, 2) : u"  "_s;
}
QString cpfSacadorCp(Geracao& g) {
    // The blanks are spelled out at the full 14 positions because the field is given no numeric
    // form; a missing guarantor is shown by spaces, not zeros.
    return comSacador(g) ? g.digitos(u"CPF_CNPJ_AVALISTA"_s, 14) : QString(14, u' ');
}
// The bank's "01" is a company's CNPJ, "02" a CPF: the other way round from the ledger.
QString tipoEmpresaCp(Geracao& g) {
    // Only the exact text "02" is turned into "01"; every other value, blank included, becomes
    // "02".
    return g.texto(u"TIPO_INSCRICAO_EMPRESA"_s) == u"02" ? u"01"_s : u"02"_s;
}
QString tipoClienteCp(Geracao& g) {
    return g.texto(u"TIPO_INSCRICAO_CLIENTE"_s) == u"02" ? u"01"_s : u"02"_s;
}
QString nossoNumeroNa(Geracao& g) {
    // The number stands at the left of positions 63 to 79 and spaces fill the rest.
    return CompletaEspacos(nossoNumero(g), 17);
}
QString nossoNumeroCp(Geracao& g) {
    // No slip is printed, so no number is given: two zeros and 15 spaces still fill all 17
    // positions.
    if (g.inteiro(u"IMPRIME_BOLETO"_s) == 0) return u"00"_s + QString(15, u' ');
    // Only the last character of this column is used, as the check digit to put behind the plain
    // number.
    const QString digito = g.texto(u"NOSSO_NUMERO_CREDIT_PARTNERS"_s).right(1);
    // The number "1234567" with digit "5" becomes "12345675", then "012345675", then gets eight
    // spaces. The nine positions leave room for eight characters before the digit.
    return CompletaEspacos(CompletaZeros(Maiusculas((g.texto(u"NOSSO_NUMERO"_s) + digito).left(9)), 9),
                           17);
}

// The company is named by 12 positions at 27 to 38: "0001", "00" and its six-digit code. The
// detail repeats the same three parts at 18 to 29, so both tables must agree.
const Registro& cabecalhoNa() {
    // clang-format off
    static const Registro r{"cabeçalho factoring na", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralS("FATURIZACAO")},
        { 27,  30, Literal("0001")},
        { 31,  32, Literal("00")},
        { 33,  38, Z("CODIGO_EMPRESA_BANCO", 6)},
        { 39,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30)},
        { 77,  79, Literal("999")},
        { 80,  94, LiteralS("NAFM")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 380, Brancos()},
        {381, 385, Literal("V.1.5")},
        {386, 394, Literal("000000000")},
        {395, 400, Literal("000001")},
    }};
    // clang-format on
    return r;
}

// Takes the bank's name from the data instead of a literal, and puts the file number in the nine
// positions that are zero in the base header.
const Registro& cabecalhoCp() {
    static const Registro r = cabecalhoNa().com("cabeçalho credit partners", {
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 80,  94, S("NOME_BANCO", 15, kNome)},
        {381, 385, Literal("V.2.6")},
        {386, 394, Z("NUMERO_REMESSA")},
    });
    return r;
}

// Amounts at 180 and 206 go through rules because the allowance may be moved into the discount.
// The line number is the host's, which suits a generator that writes one record per row.
const Registro& detalheNa() {
    // clang-format off
    static const Registro r{"detalhe factoring na", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, N("TIPO_INSCRICAO_CLIENTE_NA")},
        {  4,  17, N("CPF_CNPJ_CLIENTE")},
        { 18,  21, Literal("0001")},
        { 22,  23, Literal("00")},
        { 24,  29, Z("CODIGO_EMPRESA_BANCO", 6)},
        { 30,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25)},
        { 63,  79, PorRegra(nossoNumeroNa)},
        { 80,  82, Brancos()},
        { 83,  83, PorRegra(emissorNa)},
        { 84,  86, Literal("001")},
        { 87,  94, Literal("00000000")},
        { 95, 108, Brancos()},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, N("VALOR")},
        {140, 147, Literal("00000000")},
        {148, 149, Brancos()},
        {150, 150, Brancos()},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 160, Literal("0000")},
        {161, 173, N("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, PorRegra(descontoNa, F::N)},
        {193, 205, Brancos()},
        {206, 218, PorRegra(abatimentoNa, F::N)},
        {219, 220, N("TIPO_INSCRICAO_CLIENTE_NA")},
        {221, 234, N("CPF_CNPJ_CLIENTE")},
        {235, 274, A("RAZAO_SOCIAL_CLIENTE", kNome)},
        {275, 314, A("ENDERECO_CLIENTE", kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 369, PorRegra(sacador, F::A, kNome)},
        {370, 371, PorRegra(tipoSacadorNa, F::N)},
        {372, 385, PorRegra(cpfSacadorNa, F::N)},
        {386, 393, Literal("00000000")},
        {394, 394, Brancos()},
        {395, 400, N("SEQUENCIAL_LINHA")},
    }};
    // clang-format on
    return r;
}

const Registro& detalheCp() {
    // Discount and allowance come straight from their columns here, without the transfer made in
    // the base table. The numbering changes too: records are counted as written, because a title
    // may add a note and a fine record that the host's line number does not foresee.
    static const Registro r = detalheNa().com("detalhe credit partners", {
        {  2,   3, PorRegra(tipoEmpresaCp)},
        {  4,  17, Z("INSCRICAO_EMPRESA", 14)},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  79, PorRegra(nossoNumeroCp)},
        { 83,  83, PorRegra(emissorCp)},
        { 87,  94, Z("IDENTIFICADOR_TITULO_BANCO", 8)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 120, S("NUMERO_TITULO", 10)},
        {127, 139, Z("VALOR")},
        {148, 149, Z("ESPECIE_BOLETO", 2)},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Literal("0000000000000")},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, PorRegra(tipoClienteCp)},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {352, 369, PorRegra(sacadorCp, F::S, kNome)},
        {370, 371, PorRegra(tipoSacadorCp)},
        {372, 385, PorRegra(cpfSacadorCp)},
        {395, 400, PorRegra(NumeroDoRegistro, F::Z)},
    });
    return r;
}

// Positions 2 to 11 repeat the title number found at 111 to 120 of the detail, which is the link
// between the invoice and its title.
const Registro& notaCp() {
    // clang-format off
    static const Registro r{"registro 4 credit partners", 400, {
        {  1,   1, Literal("4")},
        {  2,  11, S("NUMERO_TITULO", 10)},
        { 12,  20, S("NOTA_SAIDA", 9)},
        { 21,  23, S("SERIE", 3)},
        { 24,  73, Brancos()},
        { 74, 117, S("CHAVE_ACESSO_NFE", 44)},
        {118, 161, Brancos()},
        {162, 167, N("DATA_EMISSAO_NS")},
        {168, 207, S("NOME_EMPRESA", 40, kNome)},
        {208, 221, Z("INSCRICAO_EMPRESA")},
        {222, 229, Z("CEP_SACADOR")},
        {230, 242, Z("VALOR_TOTAL_NOTA_FORMATADO")},
        {243, 394, Brancos()},
        {395, 400, PorRegra(NumeroDoRegistro, F::Z)},
    }};
    // clang-format on
    return r;
}

// Tied to the detail by the title number, like the invoice record. The percentage has four
// positions and no decimal point.
const Registro& multaCp() {
    // clang-format off
    static const Registro r{"registro 3 credit partners", 400, {
        {  1,   1, Literal("3")},
        {  2,  11, S("NUMERO_TITULO", 10)},
        { 12,  15, N("PORCENTAGEM_MULTA_CHAR")},
        { 16, 394, Brancos()},
        {395, 400, PorRegra(NumeroDoRegistro, F::Z)},
    }};
    // clang-format on
    return r;
}

const Registro& trailerNa() {
    // Also closes the files of two layouts in the next section, so a change to this trailer
    // reaches them.
    static const Registro& r = trailerTotal("trailer factoring", Z("TOTAL_LINHAS"));
    return r;
}
const Registro& trailerCp() {
    // Ends with its own record number, not the host's total, because the optional records make the
    // file longer than header, rows and trailer.
    static const Registro& r =
        trailerTotal("trailer credit partners", PorRegra(NumeroDoRegistro, F::Z));
    return r;
}

const Gerador& geradorNa() {
    static const Gerador g = simples(u"Layout \"CNAB240\" não disponível para a Factoring NA."_s,
                                     u"Layout não disponível para a Factoring NA."_s, cabecalhoNa(),
                                     detalheNa(), trailerNa());
    return g;
}

const Gerador& geradorCp() {
    static const Gerador g = gerador(
        {1}, u"Layout \"CNAB240\" não disponível para a Factoring Credit Partners."_s,
        u"Layout não disponível para a Factoring Credit Partners."_s,
        [](Geracao& g) { g.escreve(cabecalhoCp()); },
        [](Geracao& g) {
            // A title gives one to three records, always in this order: detail, invoice, fine.
            // With both extras, the first title takes the numbers 2, 3 and 4 and the next one
            // starts at 5.
            g.escreve(detalheCp());
            if (!nulo(g, u"NOTA_SAIDA"_s)) g.escreve(notaCp());
            // The fine record depends on the percentage, not on the amount, since the percentage
            // is what it carries.
            if (g.numero(u"PORCENTAGEM_MULTA"_s) > 0) g.escreve(multaCp());
        },
        [](Geracao& g) { g.escreve(trailerCp()); });
    return g;
}

// ================================================================ 8-digit company code

QString texto(const QVariant& v) {
    // A null result, such as a query without a value, becomes empty text.
    return v.isNull() ? QString() : v.toString();
}

// The check digit is the host database's: the session's when one is open, else the same
// routine on a private in-memory database (a standalone run has no session).
QString digitoKobold(const QString& numero) {
    const QString rotina = u"KORVA_FIN.PKG_REMESSA.NUMERO_TITULO_KOBOLD"_s;
    if (auto* sessao = TGlobal_Library::instancia(); sessao && sessao->conectado()) {
        // The routine's name is translated by the session's dialect, so the same call works on
        // each database the session supports. The number is bound, not pasted into the statement.
        Consulta q(u"SELECT "_s + dialeto().rotina(rotina) + u"(:P_NUMERO) AS DIGITO"_s);
        return texto(q.bind(u"P_NUMERO"_s, numero).valorUnico());
    }
    // A fixed connection name lets later titles reuse the same private database instead of opening
    // one each. Qt ties a connection to the thread that created it, so this path must stay on one
    // thread.
    const QString nome = u"cobranca_digito_kobold"_s;
    QSqlDatabase db = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome)
                                                   : QSqlDatabase::addDatabase(u"QSQLITE"_s, nome);
    // SQLite functions belong to the connection they were registered on. They are therefore
    // registered right after opening and only then; a connection found open already has them.
    if (!db.isOpen()) {
        db.setDatabaseName(u":memory:"_s);
        if (!db.open()) throw ErroBanco(u"Não foi possível abrir o banco de rotinas."_s);
        const QVariant h = db.driver()->handle();
        // The driver hands out its native handle as a variant of unknown type. The type name is
        // checked before the cast below, because reading any other handle as a SQLite pointer
        // would be undefined behaviour.
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            throw ErroBanco(u"Conexão SQLite sem acesso ao banco de dados."_s);
        auto* estado = new EstadoSqlite;
        // A fresh identifier gives this private database a session of its own, as there is no host
        // session to take one from.
        estado->sessao = QUuid::createUuid().toString(QUuid::WithoutBraces);
        registraRotinasSqlite(*static_cast<sqlite3* const*>(h.constData()), estado);
    }
    // Same routine and same bound parameter as the session's query above, so the caller gets the
    // digit the same way on both paths.
    Consulta q(db, u"SELECT "_s + Dialeto::para(QString())->rotina(rotina) + u"(:P_NUMERO) AS DIGITO"_s);
    return texto(q.bind(u"P_NUMERO"_s, numero).valorUnico());
}

// The number and its check digit: a number whose digit does not fit is refused by the field,
// never cut (cut, the digit or the number's own last digit would go). "." is no number.
QString nossoNumeroKobold(Geracao& g) {
    const QString numero = g.texto(u"NOSSO_NUMERO"_s);
    // "0" is sent without asking for a digit, so neither the session nor the private database is
    // touched for a title with no number.
    if (numero == u"." || numero == u"0") return u"0"_s;
    // The digit is worked out over branch, account, portfolio and number, in this order. Branch
    // "1234", account "567", portfolio "112" and number "12345678" give "12340056711212345678";
    // the account is filled to five so that its place does not shift.
    const QString parametro = g.texto(u"PREFIXO_AGENCIA"_s) +
                              CompletaZeros(g.texto(u"CONTA_CORRENTE"_s), 5) +
                              g.texto(u"CODIGO_CARTEIRA"_s) + numero;
    // Only the plain number and the digit are sent; the prefix used for the calculation is not.
    // Eight digits and their check digit take nine of the ten positions at 63 to 72.
    return numero + digitoKobold(parametro);
}

// The host's six-digit line number in five positions: its last five, as the bank asks.
QString sequenciaDoHost(Geracao& g) {
    return g.digitos(u"SEQUENCIAL_LINHA"_s, 5, 5);
}

// Name and date sit one position further right than in the other headers of this section's
// neighbours: 48 to 77 and 96 to 101. The two headers below inherit that shift.
const Registro& cabecalhoKobold() {
    // clang-format off
    static const Registro r{"cabeçalho kobold", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  20, LiteralS("COBRANCA")},
        { 21,  32, Brancos()},
        { 33,  40, Z("CODIGO_EMPRESA_BANCO", 8)},
        { 41,  47, Brancos()},
        { 48,  77, S("NOME_EMPRESA", 30)},
        { 78,  95, Brancos()},
        { 96, 101, Z("DATA_REMESSA")},
        {102, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    // clang-format on
    return r;
}
const Registro& cabecalhoZfac() {
    static const Registro r =
        cabecalhoKobold().com("cabeçalho zfac", {{48, 77, S("NOME_EMPRESA", 30, kNome)}});
    return r;
}
const Registro& cabecalhoTrend() {
    // Same positions as the base; only the way each column is formatted changes, with the name in
    // capitals and without accents.
    static const Registro r = cabecalhoKobold().com("cabeçalho trendbank", {
        {33, 40, N("CODIGO_EMPRESA_BANCO")},
        {48, 77, A("NOME_EMPRESA", kNome)},
        {96, 101, N("DATA_REMESSA")},
    });
    return r;
}

// The client's block runs one position past the usual end, with the state at 394 to 395, which
// leaves five positions for the line number. Header and trailer still use six, from 395.
const Registro& detalheKobold() {
    // clang-format off
    static const Registro r{"detalhe kobold", 400, {
        {  1,   1, Literal("1")},
        {  2,  22, Brancos()},
        { 23,  30, Z("CODIGO_EMPRESA_BANCO", 8)},
        { 31,  62, S("SEU_NUMERO", 32)},
        { 63,  72, Numero(PorRegra(nossoNumeroKobold))},
        { 73,  76, Literal("0000")},
        { 77, 108, Brancos()},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, N("VALOR_ABERTO")},
        {140, 148, Brancos()},
        {149, 149, Z("ESPECIE_BOLETO", 1)},
        {150, 150, Literal("F")},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 169, Zeros()},
        {170, 175, Z("DATA_DESCONTO")},
        {176, 185, Z("NOTA_FISCAL", 10)},
        {186, 249, Brancos()},
        {250, 262, Zeros()},
        {263, 264, Brancos()},
        {265, 278, Z("CPF_CNPJ_CLIENTE")},
        {279, 318, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {319, 355, S("ENDERECO_CLIENTE", 37, kNome)},
        {356, 370, S("BAIRRO_CLIENTE", 15, kNome)},
        {371, 378, Z("CEP_CLIENTE")},
        {379, 393, S("CIDADE_CLIENTE", 15, kNome)},
        {394, 395, S("UF_CLIENTE", 2, kNome)},
        {396, 400, PorRegra(sequenciaDoHost, F::Z)},
    }};
    // clang-format on
    return r;
}

const Registro& detalheZfac() {
    // The bank number is fixed at zero, so this layout never calls the check digit routine and
    // needs no database for it. Discount and allowance carry real amounts where the base sends
    // zeros, and a phone takes the place of the invoice number.
    static const Registro r = detalheKobold().com("detalhe zfac", {
        { 31,  62, S("SEU_NUMERO", 32, EmMaiusculas)},
        { 63,  72, Literal("0000000000")},
        { 73, 108, Brancos()},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {127, 139, Z("VALOR")},
        {149, 149, Literal("D")},
        {157, 169, Z("VALOR_DESCONTO")},
        // A phone shorter than ten is zero-filled: the field keeps its width.
        {176, 185, Ultimos(10, Z("FONE_CLIENTE"))},
        {250, 262, Z("VALOR_ABATIMENTO")},
    });
    return r;
}

const Registro& detalheTrend() {
    // The base's fields from 63 to 108 are cut anew: eight zeros, twelve positions of number and
    // 26 blanks. They have to be edited as a group to leave no gap or overlap. The line number is
    // the generator's own here, not the host's.
    static const Registro r = detalheKobold().com("detalhe trendbank", {
        {  2,  22, Zeros()},
        { 23,  30, N("CODIGO_EMPRESA_BANCO")},
        { 31,  62, A("SEU_NUMERO", EmMaiusculas)},
        { 63,  70, Zeros()},
        { 71,  82, PorRegra(nossoNumero)},
        { 83, 108, Brancos()},
        {109, 110, N("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, A("NUMERO_TITULO", EmMaiusculas)},
        {121, 126, N("DATA_VENCIMENTO")},
        {127, 139, N("VALOR")},
        {149, 149, Literal("D")},
        {151, 156, N("DATA_EMISSAO")},
        {157, 169, N("VALOR_DESCONTO")},
        {170, 175, N("DATA_DESCONTO")},
        {176, 185, A("FONE_CLIENTE")},
        {250, 262, N("VALOR_ABATIMENTO")},
        {265, 278, N("CPF_CNPJ_CLIENTE")},
        {279, 318, A("RAZAO_SOCIAL_CLIENTE", kNome)},
        {319, 355, A("ENDERECO_CLIENTE", kNome)},
        {356, 370, A("BAIRRO_CLIENTE", kNome)},
        {371, 378, N("CEP_CLIENTE")},
        {379, 393, A("CIDADE_CLIENTE", kNome)},
        {394, 395, A("UF_CLIENTE", kNome)},
        {396, 400, NumeroProprio()},
    });
    return r;
}

const Registro& trailerTrend() {
    // Holds the same total column as trailerLinhas, but keeps a record of its own so that this
    // layout's name appears on it.
    static const Registro& r = trailerTotal("trailer trendbank", N("TOTAL_LINHAS"));
    return r;
}

const Gerador& geradorKobold() {
    // Borrows the trailer of the earlier factoring layout, because both take the total from the
    // host.
    static const Gerador g =
        simples(u"Layout \"CNAB240\" não disponível para a Factoring Kobold."_s,
                u"Layout não disponível para a Factoring Kobold."_s, cabecalhoKobold(),
                detalheKobold(), trailerNa());
    return g;
}
const Gerador& geradorZfac() {
    static const Gerador g = simples(u"Layout \"CNAB240\" não disponível para a Factoring ZFAC."_s,
                                     u"Layout não disponível para a Factoring ZFAC."_s,
                                     cabecalhoZfac(), detalheZfac(), trailerNa());
    return g;
}
const Gerador& geradorTrend() {
    // Details count their own lines while the trailer states the host's total. The two agree as
    // long as the host counts header, one line per row and trailer.
    static const Gerador g =
        simples(u"Layout \"CNAB240\" não disponível para o Banco TrendBank."_s,
                u"Layout não disponível para o Banco TrendBank."_s, cabecalhoTrend(),
                detalheTrend(), trailerTrend());
    return g;
}

// Runs during static initialisation, in the order written here. The tables come from functions
// with local statics, so each exists by the time its registration asks for it.
const RegistraLayout kBic("bic", 320, "BIC", geradorBic(),
                          {&cabecalhoBic(), &detalheBic(), &detalheBic2(), &TrailerNumerado()});
// Lists both detail lengths and the type 7 record, as a single file may need any of them, and
// names the extra query that feeds that record.
const RegistraLayout kBocom("bocombbm", 107, "Bocom BBM", geradorBocom(),
                            {&cabecalhoBocom(), &detalheBocom(), &detalheBocom444(),
                             &Registro7Bradesco(), &TrailerNumerado()},
                            {"Q_BradescoRegistro7"});
const RegistraLayout kIntercap("intercap", 630, "INTERCAP", geradorIntercap(),
                               {&cabecalhoIntercap(), &detalheIntercap(), &trailerLinhas()});
const RegistraLayout kIndusval("indusval", 653, "Indusval", geradorIndusval(),
                               {&cabecalhoIndusval(), &detalheIndusval(), &trailerLinhas()});
// This bank number is shared with two other registrations below, so the number alone does not pick
// a layout; the first argument does.
const RegistraLayout kNa("factoring_na", 237, "Factoring NA", geradorNa(),
                         {&cabecalhoNa(), &detalheNa(), &trailerNa()});
const RegistraLayout kCp("creditpartners", 237, "Credit Partners", geradorCp(),
                         {&cabecalhoCp(), &detalheCp(), &notaCp(), &multaCp(), &trailerCp()});
const RegistraLayout kKobold("kobold", 341, "Factoring Kobold", geradorKobold(),
                             {&cabecalhoKobold(), &detalheKobold(), &trailerNa()});
const RegistraLayout kZfac("zfac", 0, "Factoring ZFAC", geradorZfac(),
                           {&cabecalhoZfac(), &detalheZfac(), &trailerNa()});
const RegistraLayout kTrend("trend_bank", 237, "TrendBank", geradorTrend(),
                            {&cabecalhoTrend(), &detalheTrend(), &trailerTrend()});

}  // namespace

}  // namespace cobranca

COBRANCA_GERADOR(bic, geradorBic)
COBRANCA_GERADOR(bocombbm, geradorBocom)
COBRANCA_GERADOR(intercap, geradorIntercap)
COBRANCA_GERADOR(indusval, geradorIndusval)
COBRANCA_GERADOR(factoring_na, geradorNa)
COBRANCA_GERADOR(creditpartners, geradorCp)
COBRANCA_GERADOR(kobold, geradorKobold)
COBRANCA_GERADOR(zfac, geradorZfac)
COBRANCA_GERADOR(trend_bank, geradorTrend)
