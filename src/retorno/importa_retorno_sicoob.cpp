// Sicoob (756) return: the FEBRABAN CNAB 240 file by segments (layout item 0) or a CNAB 400
// file by the Banco do Brasil rules (item 1). Neither reads reason codes.
#include "retorno/importa_retorno_sicoob.h"

#include <algorithm>
#include <iterator>

#include "frame/erro.h"
#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"
#include "retorno/importa_retorno_brasil.h"
#include "retorno/importa_retorno_cnab240.h"

namespace cobranca {

namespace {

// Reads two file formats through one layout. The record types of both stand in the same list, and
// the width of the type that matched a line tells the steps which format they are dealing with.
// The title step compares that with the layout the user picked and throws on a mismatch, then the
// date and execution steps branch on the same test. The CNAB 240 records are the shared ones with
// the bank's code added as a mark.
constexpr int kSicoob = 756;

// A CNAB 240 record of the bank: its code in positions 1-3 keeps it apart from the CNAB 400
// records the same layout reads.
TipoRegistro doSicoob(TipoRegistro t) {
    // The parameter is taken by value, so the mark goes into a copy and the shared record type
    // stays as it was for its other users.
    t.marcas.insert(t.marcas.begin(), Marca{1, 3, "756"});
    return t;
}

// This and the five functions after it follow one pattern: the marked copy is made on the first
// call and kept for the life of the program.
const TipoRegistro& CabecalhoArquivo() {
    static const TipoRegistro t = doSicoob(CabecalhoArquivoCnab240());
    return t;
}
const TipoRegistro& CabecalhoLote() {
    static const TipoRegistro t = doSicoob(CabecalhoLoteCnab240());
    return t;
}
const TipoRegistro& SegmentoT() {
    static const TipoRegistro t = doSicoob(SegmentoTCnab240());
    return t;
}
const TipoRegistro& SegmentoU() {
    static const TipoRegistro t = doSicoob(SegmentoUCnab240());
    return t;
}
const TipoRegistro& TrailerLote() {
    static const TipoRegistro t = doSicoob(TrailerLoteCnab240());
    return t;
}
const TipoRegistro& TrailerArquivo() {
    static const TipoRegistro t = doSicoob(TrailerArquivoCnab240());
    return t;
}

// The bank's own detail record, listed between the Banco do Brasil header and trailer. Positions
// 38-62 feed the column, the identification and, split after position 47, the account and title
// keys. The credit date is at 176-181 and the expense at 189-201.
const TipoRegistro& Detalhe400() {
    // clang-format off
    static const TipoRegistro t{"detalhe CNAB 400", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 32,  37, ConversaoRetorno::Chave,      Valor("numeroConta")},
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 38,  62, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  73, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {176, 181, ConversaoRetorno::DataDDMMAA, Coluna("DATA_CREDITO")},
        {189, 201, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// Tests the declared width of the record type, not the length of the text line.
bool cnab240(const PreparoLinha& l) {
    return l.lida().tipo->largura == 240;
}

// The layout item says which file the user means: a line of the other one is not read.
void TituloSicoob(PreparoLinha& l) {
    // Item 0 stands for CNAB 240, and any other index is treated as CNAB 400. The check comes
    // first, so a line of the wrong format defines nothing before the exception leaves.
    const bool item240 = l.importacao().rgLayout.ItemIndex == 0;
    if (item240 != cnab240(l))
        throw Erro(item240 ? QString("registro CNAB 400; o layout escolhido é o CNAB 240.")
                           : QString("registro CNAB 240; o layout escolhido é o CNAB 400."));
    // Both calls come before the shared title step, so what they set from the T segment is in
    // place when it runs.
    if (cnab240(l)) {
        // Positions 38-57 whatever the layout item.
        l.define("NOSSO_NUMERO", l.texto("nossoNumero"));
        LinhaDoSegmentoT(l);
    }
    EtapaTitulo(l);
}

// The credit date follows different rules in the two formats, so each goes to its own shared step.
void DatasSicoob(PreparoLinha& l) {
    if (cnab240(l))
        CreditoCnab240(l);
    else
        CreditoBrasil(l);
}

void ExecucaoSicoob(PreparoLinha& l) {
    // CNAB 400 lines take the default execution step and return, so the list below applies to CNAB
    // 240 alone.
    if (!cnab240(l)) {
        EtapaExecucao(l);
        return;
    }
    static constexpr int kMovimentam[] = {6, 9, 17};
    // Set for all CNAB 240 lines. Occurrences 6, 9 and 17 also set the bank movement flag; 2, for
    // example, does not.
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    if (std::ranges::find(kMovimentam, l.valor("CODIGO_OCORRENCIA").toInt()) !=
        std::end(kMovimentam))
        l.define("EXECUTA_MOV_BANCARIO", 1);
}

}  // namespace

// Both of the first two layout items read the file, which is why the choice between formats has to
// be enforced in TituloSicoob.
const LeiauteRetorno& LeiauteSicoob() {
    static const LeiauteRetorno leiaute{
        .nome = "sicoob",
        .banco = kSicoob,
        .nomeBanco = "Sicoob",
        .nomeArquivoForaPadrao = "Nome do arquivo fora do padrão para o Banco do Sicoob.",
        .layouts = {LeArquivo(), LeArquivo(), Ignora(), Ignora()},
        .registros = {CabecalhoArquivo(), CabecalhoLote(), SegmentoT(), SegmentoU(), TrailerLote(),
                      TrailerArquivo(), CabecalhoRetornoBrasil(), Detalhe400(),
                      TrailerRetornoBrasil()},
        .motivos = nullptr,
        .etapas = {.titulo = TituloSicoob,
                   .datas = DatasSicoob,
                   .motivos = SemMotivos,
                   .execucao = ExecucaoSicoob},
    };
    return leiaute;
}

namespace {
// The unnamed namespace gives this object internal linkage, so another source file can use the
// same name for its own registration.
const RegistraLeiauteRetorno kRegistro(LeiauteSicoob());
}  // namespace

}  // namespace cobranca

// Pairs the name used in the header's exported function with the layout function.
COBRANCA_IMPORTADOR(sicoob, LeiauteSicoob)
