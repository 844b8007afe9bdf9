/*
 * Holds five older remittance layouts of 400 positions as tables of fields, with small rule
 * functions for values that a column cannot supply as it stands. Four generators come from
 * gerador400, which binds a header, a detail and a trailer to qryRemessaCNAB400; geradorReal has
 * its own dataset and writes two records for each title. The rules read the current row through
 * Geracao, and two of them turn to extra datasets for the company name and the bank code. One
 * value is kept in Geracao from the header onwards, so the header has to be written first. The
 * registration objects at the end publish each generator with its records.
 */
#include "remessa/remessa_legados.h"

#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

// Besides Pagador, it is used directly for the guarantor in detalheHsbc, the company name in two
// headers and the payer fields of detalheRural.
constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// Payer fields of the three BPI layouts: first n, upper case, space-filled, plain.
Montagem Pagador(const QString& coluna, int n) {
    return S(coluna, n, kNome);
}

QString aceiteSN(Geracao& g) {
    // Compares the whole text, so "s" or an empty value gives "N". The two other acceptance rules
    // below differ on purpose of their layouts: one accepts a lower-case letter, the other answers
    // "B".
    return g.texto(u"ACEITE_COBRANCA"_s) == u"S" ? u"A"_s : u"N"_s;
}

QString sacadorAvalista(Geracao& g, int n) {
    // The caller gives the width of its field as n, since PorRegra takes a function of Geracao
    // alone and a wrapper such as sacadorHsbc has to supply it.
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s).left(n)
                                                         : QString();
}

// Unibanco ------------------------------------------------------------------------------

QString observacaoUnibanco(Geracao& g) {
    // The note goes out only when the print flag is 1; otherwise positions 74 to 103 stay blank.
    // The cut at 30 is the width of that range.
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1 ? g.texto(u"OBSERVACAO"_s).left(30) : QString();
}

QString aceiteUnibanco(Geracao& g) {
    // Only the first letter counts, in either case: "sim" gives "A" here, where aceiteSN would
    // give "N". An empty column gives "N".
    return Maiusculas(g.texto(u"ACEITE_COBRANCA"_s).left(1)) == u"S" ? u"A"_s : u"N"_s;
}

// Citibank ------------------------------------------------------------------------------

// Built once per file, from the first row (the header's), and kept for every detail.
QString beneficiarioCitibank(Geracao& g) {
    // An empty text means that the code has not been built yet. The key must be the same here and
    // in the guarda() call below, or the code would be rebuilt from each row.
    QString codigo = g.guardado(u"beneficiarioCitibank"_s);
    if (codigo.isEmpty()) {
        // The company code takes 17 positions and the wallet 3, which make the 20 reserved at 27
        // to 46 of the header and 18 to 37 of the detail. Since the result is kept, the first
        // row's wallet stands for the whole file.
        codigo = FormataCampo(
            FormataCampo(g.texto(u"IDENTIFICACAO_EMPRESA_COBRANCA"_s), u'N', true, 17) +
                FormataCampo(g.texto(u"CARTEIRA_IMPRESSAO"_s), u'N', true, 3),
            u'N', true, 20);
        g.guarda(u"beneficiarioCitibank"_s, codigo);
    }
    return codigo;
}

QString especieCitibank(Geracao& g) {
    // Matches "DM" exactly; any other kind, an empty one included, is written as "00".
    return g.texto(u"ESPECIE_BOLETO"_s) == u"DM" ? u"02"_s : u"00"_s;
}

// One position: the collection kind is a number.
QString tipoCobrancaCitibank(Geracao& g) {
    // The value has to lie between 0 and 9: 12 would give two characters for the single position
    // 108.
    return QString::number(g.inteiro(u"TIPO_COBRANCA"_s));
}

QString emissaoCitibank(Geracao& g) {
    // Fills positions 148 to 149, which detalheHsbc uses for the title kind instead, so the field
    // cannot be carried from one table to the other.
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1 ? u"07"_s : u"01"_s;
}

// HSBC ----------------------------------------------------------------------------------

QString contaHsbc(Geracao& g) {
    // Four digits of agency, five of account and two of check digit make 11 positions: 1234, 56789
    // and 78 give 12345678978. Header and detail both use this rule, so their accounts cannot
    // differ within a row.
    return g.digitos(u"PREFIXO_AGENCIA"_s, 4) + g.digitos(u"CONTA_CORRENTE"_s, 5) +
           CompletaZeros(g.texto(u"DIGITO_CONTA_CORRENTE"_s).left(2), 2);
}

QString tipoInscricaoHsbc(Geracao& g) {
    // Types 1 and 2 are written as two digits; any other number, zero included, becomes "99"
    // instead of passing through.
    const qint64 tipo = g.inteiro(u"TIPO_INSCRICAO_CLIENTE"_s);
    return tipo == 1 || tipo == 2 ? g.digitos(u"TIPO_INSCRICAO_CLIENTE"_s, 2) : u"99"_s;
}

QString sacadorHsbc(Geracao& g) {
    // The width 39 matches positions 352 to 390 of detalheHsbc; change the two together.
    return sacadorAvalista(g, 39);
}

QString protestoHsbc(Geracao& g) {
    // Zero days leaves the two positions blank rather than "00", unlike the other details here,
    // which write the number of days straight from the column.
    return g.inteiro(u"DIAS_PROTESTO"_s) != 0 ? g.digitos(u"DIAS_PROTESTO"_s, 2) : Espacos(2);
}

// Real ----------------------------------------------------------------------------------

QString cnpjEmpresa(Geracao& g, int de, int n) {
    // de counts from 1 and mid() from 0, hence the minus one. The cut goes by position, so the
    // column needs its 14 digits without punctuation: 12345678000195 splits into 12345678, 0001
    // and 95. A part past the end of a short value is empty and is filled with zeros.
    return CompletaZeros(g.texto(u"CNPJ_EMPRESA"_s).mid(de - 1, n), n);
}
QString cnpjRaiz(Geracao& g) {
    return cnpjEmpresa(g, 1, 8);
}
QString cnpjFilial(Geracao& g) {
    return cnpjEmpresa(g, 9, 4);
}
QString cnpjDigito(Geracao& g) {
    return cnpjEmpresa(g, 13, 2);
}

// The dataset's break ends the detail and gives the message record its type: the record
// writer puts CR LF after each record, so only the type is kept here.
QString tipoMensagemReal(Geracao& g) {
    // Control characters go first, then outer spaces, and the last character left is the type: a
    // line break followed by 7 gives "7". When nothing but the break remains the type is "8", so
    // position 1 is never empty.
    const QString tipo = SemControles(g.texto(u"QUEBRA"_s)).trimmed().right(1);
    return tipo.isEmpty() ? u"8"_s : tipo;
}

// Rural ---------------------------------------------------------------------------------

QString razaoSocialRural(Geracao& g) {
    // The name comes from Q_Parametros and not from the main dataset, which has to be remembered
    // when the query changes; kRural names it among its extra datasets. The cut at 30 is the width
    // of positions 47 to 76.
    return LeitorConjunto(g.pedido().Q_Parametros, u"Q_Parametros"_s)
        .texto(u"RAZAO_SOCIAL"_s)
        .left(30);
}

QString bancoRural(Geracao& g) {
    // Used for 77 to 79 of the header and again at the start of bancoAgenciaRural, so both places
    // show the code stored in Q_Banco rather than a literal.
    return CompletaZeros(LeitorConjunto(g.pedido().Q_Banco, u"Q_Banco"_s).texto(u"CODIGO_BANCO"_s),
                         3);
}

QString bancoAgenciaRural(Geracao& g) {
    // Three digits of bank and four of agency fill the seven positions 140 to 146: 453 and 1234
    // give 4531234.
    return bancoRural(g) + g.digitos(u"PREFIXO_AGENCIA"_s, 4);
}

// Up to eight characters the number is taken from its start, a longer one from its end.
QString nossoNumeroRural(Geracao& g) {
    // Spaces are removed before measuring, or a padded number would count as a long one. With
    // 1234567890 the last eight, 34567890, are kept. Neither branch returns more than eight
    // characters, so the filling below never has to cut.
    const QString n = g.texto(u"NOSSO_NUMERO"_s).trimmed();
    return CompletaZeros(Maiusculas(n.size() < 9 ? n.left(8) : n.right(8)), 8);
}

// A wallet of digits is its number in one position ("09" is 9); a letter code is kept.
QString carteiraRural(Geracao& g) {
    const QString carteira = g.texto(u"CARTEIRA_IMPRESSAO"_s).trimmed();
    // Starts false for an empty wallet, which would otherwise pass the loop as a number; it ends
    // up as one blank instead. The loop accepts 0 to 9 only, not the digits of other scripts.
    bool numero = !carteira.isEmpty();
    for (QChar c : carteira) numero = numero && c >= u'0' && c <= u'9';
    if (numero) return g.digitos(u"CARTEIRA_IMPRESSAO"_s, 1);
    // Cutting a letter code to one position could turn it into a different wallet, so "AB" is
    // refused with its column name, while "A" is written as it is.
    if (carteira.size() > 1)
        g.recusaColuna(u"CARTEIRA_IMPRESSAO"_s, u"não cabe"_s, u"uma posição"_s);
    return CompletaEspacos(carteira, 1);
}

QString emissaoRural(Geracao& g) {
    // Reads the same flag as emissaoCitibank for the same positions, but with other codes: a flag
    // of 1 gives "01" here and "07" there. The two rules cannot be merged.
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 1 ? u"01"_s : u"21"_s;
}

QString aceiteRural(Geracao& g) {
    // The negative answer is "B" in this layout, not the "N" of the other acceptance rules.
    return g.texto(u"ACEITE_COBRANCA"_s) == u"S" ? u"A"_s : u"B"_s;
}

// clang-format off
const Registro& cabecalhoUnibanco() {
    // Ranges count from 1, include both ends and leave no gap up to 400, as in the other tables
    // below. The filler at 38 to 46 and 109 to 394 is zeros, where the other headers use blanks.
    // The check digit is taken as text, unlike the agency and the account.
    static const Registro r{"cabeçalho Unibanco", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  19, Literal("COBRANCA")},
        { 20,  26, Brancos()},
        { 27,  30, Z("PREFIXO_AGENCIA", 4)},
        { 31,  36, Z("CONTA_CORRENTE", 6)},
        { 37,  37, S("DIGITO_CONTA_CORRENTE", 1)},
        { 38,  46, Zeros()},
        { 47,  76, S("NOME_EMPRESA", 30)},
        { 77,  87, Literal("409UNIBANCO")},
        { 88,  94, Brancos()},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 105, Literal("01600")},
        {106, 108, Literal("BPI")},
        {109, 394, Zeros()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheUnibanco() {
    // Agency, account and digit at 18 to 28 repeat positions 27 to 37 of the header. The payer's
    // name and street are cut at 30 and followed by ten blanks, so widening one means shrinking
    // the filler after it. Positions 157 to 160 are fixed and do not follow the row's instruction
    // columns.
    static const Registro r{"detalhe Unibanco", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA", 14)},
        { 18,  21, Z("PREFIXO_AGENCIA", 4)},
        { 22,  27, Z("CONTA_CORRENTE", 6)},
        { 28,  28, S("DIGITO_CONTA_CORRENTE", 1)},
        { 29,  29, Literal("0")},
        { 30,  37, Zeros()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  73, Z("NOSSO_NUMERO", 11, EmMaiusculas)},
        { 74, 103, PorRegra(observacaoUnibanco, F::S)},
        {104, 107, Literal("R$14")},
        {108, 108, Z("CARTEIRA_IMPRESSAO", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("409")},
        {143, 143, Literal("0")},
        {144, 147, Literal("0000")},
        {148, 149, Literal("01")},
        {150, 150, PorRegra(aceiteUnibanco)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 160, Literal("0505")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Brancos()},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 264, Pagador("RAZAO_SOCIAL_CLIENTE", 30)},
        {265, 274, Brancos()},
        {275, 304, Pagador("ENDERECO_CLIENTE", 30)},
        {305, 314, Brancos()},
        {315, 326, Pagador("BAIRRO_CLIENTE", 12)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, Pagador("CIDADE_CLIENTE", 15)},
        {350, 351, Pagador("UF_CLIENTE", 2)},
        {352, 381, Brancos()},
        {382, 391, Zeros()},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Literal("0")},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& trailerUnibanco() {
    // The zero filler is what keeps this layout from sharing trailerSimples, which fills with
    // blanks.
    static const Registro r{"trailer Unibanco", 400, {
        {  1,   1, Literal("9")},
        {  2, 391, Zeros()},
        {392, 394, Literal("000")},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    return r;
}

const Registro& cabecalhoCitibank() {
    // The first call to beneficiarioCitibank in a file happens here, and the details then reuse
    // the kept code.
    static const Registro r{"cabeçalho Citibank", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  46, PorRegra(beneficiarioCitibank)},
        { 47,  76, S("NOME_EMPRESA", 30)},
        { 77,  94, LiteralA("745CITIBANK")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 105, Literal("01600")},
        {106, 108, Literal("BPI")},
        {109, 114, Brancos()},
        {115, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheCitibank() {
    // The protest days stand at 159 to 160, where detalheHsbc has the second instruction, and 352
    // to 393 stay blank. Acceptance is the column's own first letter in upper case, so "s" goes
    // out as "S" and is not turned into "A" or "N".
    static const Registro r{"detalhe Citibank", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA", 14)},
        { 18,  37, PorRegra(beneficiarioCitibank)},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  64, PorRegra(especieCitibank)},
        { 65,  76, Z("NOSSO_NUMERO", 12, EmMaiusculas)},
        { 77,  82, Brancos()},
        { 83,  88, Literal("000000")},
        { 89, 101, Literal("0000000000000")},
        {102, 107, Brancos()},
        {108, 108, Numero(PorRegra(tipoCobrancaCitibank))},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("745")},
        {143, 147, Literal("00000")},
        {148, 149, PorRegra(emissaoCitibank)},
        {150, 150, S("ACEITE_COBRANCA", 1, EmMaiusculas)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, N("INSTRUCAO_1")},
        {159, 160, Z("DIAS_PROTESTO")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Literal("0000000000000")},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE")},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, Pagador("RAZAO_SOCIAL_CLIENTE", 40)},
        {275, 314, Pagador("ENDERECO_CLIENTE", 40)},
        {315, 326, Pagador("BAIRRO_CLIENTE", 12)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, Pagador("CIDADE_CLIENTE", 15)},
        {350, 351, Pagador("UF_CLIENTE", 2)},
        {352, 393, Brancos()},
        {394, 394, Z("MOEDA", 1)},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& trailerSimples() {
    // Shared by three generators, geradorCitibank, geradorHsbc and geradorRural; a field that only
    // one of them needs calls for a separate record.
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    return r;
}

const Registro& cabecalhoHsbc() {
    // The agency appears twice, alone at 28 to 31 and again as the first four digits of the
    // account block at 34 to 44, so both must come from the same column.
    static const Registro r{"cabeçalho HSBC", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  27, Literal("0")},
        { 28,  31, Z("PREFIXO_AGENCIA", 4)},
        { 32,  33, Literal("55")},
        { 34,  44, PorRegra(contaHsbc)},
        { 45,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30)},
        { 77,  79, Literal("399")},
        { 80,  94, LiteralA("HSBC")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 105, Literal("01600")},
        {106, 108, Literal("BPI")},
        {109, 110, Brancos()},
        {111, 117, Literal("LANCV08")},
        {118, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheHsbc() {
    // The street is cut at 38, not 40, because 313 to 314 have to stay blank. The agency and
    // account block is the header's, moved nine positions to the left.
    static const Registro r{"detalhe HSBC", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA", 14)},
        { 18,  18, Literal("0")},
        { 19,  22, Z("PREFIXO_AGENCIA", 4)},
        { 23,  24, Literal("55")},
        { 25,  35, PorRegra(contaHsbc)},
        { 36,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  73, Z("NOSSO_NUMERO", 11, EmMaiusculas)},
        { 74, 107, Zeros()},
        {108, 108, Z("CARTEIRA_IMPRESSAO", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("399")},
        {143, 147, Literal("00000")},
        {148, 149, Z("ESPECIE_BOLETO", 2)},
        {150, 150, PorRegra(aceiteSN)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1")},
        {159, 160, Z("INSTRUCAO_2")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Literal("0000000000000")},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, PorRegra(tipoInscricaoHsbc)},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, Pagador("RAZAO_SOCIAL_CLIENTE", 40)},
        {275, 312, Pagador("ENDERECO_CLIENTE", 38)},
        {313, 314, Brancos()},
        {315, 326, Pagador("BAIRRO_CLIENTE", 12)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, Pagador("CIDADE_CLIENTE", 15)},
        {350, 351, Pagador("UF_CLIENTE", 2)},
        {352, 390, PorRegra(sacadorHsbc, F::S, kNome)},
        {391, 391, Brancos()},
        {392, 393, PorRegra(protestoHsbc)},
        {394, 394, Z("MOEDA", 1)},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& cabecalhoReal() {
    // The single text at 2 to 26 covers what other headers split into four fields: "1" at 2,
    // REMESSA at 3 to 9, "01" at 10 to 11 and COBRANCA from 12 on. The columns AGENCIA and CONTA
    // belong to Q_ArquivoReal.
    static const Registro r{"cabeçalho Real", 400, {
        {  1,   1, Literal("0")},
        {  2,  26, LiteralA("1REMESSA01COBRANCA")},
        { 27,  27, Literal("0")},
        { 28,  31, Numero(Z("AGENCIA", 4))},
        { 32,  32, Literal("0")},
        { 33,  39, Numero(S("CONTA", 7))},
        { 40,  46, Brancos()},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  79, Literal("356")},
        { 80,  94, LiteralA("BANCO REAL")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 108, Literal("01600BPI")},
        {109, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheReal() {
    // The three registration-number rules fill 4 to 17 side by side. The daily interest has twelve
    // digits at 162 after a literal zero at 161, so together they take the thirteen positions that
    // other layouts give to one field. Title kind, acceptance and the closing codes are literals
    // and do not vary by row.
    static const Registro r{"detalhe Real", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Literal("02")},
        {  4,  11, PorRegra(cnpjRaiz)},
        { 12,  15, PorRegra(cnpjFilial)},
        { 16,  17, PorRegra(cnpjDigito)},
        { 18,  18, Literal("0")},
        { 19,  22, Numero(Z("AGENCIA", 4))},
        { 23,  23, Literal("0")},
        { 24,  30, Numero(S("CONTA", 7))},
        { 31,  37, Brancos()},
        { 38,  62, S("SEQUENCIAL_TITULO_RECEBER", 25)},
        { 63,  64, Literal("00")},
        { 65,  71, Numero(Z("NUMERO_TITULO_BANCO", 7))},
        { 72,  72, Literal("1")},
        { 73,  74, Literal("00")},
        { 75,  75, Literal("0")},
        { 76,  88, Literal("0000000000000")},
        { 89,  95, Brancos()},
        { 96, 104, Literal("000000000")},
        {105, 107, Brancos()},
        {108, 108, S("CARTEIRA", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Literal("356")},
        {143, 147, Literal("00000")},
        {148, 149, Literal("07")},
        {150, 150, Literal("A")},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Literal("00")},
        {159, 160, Brancos()},
        {161, 161, Literal("0")},
        {162, 173, Numero(Z("MORA_DIARIA"))},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Numero(Z("DESCONTO"))},
        {193, 205, Literal("0000000000000")},
        {206, 218, Numero(Z("ABATIMENTO"))},
        {219, 220, Numero(Z("TIPO_INSCRICAO"))},
        {221, 234, Numero(Z("CNPJ"))},
        {235, 274, S("RAZAO_SOCIAL", 40)},
        {275, 314, S("ENDERECO", 40)},
        {315, 326, S("BAIRRO", 12)},
        {327, 334, S("CEP", 8)},
        {335, 349, S("CIDADE", 15)},
        {350, 351, S("UF", 2)},
        {352, 391, Brancos()},
        {392, 392, Literal("0")},
        {393, 394, Literal("07")},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}

const Registro& mensagemReal() {
    // Agency, account and title number repeat those of the detail, which is how the message can be
    // matched to its title. From 26 on there are five slots of 69 positions, each followed by one
    // separator; the first two carry text and a "3", the other three are blank. The line number
    // has its own column, because detail and message come from one row and would otherwise share a
    // number.
    static const Registro r{"mensagem Real", 400, {
        {  1,   1, PorRegra(tipoMensagemReal)},
        {  2,   2, Literal("1")},
        {  3,   3, Literal("0")},
        {  4,   7, Numero(Z("AGENCIA", 4))},
        {  8,   8, Literal("0")},
        {  9,  15, Numero(S("CONTA", 7))},
        { 16,  25, S("NUMERO_TITULO", 10)},
        { 26,  94, S("MENSAGEM1", 69)},
        { 95,  95, Literal("3")},
        { 96, 164, S("MENSAGEM2", 69)},
        {165, 165, Literal("3")},
        {166, 234, Brancos()},
        {235, 235, Brancos()},
        {236, 304, Brancos()},
        {305, 305, Brancos()},
        {306, 374, Brancos()},
        {375, 375, Brancos()},
        {376, 391, Brancos()},
        {392, 394, Literal("000")},
        {395, 400, Numero(Z("SEQUENCIAL_LINHA2"))},
    }};
    return r;
}

const Registro& trailerReal() {
    // Title count and total value are read from columns of the dataset; nothing is added up here,
    // so the query has to supply them with the same titles it lists.
    static const Registro r{"trailer Real", 400, {
        {  1,   1, Literal("9")},
        {  2,   7, Numero(Z("QUANTIDADE_TITULOS"))},
        {  8,  20, Numero(Z("VALOR_TOTAL"))},
        { 21, 394, Brancos()},
        {395, 400, Z("TOTAL_LINHAS")},
    }};
    return r;
}

const Registro& cabecalhoRural() {
    // Position 2 is "9" where the other headers have "1", and there is no file date: 95 to 109 are
    // blank. The company name and the bank code come from the two extra datasets.
    static const Registro r{"cabeçalho Rural", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("9")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  40, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        { 41,  46, Brancos()},
        { 47,  76, PorRegra(razaoSocialRural, F::S, kNome)},
        { 77,  79, PorRegra(bancoRural)},
        { 80,  94, LiteralA("RURAL")},
        { 95, 109, Brancos()},
        {110, 115, Literal("CD0V01")},
        {116, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& detalheRural() {
    // Several fields sit away from their usual places: the protest days are at 32 to 33, and 315
    // to 326, the payer's district elsewhere, is blank. Check the range as well as the column when
    // copying a field from another table.
    static const Registro r{"detalhe Rural", 400, {
        {  1,   1, Literal("1")},
        {  2,  17, Brancos()},
        { 18,  31, Z("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        { 32,  33, Z("DIAS_PROTESTO")},
        { 34,  35, Z("MOEDA")},
        { 36,  36, Literal("2")},
        { 37,  37, Brancos()},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, PorRegra(nossoNumeroRural)},
        { 71,  80, Ultimos(10, Z("CODIGO_EMPRESA_BANCO"))},
        { 81,  82, Brancos()},
        { 83,  84, Literal("02")},
        { 85,  98, Literal("00000000000000")},
        { 99, 107, Brancos()},
        {108, 108, PorRegra(carteiraRural)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 146, PorRegra(bancoAgenciaRural)},
        {147, 147, Brancos()},
        {148, 149, PorRegra(emissaoRural)},
        {150, 150, PorRegra(aceiteRural)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 160, Literal("0000")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Literal("0000000000000")},
        {206, 218, Z("VALOR_ABATIMENTO")},
        {219, 220, Z("TIPO_INSCRICAO_CLIENTE", 2)},
        {221, 234, Z("CPF_CNPJ_CLIENTE")},
        {235, 274, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        {275, 314, S("ENDERECO_CLIENTE", 40, kNome)},
        {315, 326, Brancos()},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, S("CIDADE_CLIENTE", 15, kNome)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 352, Literal("1")},
        {353, 394, Brancos()},
        {395, 400, Z("SEQUENCIAL_LINHA")},
    }};
    return r;
}
// clang-format on

Gerador gerador400(const QString& banco, const Registro& cabecalho, const Registro& detalhe,
                   const Registro& trailer) {
    // The callbacks hold references to the three records, not copies, so the caller must pass
    // records that outlive the generator. The functions above return statics, which do; a
    // temporary would leave the callbacks with a dangling reference.
    return Gerador{
        {1},
        u"Layout \"CNAB240\" não disponível para o Banco "_s + banco + u"."_s,
        u"Layout não disponível para o Banco "_s + banco + u"."_s,
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        u"qryRemessaCNAB400"_s,
        [&cabecalho](Geracao& g) { g.escreve(cabecalho); },
        [&detalhe](Geracao& g) { g.escreve(detalhe); },
        [&trailer](Geracao& g) { g.escreve(trailer); },
        {},
    };
}

const Gerador& geradorUnibanco() {
    // Passes its own zero-filled trailer, while the other three calls to gerador400 share
    // trailerSimples.
    static const Gerador g =
        gerador400(u"Unibanco"_s, cabecalhoUnibanco(), detalheUnibanco(), trailerUnibanco());
    return g;
}

const Gerador& geradorCitibank() {
    // The name given here goes into both messages exactly as spelled; the label in the
    // registration is separate.
    static const Gerador g =
        gerador400(u"CitiBank"_s, cabecalhoCitibank(), detalheCitibank(), trailerSimples());
    return g;
}

const Gerador& geradorHsbc() {
    static const Gerador g =
        gerador400(u"HSBC"_s, cabecalhoHsbc(), detalheHsbc(), trailerSimples());
    return g;
}

const Gerador& geradorRural() {
    // The main dataset is still qryRemessaCNAB400; the two extra ones are reached by the rules
    // through g.pedido().
    static const Gerador g =
        gerador400(u"Rural"_s, cabecalhoRural(), detalheRural(), trailerSimples());
    return g;
}

// A title is its detail followed by its message record.
const Gerador& geradorReal() {
    // Built by hand instead of through gerador400, which allows for a single detail record and
    // fixes the dataset. The selector list and both messages are empty.
    static const Gerador g{
        {},
        {},
        {},
        &TF_ArquivoRemessaDetalhe::Q_ArquivoReal,
        u"Q_ArquivoReal"_s,
        [](Geracao& g) { g.escreve(cabecalhoReal()); },
        [](Geracao& g) {
            // The detail must go first, since the message completes the title just written. Both
            // calls read the same row, which is why the repeated account and title number agree.
            g.escreve(detalheReal());
            g.escreve(mensagemReal());
        },
        [](Geracao& g) { g.escreve(trailerReal()); },
        {},
    };
    return g;
}

// The constructor argument calls geradorUnibanco(), so the generator and its records exist as soon
// as the registration does. The tables use no namespace-scope object except constants, so these
// registrations do not depend on each other's order.
const RegistraLayout kUnibanco("unibanco", 409, "Unibanco", geradorUnibanco(),
                               {&cabecalhoUnibanco(), &detalheUnibanco(), &trailerUnibanco()});
const RegistraLayout kCitibank("citibank", 745, "Citibank", geradorCitibank(),
                               {&cabecalhoCitibank(), &detalheCitibank(), &trailerSimples()});
const RegistraLayout kHsbc("hsbc", 399, "HSBC", geradorHsbc(),
                           {&cabecalhoHsbc(), &detalheHsbc(), &trailerSimples()});
// Four records are listed, as the message counts beside the detail; the list should match what the
// callbacks write.
const RegistraLayout kReal("real", 356, "Real", geradorReal(),
                           {&cabecalhoReal(), &detalheReal(), &mensagemReal(), &trailerReal()});
// The last argument names the datasets that razaoSocialRural and bancoRural read beyond the main
// one. A rule that reads another dataset needs its name added here.
const RegistraLayout kRural("rural", 453, "Rural", geradorRural(),
                            {&cabecalhoRural(), &detalheRural(), &trailerSimples()},
                            {u"Q_Parametros"_s, u"Q_Banco"_s});

}  // namespace

}  // namespace cobranca

// Each first argument repeats the key of the matching registration above, so rename the two
// together. The lines stand outside the namespace, at global scope.
COBRANCA_GERADOR(unibanco, geradorUnibanco)

COBRANCA_GERADOR(citibank, geradorCitibank)

COBRANCA_GERADOR(hsbc, geradorHsbc)

COBRANCA_GERADOR(real, geradorReal)

COBRANCA_GERADOR(rural, geradorRural)
