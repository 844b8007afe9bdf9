/*
 * Writes collection remittances in 240-position records: a file header and a lot header, segments
 * P, Q and R for each title, then a lot trailer and a file trailer. A general set of record tables
 * holds the common layout, and Itaú, Sicoob and Banco do Brasil get copies in which only the
 * differing ranges are replaced. The generator picks the set by the bank code of the current row
 * and passes it to the three writing steps. Sequence numbers and record totals come from how many
 * records were already written, so the writing order and the single lot per file are part of the
 * layout.
 */
#include "remessa/remessa_cnab240.h"

#include "frame/formatacao.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// The code is compared as a number, so leading zeros do not matter: 001 reaches case 1 in
// tabelasDoBanco.
int banco(Geracao& g) {
    return static_cast<int>(g.numero(u"CODIGO_BANCO_REMESSA"_s));
}

// Both selectors produce 240-position records here. Selector 1 changes only what goes into the
// 20-position account block.
bool seletorCnab400(Geracao& g) {
    return g.pedido().rgLayout.ItemIndex == 1;
}

// "01"/"02" read as the number it is: the one position says the kind of registration.
QString segundoCaractere(Geracao& g, const QString& coluna) {
    return g.digitos(coluna, 1);
}

QString tipoInscricaoEmpresa(Geracao& g) {
    return segundoCaractere(g, u"TIPO_INSCRICAO_EMPRESA"_s);
}

QString tipoInscricaoCliente(Geracao& g) {
    return segundoCaractere(g, u"TIPO_INSCRICAO_CLIENTE"_s);
}

// The account block: with selector 1 the company's billing identification, else branch and
// account; the last position is "0" in the file header and blank elsewhere.
QString identificacaoZ20(Geracao& g) {
    // A longer identification keeps its first 20 characters and a shorter one is filled with
    // zeros, so the block has the same width as the branch and account form.
    return CompletaZeros(g.texto(u"IDENTIFICACAO_EMPRESA_COBRANCA"_s).left(20), 20);
}

// AgenciaConta240 gives 19 characters and the last one completes the 20 positions, 53 to 72, of
// the file header.
QString blocoContaArquivo(Geracao& g) {
    return seletorCnab400(g) ? identificacaoZ20(g) : AgenciaConta240(g) + u'0';
}

// Used by the lot header and by segment P, so the account reads the same in both.
QString blocoContaLote(Geracao& g) {
    return seletorCnab400(g) ? identificacaoZ20(g) : AgenciaConta240(g) + u' ';
}

// Adds up to 1 + 4 + 1 + 7 + 5 + 1 = 19 characters, leaving the twentieth to the caller. Branch
// 1234 and account 56789 give 01234, a blank, 000000056789 and a final blank.
QString agenciaContaItau(Geracao& g) {
    return u'0' + g.digitos(u"PREFIXO_AGENCIA"_s, 4) + u' ' + u"0000000"_s +
           g.digitos(u"CONTA_CORRENTE"_s, 5) + u' ';
}

QString blocoContaArquivoItau(Geracao& g) {
    return seletorCnab400(g) ? identificacaoZ20(g) : agenciaContaItau(g) + u'0';
}

QString blocoContaLoteItau(Geracao& g) {
    return seletorCnab400(g) ? identificacaoZ20(g) : agenciaContaItau(g) + u' ';
}

// Two positions in one answer: 11 when IMPRIME_BOLETO is 0, and 22 for any other value.
QString emissorBoleto(Geracao& g) {
    return g.inteiro(u"IMPRIME_BOLETO"_s) == 0 ? u"11"_s : u"22"_s;
}

// Only a first letter S, in either case, gives A; an empty column gives N.
QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s).left(1).toUpper() == u"S" ? u"A"_s : u"N"_s;
}

// Works on the digits as a whole number, so a very small rate still counts as interest. Thirteen
// digits fit in a 64-bit integer, and text that does not convert gives 0, which means no interest.
QString codigoMora(Geracao& g) {
    return g.digitos(u"PORCENTAGEM_MORA_DIARIA"_s, 13).toLongLong() > 0 ? u"2"_s : u"0"_s;
}

// The code alone says whether there is a discount; the date and amount that follow it in segment P
// are filled from their columns in either case.
QString codigoDesconto(Geracao& g) {
    return g.numero(u"VALOR_DESCONTO"_s) > 0 ? u"1"_s : u"0"_s;
}

// Protest code and days: "2" and the days, or "3" (no protest) and "00".
QString protesto(Geracao& g) {
    // Fills three positions at once, 221 to 223: 5 days give 205, while zero or empty days give
    // 300.
    const QString dias = g.digitos(u"DIAS_PROTESTO"_s, 2);
    return dias.toInt() > 0 ? u'2' + dias : u"300"_s;
}

// The guarantor's type, number and name all ask this one question, so they are filled together or
// left blank together.
bool temAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1;
}

QString tipoInscricaoAvalista(Geracao& g) {
    return temAvalista(g) ? segundoCaractere(g, u"TIPO_INSCRICAO_SAC_AVAL_240"_s) : u" "_s;
}

// The blanks have the full width of positions 155 to 169; without a guarantor the field must not
// turn into zeros.
QString inscricaoAvalista(Geracao& g) {
    return temAvalista(g) ? g.digitos(u"CPF_CNPJ_AVALISTA"_s, 15) : Espacos(15);
}

QString nomeAvalista(Geracao& g) {
    return temAvalista(g) ? g.texto(u"SACADOR_AVALISTA"_s) : QString();
}

// Code 2 goes with the percentage written at 75 to 89 of segment R; code 0 means no fine.
QString codigoMulta(Geracao& g) {
    return g.numero(u"PORCENTAGEM_MULTA"_s) > 0 ? u"2"_s : u"0"_s;
}

// Two digits for positions 50 to 51 of the Sicoob segment P: billing type 1 gives 03 and other
// types give 01.
QString modalidadeSicoob(Geracao& g) {
    return g.numero(u"TIPO_COBRANCA"_s) == 1 ? u"03"_s : u"01"_s;
}

// The common start of the three segments: bank, lot, type, sequence in lot, segment code.
QList<Campo> inicioSegmento(const QString& segmento) {
    // Covers positions 1 to 17, so each segment's own list has to start at 18. The literal 0001 is
    // the lot number and must match the lot header and the lot trailer.
    return {
        {1, 3, Z("CODIGO_BANCO_REMESSA", 3)},
        {4, 7, Literal("0001")},
        {8, 8, Literal("3")},
        {9, 13, PorRegra(SequencialLote240, F::Z)},
        {14, 14, Literal(segmento)},
        {15, 15, Brancos()},
        {16, 17, Z("CODIGO_INSTRUCAO_COBRANCA")},
    };
}

// clang-format off
const Registro& cabecalhoArquivo() {
    // Positions start at 1, include both ends and run without a gap to 240. The remittance number
    // keeps its last six digits, so 1234567 is written as 234567, while the lot header has room
    // for eight.
    static const Registro r{"cabeçalho de arquivo", 240, {
        {  1,   3, Z("CODIGO_BANCO_REMESSA", 3)},
        {  4,   7, Literal("0000")},
        {  8,   8, Literal("0")},
        {  9,  17, Brancos()},
        { 18,  18, PorRegra(tipoInscricaoEmpresa)},
        { 19,  32, Z("INSCRICAO_EMPRESA")},
        { 33,  52, S("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 53,  72, PorRegra(blocoContaArquivo)},
        { 73, 102, S("NOME_EMPRESA", 30, kNome)},
        {103, 132, S("NOME_BANCO_REMESSA", 30, kNome)},
        {133, 142, Brancos()},
        {143, 143, Literal("1")},
        {144, 157, Z("DATA_HORA_REMESSA_240")},
        {158, 163, UltimosDigitos(6, Z("NUMERO_REMESSA"))},
        {164, 166, Z("VERSAO_LEIAUTE_ARQUIVO")},
        {167, 171, Z("DENSIDADE_GRAVACAO")},
        {172, 240, Brancos()},
    }};
    return r;
}

const Registro& cabecalhoLote() {
    // The company's registration number takes 15 positions here against 14 in the file header, so
    // the fields after it sit one position further right: the account block starts at 54, not 53.
    static const Registro r{"cabeçalho de lote", 240, {
        {  1,   3, Z("CODIGO_BANCO_REMESSA", 3)},
        {  4,   7, Literal("0001")},
        {  8,   8, Literal("1")},
        {  9,   9, Literal("R")},
        { 10,  11, Literal("01")},
        { 12,  13, Brancos()},
        { 14,  16, Z("VERSAO_LEIAUTE_LOTE")},
        { 17,  17, Brancos()},
        { 18,  18, PorRegra(tipoInscricaoEmpresa)},
        { 19,  33, Z("INSCRICAO_EMPRESA")},
        { 34,  53, S("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 54,  73, PorRegra(blocoContaLote)},
        { 74, 103, S("NOME_EMPRESA", 30, kNome)},
        {104, 143, Brancos()},
        {144, 183, Brancos()},
        {184, 191, UltimosDigitos(8, Z("NUMERO_REMESSA"))},
        {192, 199, Z("DATA_REMESSA_240")},
        {200, 207, Literal("00000000")},
        {208, 240, Brancos()},
    }};
    return r;
}

const Registro& segmentoP() {
    // The due date is written twice: at 78 as the due date itself, and at 119 next to the interest
    // code, as the date for the interest.
    static const Registro r{"segmento P", 240, inicioSegmento("P") + QList<Campo>{
        { 18,  37, PorRegra(blocoContaLote)},
        { 38,  57, A("NOSSO_NUMERO", EmMaiusculas)},
        { 58,  58, Z("CARTEIRA_IMPRESSAO", 1)},
        { 59,  59, Literal("0")},
        { 60,  60, Brancos()},
        { 61,  62, PorRegra(emissorBoleto)},
        { 63,  77, S("NUMERO_TITULO", 15, EmMaiusculas)},
        { 78,  85, Z("DATA_VENCIMENTO_240")},
        { 86, 100, Z("VALOR")},
        {101, 105, Literal("00000")},
        {106, 106, Brancos()},
        {107, 108, Literal("02")},
        {109, 109, PorRegra(aceite)},
        {110, 117, Z("DATA_EMISSAO_240")},
        {118, 118, PorRegra(codigoMora)},
        {119, 126, Z("DATA_VENCIMENTO_240")},
        {127, 141, Z("PORCENTAGEM_MORA_MES")},
        {142, 142, PorRegra(codigoDesconto)},
        {143, 150, Z("DATA_DESCONTO_240")},
        {151, 165, Z("VALOR_DESCONTO")},
        {166, 180, Zeros()},
        {181, 195, Z("VALOR_ABATIMENTO")},
        {196, 220, S("SEU_NUMERO", 25, EmMaiusculas)},
        {221, 223, PorRegra(protesto)},
        {224, 224, Literal("0")},
        {225, 227, Brancos()},
        {228, 229, Z("MOEDA")},
        {230, 239, Zeros()},
        {240, 240, Brancos()},
    }};
    return r;
}

const Registro& segmentoQ() {
    // Name and address are cut to the widths given here. The guarantor's name goes through a rule,
    // so it can come out empty, and still gets the same capitals and accent removal as the
    // client's.
    static const Registro r{"segmento Q", 240, inicioSegmento("Q") + QList<Campo>{
        { 18,  18, PorRegra(tipoInscricaoCliente)},
        { 19,  33, Z("CPF_CNPJ_CLIENTE")},
        { 34,  73, S("RAZAO_SOCIAL_CLIENTE", 40, kNome)},
        { 74, 113, S("ENDERECO_CLIENTE", 40, kNome)},
        {114, 128, S("BAIRRO_CLIENTE", 15, kNome)},
        {129, 136, Z("CEP_CLIENTE")},
        {137, 151, S("CIDADE_CLIENTE", 15, kNome)},
        {152, 153, S("UF_CLIENTE", 2, kNome)},
        {154, 154, PorRegra(tipoInscricaoAvalista)},
        {155, 169, PorRegra(inscricaoAvalista)},
        {170, 209, PorRegra(nomeAvalista, F::A, kNome)},
        {210, 212, Z("BANCO_CORRESPONDENTE")},
        {213, 232, Z("NOSSO_NUMERO_BCOCORRESPONDENTE", 20, EmMaiusculas)},
        {233, 240, Brancos()},
    }};
    return r;
}

const Registro& segmentoR() {
    // Only the fine at 66 to 89 carries data, dated with the due date; the other fields after the
    // common start are fixed zeros and blanks.
    static const Registro r{"segmento R", 240, inicioSegmento("R") + QList<Campo>{
        { 18,  18, Literal("0")},
        { 19,  26, Literal("00000000")},
        { 27,  41, Zeros()},
        { 42,  42, Literal("0")},
        { 43,  50, Literal("00000000")},
        { 51,  65, Zeros()},
        { 66,  66, PorRegra(codigoMulta)},
        { 67,  74, Z("DATA_VENCIMENTO_240")},
        { 75,  89, Z("PORCENTAGEM_MULTA_2C")},
        { 90,  99, Brancos()},
        {100, 139, Brancos()},
        {140, 179, Brancos()},
        {180, 199, Brancos()},
        {200, 207, Literal("00000000")},
        {208, 210, Literal("000")},
        {211, 215, Literal("00000")},
        {216, 216, Brancos()},
        {217, 228, Literal("000000000000")},
        {229, 229, Brancos()},
        {230, 230, Brancos()},
        {231, 231, Literal("0")},
        {232, 240, Brancos()},
    }};
    return r;
}

const Registro& trailerLote() {
    // The record count comes from what was written, but the quantities and amounts by kind of
    // billing are read from columns, so whoever fills the query has to supply them already
    // totalled.
    static const Registro r{"trailer de lote", 240, {
        {  1,   3, Z("CODIGO_BANCO_REMESSA", 3)},
        {  4,   7, Literal("0001")},
        {  8,   8, Literal("5")},
        {  9,  17, Brancos()},
        { 18,  23, PorRegra(RegistrosLote240, F::Z)},
        { 24,  29, Z("QTDE_COBRANCA_SIMPLES")},
        { 30,  46, Z("VALOR_COBRANCA_SIMPLES")},
        { 47,  52, Z("QTDE_COBRANCA_VINCULADA")},
        { 53,  69, Z("VALOR_COBRANCA_VINCULADA")},
        { 70,  75, Z("QTDE_COBRANCA_CAUCIONADA")},
        { 76,  92, Z("VALOR_COBRANCA_CAUCIONADA")},
        { 93,  98, Z("QTDE_COBRANCA_DESCONTADA")},
        { 99, 115, Z("VALOR_COBRANCA_DESCONTADA")},
        {116, 123, Brancos()},
        {124, 240, Brancos()},
    }};
    return r;
}

const Registro& trailerArquivo() {
    // Lot 9999 marks the file trailer, and the fixed 000001 is the number of lots. Writing a
    // second lot would mean changing that literal and the counting functions as well.
    static const Registro r{"trailer de arquivo", 240, {
        {  1,   3, Z("CODIGO_BANCO_REMESSA", 3)},
        {  4,   7, Literal("9999")},
        {  8,   8, Literal("9")},
        {  9,  17, Brancos()},
        { 18,  23, Literal("000001")},
        { 24,  29, PorRegra(RegistrosArquivo240, F::Z)},
        { 30,  35, Literal("000000")},
        { 36, 240, Brancos()},
    }};
    return r;
}

// Itaú (341): no company identification before the account block, its own block, its own
// document number, interest and tail in P, a 30-character name in Q.
const Registro& cabecalhoArquivoItau() {
    // Replaced ranges must cover the same positions as the general ones. Here the blanks from 172
    // to 240 are split in three to make room for 000 at 226.
    static const Registro r = cabecalhoArquivo().com("cabeçalho de arquivo 341", {
        { 33,  52, Brancos()},
        { 53,  72, PorRegra(blocoContaArquivoItau)},
        {172, 225, Brancos()},
        {226, 228, Literal("000")},
        {229, 240, Brancos()},
    });
    return r;
}

const Registro& cabecalhoLoteItau() {
    // Uses the lot form of the Itaú account block, which ends in a blank, while the file header's
    // ends in 0.
    static const Registro r = cabecalhoLote().com("cabeçalho de lote 341", {
        { 12,  13, Literal("00")},
        { 34,  53, Brancos()},
        { 54,  73, PorRegra(blocoContaLoteItau)},
    });
    return r;
}

const Registro& segmentoPItau() {
    // The range 58 to 62 replaces four general fields at once, among them the carteira and the
    // issuer code. Interest goes as a daily amount instead of a monthly percentage, and the zeros
    // from 227 to 239 also replace the currency code.
    static const Registro r = segmentoP().com("segmento P 341", {
        { 18,  37, PorRegra(blocoContaLoteItau)},
        { 58,  62, Literal("00000")},
        { 63,  72, S("NUMERO_TITULO", 10, EmMaiusculas)},
        { 73,  77, Brancos()},
        {118, 118, Literal("0")},
        {127, 141, Z("VALOR_MORA_DIARIA")},
        {142, 142, Literal("0")},
        {225, 226, Brancos()},
        {227, 239, Zeros()},
    });
    return r;
}

const Registro& segmentoQItau() {
    // Each 40-position name becomes 30 positions plus 10 blanks, so the fields after it keep their
    // places.
    static const Registro r = segmentoQ().com("segmento Q 341", {
        { 34,  63, S("RAZAO_SOCIAL_CLIENTE", 30, kNome)},
        { 64,  73, Brancos()},
        {170, 199, PorRegra(nomeAvalista, F::A, kNome)},
        {200, 209, Brancos()},
        {210, 212, Literal("000")},
        {213, 240, Brancos()},
    });
    return r;
}

const Registro& trailerLoteItau() {
    // Zeroes the quantities and amounts of pledged and discounted billing; the simple and linked
    // totals before position 70 remain.
    static const Registro r = trailerLote().com("trailer de lote 341", {
        { 70, 115, Zeros()},
    });
    return r;
}

// Sicoob (756): no company identification before the account block; the title's number,
// its parcel and its modality in P.
const Registro& cabecalhoArquivoSicoob() {
    // Only the identification is blanked; the account block at 53 is still the general one, so
    // selector 1 still puts the identification there.
    static const Registro r = cabecalhoArquivo().com("cabeçalho de arquivo 756", {
        { 33,  52, Brancos()},
    });
    return r;
}

const Registro& cabecalhoLoteSicoob() {
    static const Registro r = cabecalhoLote().com("cabeçalho de lote 756", {
        { 34,  53, Brancos()},
    });
    return r;
}

const Registro& segmentoPSicoob() {
    // Splits the 20 positions of the title number into 10 + 2 + 2 + 1 + 5, so the carteira stays
    // at 58.
    static const Registro r = segmentoP().com("segmento P 756", {
        { 38,  47, Z("NOSSO_NUMERO", 10, EmMaiusculas)},
        { 48,  49, Literal("01")},
        { 50,  51, PorRegra(modalidadeSicoob)},
        { 52,  52, Literal("4")},
        { 53,  57, Brancos()},
    });
    return r;
}

// Banco do Brasil (001): a 17-position title number; no totals in the lot trailer.
const Registro& segmentoPBrasil() {
    // The number is limited to 17 characters, but the field keeps its 20 positions, so nothing
    // after it moves.
    static const Registro r = segmentoP().com("segmento P 001", {
        { 38,  57, S("NOSSO_NUMERO", 17, EmMaiusculas)},
    });
    return r;
}

const Registro& trailerLoteBrasil() {
    // One blank range replaces all the fields from 24 on; the record count at 18 to 23 remains.
    static const Registro r = trailerLote().com("trailer de lote 001", {
        { 24, 240, Brancos()},
    });
    return r;
}
// clang-format on

const Tabelas240& tabelasDoBanco(Geracao& g) {
    // A bank without a case of its own gets the general layout, not an error. The choice is made
    // again for the headers, for each title and for the trailers, so the bank code must stay the
    // same through the query or one file would mix layouts.
    switch (banco(g)) {
        case 1:
            return Cnab240Brasil();
        case 341:
            return Cnab240Itau();
        case 756:
            return Cnab240Sicoob();
        default:
            return Cnab240Geral();
    }
}

const Gerador& geradorCnab240() {
    // Accepts both layout selectors, unlike a generator for a single record size, because the
    // selector matters here only to the account block.
    static const Gerador g{
        {0, 1},
        "Layout não disponível para o Banco informado.",
        "Layout não disponível para o Banco informado.",
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { CabecalhosCnab240(g, tabelasDoBanco(g)); },
        [](Geracao& g) { SegmentosCnab240(g, tabelasDoBanco(g)); },
        [](Geracao& g) { TrailersCnab240(g, tabelasDoBanco(g)); },
        {},
    };
    return g;
}

QList<const Registro*> todos(std::initializer_list<const Tabelas240*> bancos) {
    // Compares addresses, not contents. The sets share records, such as segment R and the file
    // trailer, and a shared one is listed once, at its first appearance: four sets of seven come
    // down to 17 records.
    QList<const Registro*> r;
    for (const Tabelas240* t : bancos)
        for (const Registro* x : {t->cabecalhoArquivo, t->cabecalhoLote, t->segmentoP, t->segmentoQ,
                                  t->segmentoR, t->trailerLote, t->trailerArquivo})
            if (!r.contains(x)) r.append(x);
    return r;
}

// Registered under bank 0 because one generator serves several banks. The sets are local statics
// behind functions, so they can be used here during static initialisation although they are
// defined further down.
const RegistraLayout kRegistro("cnab240", 0, "FEBRABAN CNAB 240", geradorCnab240(),
                               todos({&Cnab240Geral(), &Cnab240Itau(), &Cnab240Sicoob(),
                                      &Cnab240Brasil()}));

}  // namespace

// With three segments per title, the first title gets 1 to 3. The second title's P finds five
// records written and gets 4.
QString SequencialLote240(Geracao& g) {
    // File header and lot header come first: the first segment is 1.
    return QString::number(g.registrosGravados() - 1);
}

// The uncounted trailer and the file header that must be left out cancel each other. Two titles
// make 2 headers + 6 segments = 8 written, and the lot has 1 + 6 + 1 = 8 records.
QString RegistrosLote240(Geracao& g) {
    // The lot header, the segments and this trailer: everything but the file header.
    return QString::number(g.registrosGravados());
}

// Here the file header counts too, so only this trailer has to be added: after two titles 9
// records are written and the total is 10. It holds only if the lot trailer was written first.
QString RegistrosArquivo240(Geracao& g) {
    return QString::number(g.registrosGravados() + 1);
}

// Adds up to 5 + 1 + 12 + 1 = 19 characters; callers append the twentieth. An empty check digit
// still takes one blank, otherwise the account would shift to the left.
QString AgenciaConta240(Geracao& g) {
    return g.digitos(u"PREFIXO_AGENCIA"_s, 5) +
           CompletaEspacos(Maiusculas(g.texto(u"DIGITO_AGENCIA"_s).left(1)), 1) +
           g.digitos(u"CONTA_CORRENTE"_s, 12) +
           CompletaEspacos(g.texto(u"DIGITO_CONTA_CORRENTE"_s).left(1), 1);
}

// The seven entries are matched to the members by position and are all pointers to records, so two
// swapped entries would still compile and write records in the wrong place.
const Tabelas240& Cnab240Geral() {
    static const Tabelas240 t{&cabecalhoArquivo(), &cabecalhoLote(), &segmentoP(),     &segmentoQ(),
                              &segmentoR(),        &trailerLote(),   &trailerArquivo()};
    return t;
}

// Segment R and the file trailer are the general ones, so a change to either reaches Itaú too.
const Tabelas240& Cnab240Itau() {
    static const Tabelas240 t{&cabecalhoArquivoItau(), &cabecalhoLoteItau(), &segmentoPItau(),
                              &segmentoQItau(),        &segmentoR(),         &trailerLoteItau(),
                              &trailerArquivo()};
    return t;
}

// Differs from the general set in three records: both headers and segment P.
const Tabelas240& Cnab240Sicoob() {
    static const Tabelas240 t{&cabecalhoArquivoSicoob(),
                              &cabecalhoLoteSicoob(),
                              &segmentoPSicoob(),
                              &segmentoQ(),
                              &segmentoR(),
                              &trailerLote(),
                              &trailerArquivo()};
    return t;
}

// Differs from the general set only in segment P and the lot trailer.
const Tabelas240& Cnab240Brasil() {
    static const Tabelas240 t{&cabecalhoArquivo(), &cabecalhoLote(), &segmentoPBrasil(),
                              &segmentoQ(),        &segmentoR(),     &trailerLoteBrasil(),
                              &trailerArquivo()};
    return t;
}

// Exactly two records must come before the first segment: SequencialLote240 subtracts 1 from the
// count on that assumption.
void CabecalhosCnab240(Geracao& g, const Tabelas240& t) {
    g.escreve(*t.cabecalhoArquivo);
    g.escreve(*t.cabecalhoLote);
}

// Writes three records for each title, in the order P, Q, R. Segment R goes out even without a
// fine, with code 0, so the number of segments does not depend on the title's data.
void SegmentosCnab240(Geracao& g, const Tabelas240& t) {
    g.escreve(*t.segmentoP);
    g.escreve(*t.segmentoQ);
    g.escreve(*t.segmentoR);
}

// The lot has to be closed before the file. Swapping the two lines would make both record counts
// wrong, since each is worked out from what was written before it.
void TrailersCnab240(Geracao& g, const Tabelas240& t) {
    g.escreve(*t.trailerLote);
    g.escreve(*t.trailerArquivo);
}

}  // namespace cobranca

COBRANCA_GERADOR(cnab240, geradorCnab240)
