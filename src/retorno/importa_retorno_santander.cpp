// Santander (33) CNAB 400 return. The Banespa form reads the same positions without the
// account number, leaves the operation date alone and settles by a fixed list of occurrences.
#include "retorno/importa_retorno_santander.h"

#include <algorithm>
#include <iterator>

#include "retorno/contrato_importador.h"
#include "retorno/importa_retorno_bradesco.h"
#include "retorno/importa_retorno_cnab240.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {

// Describes two forms of one bank's return with a single set of positions. The Banespa detail
// record is the base, and the Santander one is a copy of it with one more field. Both layouts
// share the header, the trailer, the title step and the expense step, and part ways in the date
// and execution steps. They carry the same bank code, so their names are what tells them apart.
constexpr int kSantander = 33;

// Matched by its first character and read for no fields.
const TipoRegistro& cabecalho() {
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 1, "0"}}, {}};
    return t;
}

// Like the header, it has a mark but no fields.
const TipoRegistro& trailer() {
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {}};
    return t;
}

// Positions 18-37 are read twice, once for the column of the row and once as a value for the
// steps. Since the Santander record starts as a copy of this one, a change here alters both forms.
const TipoRegistro& detalheBanespa() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 18,  37, ConversaoRetorno::Texto,      Coluna("IDENTIFICACAO_EMPRESA")},
        { 18,  37, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  70, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {189, 201, ConversaoRetorno::Dinheiro,   Valor("outrasDespesas")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {296, 301, ConversaoRetorno::DataDDMMAA, Coluna("DATA_CREDITO")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// Santander also gives the account number inside the company identification.
const TipoRegistro& detalheSantander() {
    // The lambda runs once, on the first call, and works on a copy, so the Banespa record keeps
    // its own field list. Positions 22-29 are the fifth to the twelfth character of the company
    // identification at 18-37.
    static const TipoRegistro t = [] {
        TipoRegistro d = detalheBanespa();
        d.campos.push_back({22, 29, ConversaoRetorno::Numero, Valor("numeroConta")});
        return d;
    }();
    return t;
}

// Used by both layouts. The null is set before the shared step because neither record reads this
// column.
void tituloSantander(PreparoLinha& l) {
    l.define("CODIGO_EMPRESA_BANCO", QVariant());  // a number column: blank is null
    EtapaTitulo(l);
}

// The instruction flag is set for each line, the bank movement flag just for the four listed
// occurrences. Occurrence 6 sets both, while 9 sets the first and leaves the second untouched. An
// occurrence that does not convert becomes 0, which is not in the list.
void execucaoBanespa(PreparoLinha& l) {
    static constexpr int kLiquidam[] = {6, 7, 8, 15};
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    if (std::ranges::find(kLiquidam, l.valor("CODIGO_OCORRENCIA").toInt()) != std::end(kLiquidam))
        l.define("EXECUTA_MOV_BANCARIO", 1);
}

}  // namespace

// Names neither a date nor an execution step, so the defaults of the struct apply. There is no
// reason table, and the reason step is SemMotivos to go with that.
const LeiauteRetorno& LeiauteSantander() {
    static const LeiauteRetorno leiaute{
        .nome = "santander",
        .banco = kSantander,
        .nomeBanco = "Santander",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Santander."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {cabecalho(), detalheSantander(), trailer()},
        .motivos = nullptr,
        .etapas = {.titulo = tituloSantander,
                   .despesas = SomaDespesasBradesco,
                   .motivos = SemMotivos},
    };
    return leiaute;
}

// Here both of those steps are given explicitly: dates are skipped and execucaoBanespa replaces
// the default execution.
const LeiauteRetorno& LeiauteBanespa() {
    static const LeiauteRetorno leiaute{
        .nome = "banespa",
        .banco = kSantander,
        .nomeBanco = "Santander Banespa",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Santander Banespa."),
                    LeArquivo(), Ignora(), Ignora()},
        .registros = {cabecalho(), detalheBanespa(), trailer()},
        .motivos = nullptr,
        .etapas = {.titulo = tituloSantander,
                   .datas = PulaEtapa,
                   .despesas = SomaDespesasBradesco,
                   .motivos = SemMotivos,
                   .execucao = execucaoBanespa},
    };
    return leiaute;
}

namespace {
// Each call builds its layout if it does not exist yet, so registration does not depend on the
// order of other static objects.
const RegistraLeiauteRetorno kSantanderRetorno(LeiauteSantander());
const RegistraLeiauteRetorno kBanespaRetorno(LeiauteBanespa());
}  // namespace

}  // namespace cobranca

// Must stay at global scope, where the header declares the exported functions.
COBRANCA_IMPORTADOR(santander, LeiauteSantander)
COBRANCA_IMPORTADOR(banespa, LeiauteBanespa)
