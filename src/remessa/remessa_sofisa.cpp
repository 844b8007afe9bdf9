/*
 * Writes the Sofisa remittance in four variants that share one guarantor record, one trailer and
 * one builder of generators. The detail records form a chain in which each variant is the previous
 * table with some ranges replaced, so an edit to the first reaches the later ones. Each detail
 * also has a 444-position twin, chosen title by title. Rule functions compute the fields that
 * depend on the guarantor switch, the title's bank or the number of records already written.
 */
#include "remessa/remessa_sofisa.h"

#include "frame/formatacao.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

// The bank's reader takes only letters, digits and blanks in names and addresses: anything
// else becomes a blank, the field keeps its width.
QString alfanumerico(QString texto) {
    // The ranges are plain ASCII, so an accented letter counts as something else and becomes a
    // blank too.
    for (QChar& c : texto)
        if (!(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z'))
            c = u' ';
    return texto;
}

// Accents must go before the filter: "Conceição, 12" becomes "CONCEICAO  12", whereas filtering
// first would leave holes in the word. The cut and the padding fix the width, and the filter swaps
// characters one for one.
QString nome(Geracao& g, const QString& coluna, int largura) {
    return alfanumerico(
        RemoveAcentos(CompletaEspacos(Maiusculas(g.texto(coluna).left(largura)), largura)));
}

bool comAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1;
}

// Codes compared as numbers: the host sends "0341" or "341" alike.
qint64 codigoBanco(Geracao& g) {
    return static_cast<qint64>(TextoParaNumero(g.texto(u"CODIGO_BANCO"_s), 0));
}

// Uses the same switch as inscricaoV2, which gives the matching number in the one detail that
// sends the guarantor's document at 4-17.
QString tipoInscricao(Geracao& g) {
    return g.texto(comAvalista(g) ? u"TIPO_INSCRICAO_SACADOR"_s : u"TIPO_INSCRICAO_EMPRESA"_s);
}

// A column holding just blanks counts as empty and gives zeros across the whole width. The width
// is a parameter because the first detail has 8 positions for this number and the later ones 11.
QString nossoNumeroCorrespondente(Geracao& g, int largura) {
    const QString n = g.texto(u"NOSSO_NUMERO_BCOCORRESPONDENTE"_s).trimmed();
    if (n.isEmpty()) return QString(largura, u'0');
    return CompletaZeros(Maiusculas(n.left(largura)), largura);
}

// This and the next rule fix the width, since a field's rule receives nothing but the Geracao.
QString correspondente8(Geracao& g) {
    return nossoNumeroCorrespondente(g, 8);
}

QString correspondente11(Geracao& g) {
    return nossoNumeroCorrespondente(g, 11);
}

// An Itaú title goes with the number the bank gave it.
QString nossoNumero13(Geracao& g) {
    // The choice follows the title's own bank code, the one also sent at 140-142, and not Sofisa's
    // 637. Either number is cut and filled to 13.
    const QString coluna = codigoBanco(g) == 341 ? u"NUMERO_TITULO_BANCO"_s : u"NOSSO_NUMERO"_s;
    return CompletaZeros(Maiusculas(g.texto(coluna).left(13)), 13);
}

// Only an exact "S" counts as accepted; an empty column or a lower-case "s" gives "N".
QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s) == u"S" ? u"A"_s : u"N"_s;
}

QString endereco(Geracao& g) {
    return nome(g, u"ENDERECO_CLIENTE"_s, 40);
}
QString bairro(Geracao& g) {
    return nome(g, u"BAIRRO_CLIENTE"_s, 12);
}
QString cidade(Geracao& g) {
    return nome(g, u"CIDADE_CLIENTE"_s, 15);
}
QString sacadorAvalista(Geracao& g) {
    return comAvalista(g) ? nome(g, u"SACADOR_AVALISTA"_s, 30) : Espacos(30);
}

// Counts the records already in the file, guarantor records included, plus the one being written.
// It pads to six itself, as the tables use it without a form.
QString sequencia(Geracao& g) {
    return CompletaZeros(QString::number(g.registrosGravados() + 1), 6);
}

QString inscricaoV2(Geracao& g) {
    return g.texto(comAvalista(g) ? u"CPF_CNPJ_AVALISTA"_s : u"INSCRICAO_EMPRESA"_s);
}

// Both results are 18 characters long for positions 90-107: 1 + 13 + 2 + 2 with a fine, 16 zeros
// and 2 blanks without. One column decides whether there is a fine and another,
// PORCENTAGEM_MULTA_4C, gives its digits; a negative rate counts as no fine.
QString multa(Geracao& g) {
    if (g.numero(u"PORCENTAGEM_MULTA"_s) <= 0) return u"0000000000000000  "_s;
    return u"2"_s + g.digitos(u"PORCENTAGEM_MULTA_4C"_s, 13) + u"01  "_s;
}

QString logradouroSacador(Geracao& g) {
    return nome(g, u"LOGRADOURO_SACADOR"_s, 40);
}
QString bairroSacador(Geracao& g) {
    return nome(g, u"BAIRRO_SACADOR"_s, 12);
}
QString cidadeSacador(Geracao& g) {
    return nome(g, u"CIDADE_SACADOR"_s, 15);
}

// Tries the correspondent bank's description, then the bank's own, then a fixed text that already
// fills the 18 positions of 77-94. Shorter names are left for the field's form to pad.
QString nomeBanco(Geracao& g) {
    QString n = g.texto(u"DESC_BANCO_CORRESPONDENTE"_s);
    if (n.isEmpty()) n = g.texto(u"DESC_BANCO"_s);
    if (n.isEmpty()) n = u"637BANCO SOFISA SA"_s;
    // A longer name would push the record past its width.
    return n.left(18);
}

// clang-format off
const Registro& cabecalhoSofisa() {
    // The literal sequence suits the first record; sequencia numbers the ones after it.
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  46, S("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, LiteralA("637SOFISA S/A")},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

// Base of the detail chain. The bank at 140-142 comes from the title, so one file may carry titles
// of different banks, and MOEDA is reduced to its last digit for the single position 394.
const Registro& detalheSofisa() {
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Numero(PorRegra(tipoInscricao))},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  37, S("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, PorRegra(correspondente8)},
        { 71,  83, PorRegra(nossoNumero13)},
        { 84,  86, Brancos()},
        { 87, 107, Brancos()},
        {108, 108, Z("CARTEIRA_IMPRESSAO", 1)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Z("CODIGO_BANCO")},
        {143, 147, Literal("00000")},
        {148, 149, S("ESPECIE_BOLETO", 2)},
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
        {235, 264, S("RAZAO_SOCIAL_CLIENTE", 30, kNome)},
        {265, 274, Brancos()},
        {275, 314, PorRegra(endereco)},
        {315, 326, PorRegra(bairro)},
        {327, 334, Z("CEP_CLIENTE")},
        {335, 349, PorRegra(cidade)},
        {350, 351, S("UF_CLIENTE", 2, kNome)},
        {352, 381, PorRegra(sacadorAvalista)},
        {382, 391, Brancos()},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, Ultimos(1, Z("MOEDA"))},
        {395, 400, PorRegra(sequencia)},
    }};
    return r;
}

// The same detail followed by the invoice key, for accounts on the 444 form.
Registro com444(const Registro& detalhe, const QString& nome) {
    // Adds positions to the end and leaves the first 400 as they are, so the sequence stays at
    // 395-400. The key takes 401-444, the 44 digits of an NF-e access key.
    return detalhe.mais(nome, 444, {{401, 444, Z("CHAVE_ACESSO_NFE")}});
}

const Registro& detalheSofisa444() {
    static const Registro r = com444(detalheSofisa(), "detalhe 444");
    return r;
}

const Registro& trailerSofisa() {
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, PorRegra(sequencia)},
    }};
    return r;
}

// The correspondent's number grows from 8 to 11 positions, which pushes the title's number from 71
// to 74 and makes room for the fine. The new ranges must cover 63-107 exactly as the old ones did:
// 11 + 13 + 3 + 18 = 45, against 8 + 13 + 3 + 21.
const Registro& detalheSofisaV2Sacador() {
    static const Registro r = detalheSofisa().com("detalhe v2 sacador", {
        { 63,  73, PorRegra(correspondente11)},
        { 74,  86, PorRegra(nossoNumero13)},
        { 87,  89, Brancos()},
        { 90, 107, PorRegra(multa)},
    });
    return r;
}

const Registro& detalheSofisaV2Sacador444() {
    static const Registro r = com444(detalheSofisaV2Sacador(), "detalhe v2 sacador 444");
    return r;
}

// Makes the number at 4-17 follow the guarantor switch, as the type at 2-3 already does, so the
// two describe the same party.
const Registro& detalheSofisaV2() {
    static const Registro r = detalheSofisaV2Sacador().com("detalhe v2", {
        {  4,  17, Numero(PorRegra(inscricaoV2))},
    });
    return r;
}

const Registro& detalheSofisaV2444() {
    static const Registro r = com444(detalheSofisaV2(), "detalhe v2 444");
    return r;
}

// Holds the guarantor's document and address; the name is not here but in the detail, at 352-381.
// It has 400 positions even when the detail before it has 444.
const Registro& avalistaSofisa() {
    static const Registro r{"sacador avalista", 400, {
        {  1,   1, Literal("5")},
        {  2, 121, Brancos()},
        {122, 123, Z("TIPO_INSCRICAO_SAC_AVALISTA637")},
        {124, 137, Z("CPF_CNPJ_AVALISTA")},
        {138, 177, PorRegra(logradouroSacador)},
        {178, 189, PorRegra(bairroSacador)},
        {190, 197, Z("CEP_SACADOR")},
        {198, 212, PorRegra(cidadeSacador)},
        {213, 214, S("ESTADO_SACADOR", 2, kNome)},
        {215, 394, Brancos()},
        {395, 400, PorRegra(sequencia)},
    }};
    return r;
}

// Differs from the common header in the bank's name alone, which comes from the data instead of a
// literal.
const Registro& cabecalhoSofisaV3() {
    static const Registro r = cabecalhoSofisa().com("cabeçalho v3", {
        { 77,  94, PorRegra(nomeBanco, F::S)},
    });
    return r;
}
// clang-format on

Gerador geradorSofisa(const Registro& cabecalho, const Registro& detalhe,
                      const Registro& detalhe444, bool avalista) {
    // Common builder of the four generators; the last parameter tells whether the variant writes
    // the separate guarantor record.
    Gerador g;
    g.seletoresAceitos = {1, 2};
    g.erroCnab240 = "Layout \"CNAB240\" não disponível para o Banco Sofisa.";
    g.erroOutros = "Layout não disponível para o Banco Sofisa.";
    // The callbacks keep references to the records, not copies, so the arguments must live as long
    // as the generator. The static records above do; a temporary would leave them dangling.
    g.cabecalho = [&cabecalho](Geracao& x) { x.escreve(cabecalho); };
    g.detalhe = [&detalhe, &detalhe444, avalista](Geracao& x) {
        // Read for each title, so 400- and 444-position details can stand in the same file.
        x.escreve(x.inteiro(u"LAYOUT_REMESSA"_s) == 2 ? detalhe444 : detalhe);
        // Needs both the variant's flag and the title's switch, and comes after the detail it
        // completes.
        if (avalista && comAvalista(x)) x.escreve(avalistaSofisa());
    };
    g.trailer = [](Geracao& x) { x.escreve(trailerSofisa()); };
    return g;
}

const Gerador& geradorSofisa() {
    static const Gerador g =
        geradorSofisa(cabecalhoSofisa(), detalheSofisa(), detalheSofisa444(), false);
    return g;
}
// The one variant that writes the guarantor record, paired with the detail that sends the
// guarantor's document at 4-17.
const Gerador& geradorSofisaV2() {
    static const Gerador g =
        geradorSofisa(cabecalhoSofisa(), detalheSofisaV2(), detalheSofisaV2444(), true);
    return g;
}
// Takes the newer number and fine positions but keeps the company's document at 4-17 and writes no
// guarantor record.
const Gerador& geradorSofisaV2Sacador() {
    static const Gerador g = geradorSofisa(cabecalhoSofisa(), detalheSofisaV2Sacador(),
                                           detalheSofisaV2Sacador444(), false);
    return g;
}
const Gerador& geradorSofisaV3Sacador() {
    static const Gerador g = geradorSofisa(cabecalhoSofisaV3(), detalheSofisaV2Sacador(),
                                           detalheSofisaV2Sacador444(), false);
    return g;
}

// Each registration lists both detail widths, since either may be written. Lists and generators
// are kept in step by hand: sofisav2 is the one that needs avalistaSofisa.
const RegistraLayout kSofisa("sofisa", 637, "Sofisa", geradorSofisa(),
                             {&cabecalhoSofisa(), &detalheSofisa(), &detalheSofisa444(),
                              &trailerSofisa()});
const RegistraLayout kSofisaV2("sofisav2", 637, "Sofisa", geradorSofisaV2(),
                               {&cabecalhoSofisa(), &detalheSofisaV2(), &detalheSofisaV2444(),
                                &avalistaSofisa(), &trailerSofisa()});
const RegistraLayout kSofisaV2Sacador("sofisav2_sacador", 637, "Sofisa", geradorSofisaV2Sacador(),
                                      {&cabecalhoSofisa(), &detalheSofisaV2Sacador(),
                                       &detalheSofisaV2Sacador444(), &trailerSofisa()});
const RegistraLayout kSofisaV3Sacador("sofisav3_sacador", 637, "Sofisa", geradorSofisaV3Sacador(),
                                      {&cabecalhoSofisaV3(), &detalheSofisaV2Sacador(),
                                       &detalheSofisaV2Sacador444(), &trailerSofisa()});

}  // namespace

}  // namespace cobranca

// The macro picks up the geradorSofisa without parameters, not the builder that shares its name.
COBRANCA_GERADOR(sofisa, geradorSofisa)
COBRANCA_GERADOR(sofisav2, geradorSofisaV2)
COBRANCA_GERADOR(sofisav2_sacador, geradorSofisaV2Sacador)
COBRANCA_GERADOR(sofisav3_sacador, geradorSofisaV3Sacador)
