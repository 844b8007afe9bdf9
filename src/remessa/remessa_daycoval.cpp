/*
 * Produces four variants of a 400-position collection file for bank 707, which differ only in
 * their detail record. The detail tables form a chain: v1 and 10/2018 copy the base table and
 * replace some positions, and v2 does the same to 10/2018, so a change to a table reaches those
 * derived from it. One function turns a detail table into a generator, sharing header, trailer and
 * the optional invoice record. Rule functions fill the positions that depend on more than one
 * column, and records are numbered as they are written.
 */
#include "remessa/remessa_daycoval.h"

#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// Codes compared as numbers: the host sends "01" as readily as "1".
qint64 codigo(Geracao& g, const QString& coluna) {
    return static_cast<qint64>(TextoParaNumero(g.texto(coluna), 0));
}

bool carteiraCorrespondente(Geracao& g) {
    // Compared as trimmed text, not through codigo: " 4 " matches, "04" does not.
    return g.texto(u"CARTEIRA_REMESSA"_s).trimmed() == u"4";
}

QString nossoNumero13(Geracao& g) {
    // Titles of bank 237 keep their number in a column of its own. The choice is made here so that
    // the base layout and the 10/2018 block both follow it.
    const QString coluna =
        codigo(g, u"CODIGO_BANCO"_s) == 237 ? u"NOSSO_NUMERO_BRADESCO"_s : u"NOSSO_NUMERO"_s;
    return CompletaZeros(Maiusculas(g.texto(coluna).left(13)), 13);
}

QString usoBanco(Geracao& g) {
    return CompletaEspacos(Maiusculas(g.texto(u"USO_BANCO_COBRANCA"_s).left(24)), 24);
}

QString nossoNumeroCarteira(Geracao& g) {
    // Tests the same portfolio as usoBancoCarteira, so the number and the bank's use field are
    // either both sent or both blank.
    return carteiraCorrespondente(g) ? nossoNumero13(g) : Espacos(13);
}

QString usoBancoCarteira(Geracao& g) {
    return carteiraCorrespondente(g) ? usoBanco(g) : Espacos(24);
}

QString sacadorAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s).left(30)
                                                         : QString();
}

QString sequencia(Geracao& g) {
    // The count does not yet include the record being built, so one is added: after the header
    // alone the detail gets "000002", and an invoice record behind it "000003".
    return CompletaZeros(QString::number(g.registrosGravados() + 1), 6);
}

double desconto(Geracao& g) {
    return g.numero(u"VALOR_DESCONTO"_s);
}

double abatimento(Geracao& g) {
    return g.numero(u"VALOR_ABATIMENTO"_s);
}

QString descontoMaisAbatimento(Geracao& g) {
    // Used where the layout has one amount for both: a discount of 10.00 and an allowance of 5.00
    // go out as 15.00.
    return TextoDecimal(desconto(g) + abatimento(g));
}

bool doDaycoval(Geracao& g) {
    return codigo(g, u"CODIGO_BANCO"_s) == 707;
}

QString nossoNumero8(Geracao& g) {
    // A title of bank 707 has its own number here; one held by another bank shows the number kept
    // in the correspondent's column.
    const QString coluna = doDaycoval(g) ? u"NOSSO_NUMERO"_s : u"NOSSO_NUMERO_BCOCORRESPONDENTE"_s;
    return CompletaZeros(Maiusculas(g.texto(coluna).left(8)), 8);
}

// A correspondent's title is registered with its number there and the bank's own use field.
QString correspondente(Geracao& g) {
    // The block is filled only for another bank's title under instruction 1. Any other instruction
    // gets 37 blanks, the full width of positions 71 to 107.
    if (doDaycoval(g) || codigo(g, u"CODIGO_INSTRUCAO_COBRANCA"_s) != 1) return Espacos(37);
    // 13 + 24 = 37 characters, so both parts must keep their fixed width or the field no longer
    // fits.
    return nossoNumero13(g) + usoBanco(g);
}

QString abatimentoInstrucao(Geracao& g) {
    // The allowance is sent only under instruction 4; otherwise the rule gives empty text to the
    // numeric field.
    return codigo(g, u"CODIGO_INSTRUCAO_COBRANCA"_s) == 4 ? g.texto(u"VALOR_ABATIMENTO"_s)
                                                          : QString();
}

QString dataDescontoV2(Geracao& g) {
    // An amount needs a date. With no discount, an allowance of 5.00 and the date "000000", the
    // due date is sent instead. Only the exact text "000000" counts as no date here; a blank is
    // passed on unchanged.
    const bool vence = desconto(g) + abatimento(g) > 0 && g.texto(u"DATA_DESCONTO"_s) == u"000000";
    return g.texto(vence ? u"DATA_VENCIMENTO"_s : u"DATA_DESCONTO"_s);
}

bool temNota(Geracao& g) {
    return !g.texto(u"NOTA_SAIDA"_s).trimmed().isEmpty();
}

// clang-format off
const Registro& cabecalhoDaycoval() {
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  46, S("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, LiteralA("707DAYCOVAL SA")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheDaycoval() {
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_SACADOR")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  37, S("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, Literal("00000000")},
        { 71,  83, PorRegra(nossoNumeroCarteira)},
        { 84, 107, PorRegra(usoBancoCarteira)},
        {108, 108, Z("CARTEIRA_REMESSA", 1, EmMaiusculas)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("707")},
        {143, 147, Literal("00000")},
        {148, 149, Literal("01")},
        {150, 150, S("ACEITE_COBRANCA", 1, EmMaiusculas)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 160, Literal("0000")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Zeros()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 264, S("RAZAO_SOCIAL_CLIENTE", 30, kNome)},
        {265, 274, Brancos()},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, S("BAIRRO_CLIENTE", 12, kNome)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 381, PorRegra(sacadorAvalista, F::S, kNome)},
        {382, 391, Brancos()},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Ultimos(1, Z("MOEDA"))},
        {395, 400, PorRegra(sequencia)},
    }};
    return r;
}

const Registro& notaFiscalDaycoval() {
    static const Registro r{"nota fiscal", 400, {
        {  1,   1, Literal("4")},
        {  2,  16, S("NOTA_SAIDA", 15)},
        { 17,  29, Z("VALOR_TOTAL_NOTA_FORMATADO")},
        { 30,  37, S("DATA_EMISSAO_NOTA", 8)},
        { 38,  81, S("CHAVE_ACESSO_NFE")},
        { 82, 394, Brancos()},
        {395, 400, PorRegra(sequencia)},
    }};
    return r;
}

const Registro& trailerDaycoval() {
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, PorRegra(sequencia)},
    }};
    return r;
}

const Registro& detalheDaycovalV1() {
    // The allowance is already added into the discount at 180 to 192, so its own field is zeroed
    // to keep it from being sent twice. Daily interest is not sent in this variant.
    static const Registro r = detalheDaycoval().com("detalhe v1", {
        {161, 173, Zeros()},
        {180, 192, Numero(PorRegra(descontoMaisAbatimento))},
        {206, 218, Zeros()},
    });
    return r;
}

const Registro& detalheDaycoval102018() {
    // Positions 71 to 107 become one field where the base has two, because number and use field
    // now depend on a single condition, in correspondente.
    static const Registro r = detalheDaycoval().com("detalhe 10/2018", {
        {  2,   3, Z("TIPO_INSCRICAO_SACADOR2")},
        {  4,  17, Z("INSCRICAO_EMPRESA_SACADOR")},
        { 63,  70, PorRegra(nossoNumero8)},
        { 71, 107, PorRegra(correspondente)},
        {161, 173, Zeros()},
        {206, 218, Numero(PorRegra(abatimentoInstrucao))},
        {352, 381, S("SACADOR_AVALISTA_PREENCHIDO", 30, kNome)},
    });
    return r;
}

const Registro& detalheDaycovalV2() {
    // Copies the 10/2018 table, not the base, so the correspondent block and the sender's fields
    // of that variant hold here too.
    static const Registro r = detalheDaycoval102018().com("detalhe v2", {
        {174, 179, Numero(PorRegra(dataDescontoV2))},
        {180, 192, Numero(PorRegra(descontoMaisAbatimento))},
    });
    return r;
}
// clang-format on

Gerador geradorDaycoval(const Registro& detalhe) {
    Gerador g;
    g.seletoresAceitos = {1};
    g.erroCnab240 = "Layout \"CNAB240\" não disponível para o Banco Daycoval.";
    g.erroOutros = "Layout não disponível para o Banco Daycoval.";
    g.cabecalho = [](Geracao& x) { x.escreve(cabecalhoDaycoval()); };
    // The table is captured by reference and read for each row, long after this function has
    // returned. Callers must pass a record that lives as long as the generator, as the
    // function-local statics below do.
    g.detalhe = [&detalhe](Geracao& x) {
        x.escreve(detalhe);
        // The invoice record follows its own detail and depends on NOTA_SAIDA alone, so a file can
        // mix titles with and without one.
        if (temNota(x)) x.escreve(notaFiscalDaycoval());
    };
    g.trailer = [](Geracao& x) { x.escreve(trailerDaycoval()); };
    return g;
}

const Gerador& geradorDaycoval() {
    // Calls the overload that takes a detail table; the one without arguments only keeps the
    // finished generator.
    static const Gerador g = geradorDaycoval(detalheDaycoval());
    return g;
}
const Gerador& geradorDaycovalV1() {
    static const Gerador g = geradorDaycoval(detalheDaycovalV1());
    return g;
}
const Gerador& geradorDaycoval102018() {
    static const Gerador g = geradorDaycoval(detalheDaycoval102018());
    return g;
}
const Gerador& geradorDaycovalV2() {
    static const Gerador g = geradorDaycoval(detalheDaycovalV2());
    return g;
}

// The record list should name the tables the generator can write, the optional invoice included; a
// new record type has to be added in both places. The four registrations share the bank number and
// are told apart by the first name.
const RegistraLayout kDaycoval("daycoval", 707, "Daycoval", geradorDaycoval(),
                               {&cabecalhoDaycoval(), &detalheDaycoval(), &notaFiscalDaycoval(),
                                &trailerDaycoval()});
const RegistraLayout kDaycovalV1("daycovalv1", 707, "Daycoval", geradorDaycovalV1(),
                                 {&cabecalhoDaycoval(), &detalheDaycovalV1(), &notaFiscalDaycoval(),
                                  &trailerDaycoval()});
const RegistraLayout kDaycoval102018("daycoval_102018", 707, "Daycoval", geradorDaycoval102018(),
                                     {&cabecalhoDaycoval(), &detalheDaycoval102018(),
                                      &notaFiscalDaycoval(), &trailerDaycoval()});
const RegistraLayout kDaycovalV2("daycovalv2", 707, "Daycoval", geradorDaycovalV2(),
                                 {&cabecalhoDaycoval(), &detalheDaycovalV2(), &notaFiscalDaycoval(),
                                  &trailerDaycoval()});

}  // namespace

}  // namespace cobranca

COBRANCA_GERADOR(daycoval, geradorDaycoval)
COBRANCA_GERADOR(daycovalv1, geradorDaycovalV1)
COBRANCA_GERADOR(daycoval_102018, geradorDaycoval102018)
COBRANCA_GERADOR(daycovalv2, geradorDaycovalV2)
