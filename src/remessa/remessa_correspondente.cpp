/*
 * Builds 400-position collection files for titles placed through a correspondent bank. Each record
 * is a table of positions filled by literals, columns or the small rule functions, and the
 * generator near the end writes header, details and trailer from those tables. The bank that
 * steers the rules is looked up for the dataset as a whole, so one file keeps one detail variant.
 * Numbers after the header are worked out from the count of records already written, so the
 * records have to be written in file order.
 */
#include "remessa/remessa_correspondente.h"

#include "frame/formatacao.h"

namespace cobranca {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr unsigned kNome = EmMaiusculas | SemAcentos;
using F = Montagem::Forma;

bool original(Geracao& g) {
    return BancoCorrespondente(g) == 212;
}

// Banks 212 and 623 share the detail variant and the bank-name fallback. The assignment notice and
// the space-filled company code belong to 212 alone, hence the separate test above.
bool originalOu623(Geracao& g) {
    const int banco = BancoCorrespondente(g);
    return banco == 212 || banco == 623;
}

bool itau(Geracao& g) {
    return BancoCorrespondente(g) == 341;
}

QString identificacao(Geracao& g) {
    // Cut first, then filled, because the field is 20 wide in both header and detail. A code of
    // "4321" gets 16 spaces for bank 212 and 16 zeros for any other.
    const QString id = g.texto(u"IDENTIFICACAO_EMPRESA_COBRANCA"_s).left(20);
    return original(g) ? CompletaEspacos(id, 20) : CompletaZeros(id, 20);
}

QString nomeBanco(Geracao& g) {
    const QString correspondente = g.texto(u"DESC_BANCO_CORRESPONDENTE"_s);
    // Only 212 and 623 fall back to DESC_BANCO when the correspondent's name is blank; for other
    // banks the blank name goes out as it is.
    if (originalOu623(g) && correspondente.trimmed().isEmpty()) return g.texto(u"DESC_BANCO"_s);
    return correspondente;
}

bool carteira6(Geracao& g) {
    return CompletaEspacos(g.texto(u"CARTEIRA_IMPRESSAO"_s), 1) == u"6";
}

QString nossoNumero(Geracao& g, int primeiros, int largura) {
    return CompletaZeros(Maiusculas(g.texto(u"NOSSO_NUMERO"_s).left(primeiros)), largura);
}

QString nossoNumero11(Geracao& g) {
    // Outside portfolio 6 the title goes out without a number, shown as eleven zeros, the width of
    // positions 63 to 73.
    return carteira6(g) ? nossoNumero(g, 11, 11) : u"00000000000"_s;
}

QString multa(Geracao& g) {
    if (g.numero(u"PORCENTAGEM_MULTA"_s) <= 0) return Espacos(18);
    // The block must fill positions 90 to 107 exactly: 1 + 13 + 2 + 2 = 18, the same width as the
    // blanks sent when no penalty applies.
    return u'2' + g.digitos(u"PORCENTAGEM_MULTA_4C"_s, 13) + u"01"_s + Espacos(2);
}

QString nossoNumero8(Geracao& g) {
    // For bank 341 these eight positions stay zero because its number travels in the next field,
    // through nossoNumero13.
    if (itau(g) || !carteira6(g)) return u"00000000"_s;
    return nossoNumero(g, 8, 8);
}

QString nossoNumero13(Geracao& g) {
    // Bank 341 sends the first eight characters in a 13-wide field, so "12345678" is completed
    // with five zeros.
    if (itau(g)) return nossoNumero(g, 8, 13);
    // Bank 237 is recognised by the row's own CODIGO_BANCO, whereas the test above asks for the
    // bank of the whole dataset.
    if (g.inteiro(u"CODIGO_BANCO"_s) == 237) return nossoNumero(g, 13, 13);
    return Espacos(13);
}

QString carteira(Geracao& g) {
    return itau(g) ? u"A"_s : g.digitos(u"CARTEIRA_IMPRESSAO"_s, 1);
}

QString aceite(Geracao& g) {
    return g.texto(u"ACEITE_COBRANCA"_s) == u"S" ? u"A"_s : u"N"_s;
}

QString sacadorAvalista(Geracao& g) {
    return g.inteiro(u"IMPRIME_SACADOR_AVALISTA"_s) == 1 ? g.texto(u"SACADOR_AVALISTA"_s)
                                                         : QString();
}

// One position: a two-digit currency code keeps its last digit.
QString moeda(Geracao& g) {
    // Banks 341 and 212 get a fixed 1 whatever MOEDA holds; 623 and the others send the column's
    // digit.
    if (itau(g) || original(g)) return u"1"_s;
    return g.digitos(u"MOEDA"_s, 1);
}

}  // namespace

int BancoCorrespondente(Geracao& g) {
    // The parameter wins as soon as its key is found, compared without regard to case. The column
    // is not consulted afterwards, even if the parameter's text is no number and so converts to 0.
    const TabelaMemoria& dados = g.linha().dados();
    for (auto it = dados.parametros.cbegin(); it != dados.parametros.cend(); ++it)
        if (it.key().compare(u"CODIGO_BANCO"_s, Qt::CaseInsensitive) == 0)
            return static_cast<int>(LeitorConjunto::textoDe(it.value()).trimmed().toLongLong());
    // A titles file carries the query's parameter as a column, as the ABC Brasil layouts read
    // it: one bank for the whole file, never each row's own bank.
    const qsizetype i = dados.indiceColuna(u"PARAMETRO_CODIGO_BANCO"_s);
    const QVariantList* primeira = dados.primeiraLinha();
    // A missing column, an empty dataset or a short first row gives 0, which matches none of the
    // bank tests, so the general variant applies.
    if (i < 0 || !primeira || i >= primeira->size()) return 0;
    return static_cast<int>(LeitorConjunto::textoDe(primeira->at(i)).trimmed().toLongLong());
}

QString SequenciaCorrespondente(Geracao& g) {
    const TabelaMemoria& dados = g.linha().dados();
    // Base of the numbering, which stays 0 when the column or the first row is missing. With 2 in
    // the first row and only the header written, the first detail gets 2 + 1 - 1 = 2, sent as
    // "000002".
    qint64 inicio = 0;
    const qsizetype i = dados.indiceColuna(u"SEQUENCIAL_LINHA"_s);
    const QVariantList* primeira = dados.primeiraLinha();
    if (i >= 0 && primeira && i < primeira->size())
        inicio = LeitorConjunto::textoDe((*primeira)[i]).trimmed().toLongLong();
    // The header is the first record written; each one after it takes the next number.
    return CompletaZeros(QString::number(inicio + g.registrosGravados() - 1), 6);
}

// clang-format off
const Registro& CabecalhoCorrespondente() {
    static const Registro r{"cabeçalho", 400, {
        {  1,   1, Literal("0")},
        {  2,   2, Literal("1")},
        {  3,   9, Literal("REMESSA")},
        { 10,  11, Literal("01")},
        { 12,  26, LiteralA("COBRANCA")},
        { 27,  46, PorRegra(identificacao)},
        { 47,  76, S("NOME_EMPRESA", 30, kNome)},
        { 77,  94, PorRegra(nomeBanco, F::A)},
        { 95, 100, Z("DATA_REMESSA")},
        {101, 394, Brancos()},
        {395, 400, Literal("000001")},
    }};
    return r;
}

const Registro& DetalheCorrespondente() {
    static const Registro r{"detalhe", 400, {
        {  1,   1, Literal("1")},
        {  2,   3, Z("TIPO_INSCRICAO_EMPRESA")},
        {  4,  17, Z("INSCRICAO_EMPRESA")},
        { 18,  37, PorRegra(identificacao)},
        { 38,  62, S("SEU_NUMERO", 25, EmMaiusculas)},
        { 63,  70, PorRegra(nossoNumero8)},
        { 71,  83, PorRegra(nossoNumero13)},
        { 84,  86, Brancos()},
        { 87, 107, Brancos()},
        {108, 108, PorRegra(carteira, F::S)},
        {109, 110, Z("CODIGO_INSTRUCAO_COBRANCA")},
        {111, 120, S("NUMERO_TITULO", 10, EmMaiusculas)},
        {121, 126, Z("DATA_VENCIMENTO")},
        {127, 139, Z("VALOR")},
        {140, 142, Z("CODIGO_BANCO", 3)},
        {143, 147, Literal("00000")},
        {148, 149, Literal("01")},
        {150, 150, PorRegra(aceite)},
        {151, 156, Z("DATA_EMISSAO")},
        {157, 158, Z("INSTRUCAO_1")},
        {159, 160, Z("INSTRUCAO_2")},
        {161, 173, Z("VALOR_MORA_DIARIA")},
        {174, 179, Z("DATA_DESCONTO")},
        {180, 192, Z("VALOR_DESCONTO")},
        {193, 205, Literal("0000000000000")},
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
        {352, 381, PorRegra(sacadorAvalista, F::A, kNome)},
        {382, 391, Brancos()},
        {392, 393, Z("DIAS_PROTESTO")},
        {394, 394, PorRegra(moeda)},
        {395, 400, PorRegra(SequenciaCorrespondente)},
    }};
    return r;
}

const Registro& DetalheCorrespondenteOriginal() {
    // The four replacements cover the same positions 63 to 107 as the base's four fields but split
    // them elsewhere, so they must be changed together. Everything else follows
    // DetalheCorrespondente.
    static const Registro r = DetalheCorrespondente().com("detalhe (212, 623)", {
        { 63,  73, PorRegra(nossoNumero11)},
        { 74,  86, Brancos()},
        { 87,  89, Brancos()},
        { 90, 107, PorRegra(multa)},
    });
    return r;
}

const Registro& AvisoCessaoOriginal() {
    static const Registro r{"aviso de cessão", 400, {
        {  1,   1, Literal("2")},
        {  2,   2, Literal("0")},
        {  3,  38, Literal("Credito cedido ao Banco Original S/A")},
        { 39, 394, Brancos()},
        {395, 400, PorRegra(SequenciaCorrespondente)},
    }};
    return r;
}

const Registro& TrailerCorrespondente() {
    static const Registro r{"trailer", 400, {
        {  1,   1, Literal("9")},
        {  2, 394, Brancos()},
        {395, 400, PorRegra(SequenciaCorrespondente)},
    }};
    return r;
}
// clang-format on

namespace {

const Gerador& geradorCorrespondente() {
    static const Gerador g{
        {1},
        u"Layout \"CNAB240\" não disponível para o Banco informado."_s,
        u"Layout não disponível para o Banco informado."_s,
        &TF_ArquivoRemessaDetalhe::qryRemessaCNAB400,
        "qryRemessaCNAB400",
        [](Geracao& g) { g.escreve(CabecalhoCorrespondente()); },
        [](Geracao& g) {
            g.escreve(originalOu623(g) ? DetalheCorrespondenteOriginal() : DetalheCorrespondente());
            // The notice comes right after its detail and takes a number of its own, so each title
            // of bank 212 uses two numbers. Bank 623 gets the variant detail without it.
            if (original(g)) g.escreve(AvisoCessaoOriginal());
        },
        [](Geracao& g) { g.escreve(TrailerCorrespondente()); },
        {},
    };
    return g;
}

// Registered while the program's static objects are initialised. The tables and the generator are
// function-local statics, built on first call, so this does not depend on the order of those
// initialisers.
const RegistraLayout kRegistro("correspondente_autbank", 0, "Banco correspondente",
                               geradorCorrespondente(),
                               {&CabecalhoCorrespondente(), &DetalheCorrespondente(),
                                &DetalheCorrespondenteOriginal(), &AvisoCessaoOriginal(),
                                &TrailerCorrespondente()});

}  // namespace

}  // namespace cobranca

COBRANCA_GERADOR(correspondente_autbank, geradorCorrespondente)
