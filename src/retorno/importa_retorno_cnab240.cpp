// FEBRABAN CNAB 240 return for any bank: the bank is the registration's. Itaú (341) reads
// its own positions for the nosso número and the account, and settles by more occurrences.
#include "retorno/importa_retorno_cnab240.h"

#include <algorithm>
#include <initializer_list>

#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {
// Reads a return in which one title is spread over two records: segment T opens the line with the
// occurrence, the numbers and the keys, and segment U adds the values and dates. The lot header
// before them leaves its credit date as a working value for the date step. T reads the same areas
// in several ways, and the title and account steps choose among them by bank and by the layout
// option picked. The account step also stores the secured-billing mark that the date step tests,
// so it has to come first.
constexpr int kItau = 341;

// True when the occurrence is in the list; an empty list gives false.
bool umDe(int ocorrencia, std::initializer_list<int> codigos) {
    return std::find(codigos.begin(), codigos.end(), ocorrencia) != codigos.end();
}
}  // namespace

// Position 8 tells the record kinds apart: 0 and 9 for the file's ends, 1 and 5 for the lot's, 3
// for the details. The kinds must keep different conditions, or one record would match two of
// them.
const TipoRegistro& CabecalhoArquivoCnab240() {
    static const TipoRegistro t{"cabeçalho do arquivo", TipoRegistro::Papel::Cabecalho,
                                {{8, 8, "0"}}, {}, 240};
    return t;
}

// The credit date stays text because CreditoCnab240 has to recognise a field of zeros before it
// trusts the conversion.
const TipoRegistro& CabecalhoLoteCnab240() {
    static const TipoRegistro t{"cabeçalho do lote", TipoRegistro::Papel::Cabecalho,
                                {{8, 8, "1"}},
                                {{200, 207, ConversaoRetorno::Texto, Valor("creditoLote")}},
                                240};
    return t;
}

// Positions 106 to 130 are read whole and again as 10 + 15: "0000000012000000000000345" gives
// chaveConta 12 and chaveTitulo 345. The nosso número has three readings, of 20, 9 and 11
// characters, and the account has two; all are kept because the record kind does not know the
// bank.
const TipoRegistro& SegmentoTCnab240() {
    // clang-format off
    static const TipoRegistro t{"segmento T", TipoRegistro::Papel::Detalhe, {{8, 8, "3"}, {14, 14, "T"}}, {
        { 16,  17, ConversaoRetorno::Numero, Coluna("CODIGO_OCORRENCIA")},
        { 24,  35, ConversaoRetorno::Chave,  Valor("numeroConta")},
        { 31,  35, ConversaoRetorno::Chave,  Valor("numeroContaItau")},
        { 38,  57, ConversaoRetorno::Texto,  Valor("nossoNumero")},
        { 41,  49, ConversaoRetorno::Texto,  Valor("nossoNumeroItau")},
        { 47,  57, ConversaoRetorno::Texto,  Valor("nossoNumeroCurto")},
        {106, 130, ConversaoRetorno::Texto,  Coluna("SEU_NUMERO")},
        {106, 130, ConversaoRetorno::Texto,  Valor("identificacao")},
        {106, 115, ConversaoRetorno::Chave,  Valor("chaveConta")},
        {116, 130, ConversaoRetorno::Chave,  Valor("chaveTitulo")},
    }, 240, true};
    // clang-format on
    return t;
}

// Shares the 3 in position 8 with segment T, so the letter in position 14 is what separates them.
// Its dates have eight positions, with a four-digit year.
const TipoRegistro& SegmentoUCnab240() {
    // clang-format off
    static const TipoRegistro t{"segmento U", TipoRegistro::Papel::Complemento, {{8, 8, "3"}, {14, 14, "U"}}, {
        { 78,  92, ConversaoRetorno::Dinheiro,     Coluna("VALOR_PAGO")},
        {108, 122, ConversaoRetorno::Dinheiro,     Coluna("VALOR_DESPESA")},
        {138, 145, ConversaoRetorno::DataDDMMAAAA, Coluna("DATA_MOVIMENTO")},
        {146, 153, ConversaoRetorno::DataDDMMAAAA, Coluna("DATA_CREDITO")},
    }, 240};
    // clang-format on
    return t;
}

const TipoRegistro& TrailerLoteCnab240() {
    static const TipoRegistro t{"trailer do lote", TipoRegistro::Papel::Trailer, {{8, 8, "5"}},
                                {}, 240};
    return t;
}

const TipoRegistro& TrailerArquivoCnab240() {
    static const TipoRegistro t{"trailer do arquivo", TipoRegistro::Papel::Trailer,
                                {{8, 8, "9"}}, {}, 240};
    return t;
}

void CreditoCnab240(PreparoLinha& l) {
    // Ordinary billing leaves here with the credit date segment U gave. The mark comes from
    // ContaCnab240.
    if (l.caucionada() != 1) return;
    if (!l.valor("DATA_MOVIMENTO").isNull()) {
        l.define("DATA_CREDITO", l.valor("DATA_MOVIMENTO"));
        return;
    }
    // Zeros or a date that does not convert leave the credit date as read.
    const QString lote = l.texto("creditoLote");
    const QVariant data = DataRetorno(lote, ConversaoRetorno::DataDDMMAAAA);
    if (!lote.isEmpty() && lote != QLatin1String("00000000") && !data.isNull())
        l.define("DATA_CREDITO", data);
}

void SemMotivos(PreparoLinha& l) {
    // The text is empty but not null. This step never touches the reason table, which is why the
    // layout can leave its table pointer null.
    l.define("MOTIVO_REJEICAO", QString(""));
}

// A count of the file's T segments (1, 2, 3...); the reports keep the file's line numbers.
void LinhaDoSegmentoT(PreparoLinha& l) {
    l.define("LINHA", l.lida().ordem);
}

namespace {

void TituloCnab240(PreparoLinha& l) {
    // The second layout option is tested first, so it takes the 11-character number even for bank
    // 341.
    const char* campo = l.importacao().rgLayout.ItemIndex == 1 ? "nossoNumeroCurto"
                        : l.banco() == kItau                   ? "nossoNumeroItau"
                                                               : "nossoNumero";
    l.define("NOSSO_NUMERO", l.texto(campo));
    LinhaDoSegmentoT(l);
    EtapaTitulo(l);
}

void ContaCnab240(PreparoLinha& l) {
    // conta goes into the search holding the key from positions 106 to 115. It, original and
    // caucionada are stored after the call, so a value the search leaves alone is stored as it
    // started: the key read, 0 and 0.
    qint64 conta = l.chave("chaveConta");
    qint64 original = 0;
    int caucionada = 0;
    l.importacao().LocalizaChaveConta(
        l.banco(), l.chave(l.banco() == kItau ? "numeroContaItau" : "numeroConta"),
        l.texto("identificacao"), l.chave("chaveTitulo"), 0, conta, original, caucionada);
    l.defineCaucionada(caucionada);
    l.define("SEQUENCIAL_CONTA_CORRENTE", conta);
    l.define("SEQUENCIAL_CONTA_ORIGINAL", original);
}

void ExecucaoCnab240(PreparoLinha& l) {
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    const int ocorrencia = l.valor("CODIGO_OCORRENCIA").toInt();
    const bool movimenta = l.banco() == kItau ? umDe(ocorrencia, {6, 8, 9, 10, 17, 25, 32})
                                              : umDe(ocorrencia, {6, 9, 17, 25});
    // Occurrence 10 moves the bank account for 341 and not for the others; 6 does so for every
    // bank. On other occurrences the column is left untouched rather than set to 0.
    if (movimenta) l.define("EXECUTA_MOV_BANCARIO", 1);
}

}  // namespace

const LeiauteRetorno& LeiauteCnab240() {
    // Both of the first two layout options read the file, and TituloCnab240 tells them apart
    // later.
    static const LeiauteRetorno leiaute{
        .nome = "cnab240",
        .banco = 0,
        .nomeBanco = "CNAB 240 Febraban",
        .layouts = {LeArquivo(), LeArquivo(), Ignora(), Ignora()},
        .registros = {CabecalhoArquivoCnab240(), CabecalhoLoteCnab240(), SegmentoTCnab240(),
                      SegmentoUCnab240(), TrailerLoteCnab240(), TrailerArquivoCnab240()},
        .motivos = nullptr,
        .etapas = {.titulo = TituloCnab240,
                   .conta = ContaCnab240,
                   .datas = CreditoCnab240,
                   .motivos = SemMotivos,
                   .execucao = ExecucaoCnab240},
    };
    return leiaute;
}

namespace {
const RegistraLeiauteRetorno kRegistro(LeiauteCnab240());
}  // namespace

}  // namespace cobranca

COBRANCA_IMPORTADOR(cnab240, LeiauteCnab240)
