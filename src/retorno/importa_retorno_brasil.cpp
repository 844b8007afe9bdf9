// Banco do Brasil (1) CNAB 400 return with 7-digit agreement details, and the FIDCS EXODUS
// fund's file: the same bank's layout at other positions, read as its differences.
#include "retorno/importa_retorno_brasil.h"

#include <algorithm>
#include <iterator>

#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {
// Refusal text for the first layout slot of LeiauteBrasil. The fund's layout has its own text in
// the same slot, so a change here does not reach it.
constexpr const char* kSemCnab240Brasil = "Layout \"CNAB240\" não disponível para o Banco do Brasil.";
}  // namespace

// Header record shared by the bank and fund layouts, so moving a position here changes both
// imports. It keeps a single value, the file date, which CreditoBrasil falls back on when a detail
// has no movement date.
const TipoRegistro& CabecalhoRetornoBrasil() {
    // Positions count from 1 and include both ends, so {1, 2, "02"} tests the first two characters
    // and 95 to 100 gives six. The date stays as raw text because CreditoBrasil compares it with
    // "000000" before it accepts the converted value.
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 2, "02"}},
                                {{95, 100, ConversaoRetorno::Texto, Valor("dataCabecalho")}}};
    return t;
}

// Closing record, also shared by both layouts. The first characters tested are 0 for the header, 9
// for the trailer and 7 or 1 for the detail, so a line can match only one record type of its
// layout. A new type must keep that true.
const TipoRegistro& TrailerRetornoBrasil() {
    // The empty field list means that nothing is taken from the trailer; the line is only
    // recognised.
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {}};
    return t;
}

namespace {

// Detail line of the bank, recognised by "7" in position 1. Coluna entries name output columns,
// while Valor entries name working values that later steps read. Positions 39 to 63 are read four
// times: whole as SEU_NUMERO and as identificacao, then split into chaveConta (39 to 48, 10
// characters) and chaveTitulo (49 to 63, 15 characters). If the field moves, all four ranges must
// move together. CreditoBrasil finds DATA_MOVIMENTO and DATA_CREDITO by name, so those names must
// match in both places.
const TipoRegistro& DetalheBrasil() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "7"}}, {
        { 23,  30, ConversaoRetorno::Chave,      Valor("numeroConta")},
        { 39,  63, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 39,  63, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 39,  48, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 49,  63, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 64,  80, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        { 81,  81, ConversaoRetorno::Numero,     Coluna("TIPO_COBRANCA1")},
        { 82,  82, ConversaoRetorno::Numero,     Coluna("TIPO_COBRANCA2")},
        { 87,  88, ConversaoRetorno::Texto,      Valor("motivos")},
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

// The fund's detail: type "1", seu número and nosso número further left, a longer account
// number, and neither the billing types nor the reasons.
const TipoRegistro& DetalheFidcsExodus() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 18,  28, ConversaoRetorno::Chave,      Valor("numeroConta")},
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 38,  62, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  77, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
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

// Date step of the bank's layout. The fund's layout plugs in CreditoBrasil directly and so does
// not go through EtapaDatas.
void DatasBrasil(PreparoLinha& l) {
    EtapaDatas(l);
    // Must come after EtapaDatas, so that the credit date chosen here is the one that stays.
    CreditoBrasil(l);
}

// Reason step of the fund. Its detail reads no motivos value and its layout has no reason table,
// so there is nothing to look up and the column is filled here directly.
void SemMotivosFidcs(PreparoLinha& l) {
    l.define("MOTIVO_REJEICAO", QString(""));
}

// The fund moves the account by its own list of occurrences, not by the bank's instructions.
void ExecucaoFidcsExodus(PreparoLinha& l) {
    // The order of the codes has no effect, since the search below is linear. Adding a code here
    // makes that occurrence move the account in the fund's imports only; the bank's layout does
    // not use this step.
    static constexpr int kMovimentam[] = {1,  2,  3,  4,  5,  6,  32, 33, 67,
                                          68, 69, 77, 79, 80, 82, 83, 84};
    // Set for each line that reaches this step, before the occurrence is looked at, so an
    // occurrence outside the list still gets it.
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    // toInt gives 0 when the value is null or not a number. Since 0 is not in the list, such a
    // line does not set the account movement.
    const int ocorrencia = l.valor("CODIGO_OCORRENCIA").toInt();
    // Occurrence "06" is read as 6, is found, and sets both flags. Occurrence "10" is not found,
    // so only EXECUTA_RET_INSTRUCAO is set here and EXECUTA_MOV_BANCARIO is left untouched.
    if (std::ranges::find(kMovimentam, ocorrencia) != std::end(kMovimentam))
        l.define("EXECUTA_MOV_BANCARIO", 1);
}

}  // namespace

// Reason texts of the bank, keyed by occurrence and two-character code together, because the same
// code changes meaning: "15" is a protest under 9 but a public-body debtor under 3. A detail with
// "03" in 109 to 110 and "33" in 87 to 88 corresponds to "Nosso numero já existente". Codes are
// text, so the leading zero counts. Occurrences 5, 6, 7, 8 and 15 repeat one list, and 9, 10 and
// 20 another, so a corrected text must be changed in each copy. Under 3 the numbering has gaps,
// such as 66, 68 and 73 to 79.
const TabelaMotivos& MotivosBrasil() {
    // clang-format off
    static const TabelaMotivos tabela{
        // 02: entrada confirmada
        {2, "00", "Por meio Magnético/Teletransmissao"},
        {2, "11", "Por Via Convencional"},
        {2, "16", "Por Alteração de Código do Cedente"},
        {2, "17", "Por Alteração da Variação"},
        {2, "18", "Por Alteração da Carteira"},
        // 03: entrada rejeitada
        {3, "01", "Identificacao invalida"},
        {3, "02", "Variacao da carteira invalida"},
        {3, "03", "Valor dos juros por um dia inválido"},
        {3, "04", "Valor do desconto invalido"},
        {3, "05", "Especie de titulo invalida para carteira/variação"},
        {3, "06", "Especie de valor variavel inválido"},
        {3, "07", "Prefixo da agencia usuaria inválido"},
        {3, "08", "Valor do titulo/apolice invalido"},
        {3, "09", "Data de vencimento invalida"},
        {3, "10", "Fora do prazo /Só admissivel na carteira 11/"},
        {3, "11", "Inexistencia de margem para desconto"},
        {3, "12", "O Banco nao tem agencia na praça do sacado"},
        {3, "13", "Razões cadastrais"},
        {3, "14", "Sacado interligado com o sacador/Só admissível em cobranca simples - cart. 11 e 17"},
        {3, "15", "Titulo sacado contra orgao do Poder Público/Só admissivel na cart.11 e sem ordem de protesto"},
        {3, "16", "Titulo preenchido de forma irregular"},
        {3, "17", "Titulo rasurado"},
        {3, "18", "Ender.do sacado não localizado ou incompleto"},
        {3, "19", "Codigo do cedente invalido"},
        {3, "20", "Nome/endereco do cliente não informado/ECT/"},
        {3, "21", "Carteira invalida"},
        {3, "22", "Quantidade de valor variavel inválida"},
        {3, "23", "Faixa nosso-numero excedida"},
        {3, "24", "Valor do abatimento invalido"},
        {3, "25", "Novo numero do tit. dado pelo cedente inválido"},
        {3, "26", "Valor do IOF de seguro inválido"},
        {3, "27", "Nome do sacado/cedente inválido ou não informado"},
        {3, "28", "Data do novo vencimento inválida"},
        {3, "29", "Endereco nao informado"},
        {3, "30", "Registro de titulo já liquidado/cart.17-tipo 4/"},
        {3, "31", "Número do bordero inválido"},
        {3, "32", "Nome da pessoa autorizada inválido"},
        {3, "33", "Nosso numero já existente"},
        {3, "34", "Numero da prestacao do contrato inválido"},
        {3, "35", "percentual de desconto inválido"},
        {3, "36", "Dias para fichamento de protesto inválido"},
        {3, "37", "Data de emissao do titulo inválida"},
        {3, "38", "Data do vencimento anterior aa data da emissão do titulo"},
        {3, "39", "Comando de alteração indevido para a carteira"},
        {3, "40", "Tipo de moeda inválido"},
        {3, "41", "Abatimento nao permitido"},
        {3, "42", "CEP/UF inválido/nao compativeis /ECT/"},
        {3, "43", "Codigo de unidade variavel incompatível com a data de emissão do título"},
        {3, "44", "Dados para debito ao sacado inválidos"},
        {3, "45", "Carteira/variação encerrada"},
        {3, "46", "Convenio encerrado"},
        {3, "47", "Titulo tem valor diverso do informado"},
        {3, "48", "Motivo de baixa inválido para a carteira"},
        {3, "49", "Abatimento a cancelar nao consta do título"},
        {3, "50", "Comando incompatível com a carteira"},
        {3, "51", "Codigo do convenente inválido"},
        {3, "52", "Abatimento igual ou maior que o valor do título"},
        {3, "53", "Titulo já se encontra na situação pretendida"},
        {3, "54", "Titulo fora do prazo admitido para a conta 1"},
        {3, "55", "Novo vencimento fora dos limites da carteira"},
        {3, "56", "Titulo nao pertence ao convenente"},
        {3, "57", "Variação incompatível com a carteira"},
        {3, "58", "Impossivel a transferencia para a cart. indicada"},
        {3, "59", "Titulo vencido em transferência para a cart.51"},
        {3, "60", "Titulo com prazo superior a 179 dias em transferencia para carteira 51"},
        {3, "61", "Titulo já foi fichado para protesto"},
        {3, "62", "Alteração da situação de débito inválida para o código de responsabilidade"},
        {3, "63", "DV do nosso número inválido"},
        {3, "64", "Titulo nao passivel de débito/baixa-situação anormal"},
        {3, "65", "Titulo com ordem de não protestar-não pode ser encaminhado a cartório"},
        {3, "67", "Titulo/carnê rejeitado"},
        {3, "69", "Valor/Percentual de Juros Inválido"},
        {3, "70", "Título já se encontra isento de juros"},
        {3, "71", "Código de Juros Inválido"},
        {3, "72", "Pedido de Protesto Recusado - Cidade do Sacado Não Protesta Títulos. do sacado"},
        {3, "80", "Nosso numero invalido"},
        {3, "81", "Data para concessão do desconto inválida. Erro na data ou data anterior a de emissão"},
        {3, "82", "CEP do sacado inválido"},
        {3, "83", "Carteira/variação nao localizada no cedente"},
        {3, "84", "Titulo nao localizado na existência"},
        {3, "99", "Outros motivos"},
        // 05, 06, 07, 08 e 15: liquidações
        {5, "01", "Liquidação Normal"},
        {5, "02", "Liquidação por Conta"},
        {5, "03", "Liquidação por Saldo"},
        {5, "04", "Liquidação com Cheque a Compensar"},
        {5, "07", "Liquidação na Apresentação"},
        {5, "09", "Liquidação em Cartório"},
        {6, "01", "Liquidação Normal"},
        {6, "02", "Liquidação por Conta"},
        {6, "03", "Liquidação por Saldo"},
        {6, "04", "Liquidação com Cheque a Compensar"},
        {6, "07", "Liquidação na Apresentação"},
        {6, "09", "Liquidação em Cartório"},
        {7, "01", "Liquidação Normal"},
        {7, "02", "Liquidação por Conta"},
        {7, "03", "Liquidação por Saldo"},
        {7, "04", "Liquidação com Cheque a Compensar"},
        {7, "07", "Liquidação na Apresentação"},
        {7, "09", "Liquidação em Cartório"},
        {8, "01", "Liquidação Normal"},
        {8, "02", "Liquidação por Conta"},
        {8, "03", "Liquidação por Saldo"},
        {8, "04", "Liquidação com Cheque a Compensar"},
        {8, "07", "Liquidação na Apresentação"},
        {8, "09", "Liquidação em Cartório"},
        {15, "01", "Liquidação Normal"},
        {15, "02", "Liquidação por Conta"},
        {15, "03", "Liquidação por Saldo"},
        {15, "04", "Liquidação com Cheque a Compensar"},
        {15, "07", "Liquidação na Apresentação"},
        {15, "09", "Liquidação em Cartório"},
        // 09, 10 e 20: baixas
        {9, "00", "Solicitada pelo Cliente"},
        {9, "15", "Por protesto do título"},
        {9, "18", "Por alteração da Carteira"},
        {9, "19", "Por débito automática"},
        {9, "31", "Por liquidação anterior do título"},
        {9, "32", "Por habilitação em processo"},
        {9, "33", "Incobrável por Nosso Intermédio"},
        {9, "34", "Por estar transferido para créditos em liquidação"},
        {9, "46", "Por alteração do código do cedente"},
        {9, "47", "Por alteração da variação"},
        {9, "51", "Por acerto"},
        {9, "90", "Automática"},
        {10, "00", "Solicitada pelo Cliente"},
        {10, "15", "Por protesto do título"},
        {10, "18", "Por alteração da Carteira"},
        {10, "19", "Por débito automática"},
        {10, "31", "Por liquidação anterior do título"},
        {10, "32", "Por habilitação em processo"},
        {10, "33", "Incobrável por Nosso Intermédio"},
        {10, "34", "Por estar transferido para créditos em liquidação"},
        {10, "46", "Por alteração do código do cedente"},
        {10, "47", "Por alteração da variação"},
        {10, "51", "Por acerto"},
        {10, "90", "Automática"},
        {20, "00", "Solicitada pelo Cliente"},
        {20, "15", "Por protesto do título"},
        {20, "18", "Por alteração da Carteira"},
        {20, "19", "Por débito automática"},
        {20, "31", "Por liquidação anterior do título"},
        {20, "32", "Por habilitação em processo"},
        {20, "33", "Incobrável por Nosso Intermédio"},
        {20, "34", "Por estar transferido para créditos em liquidação"},
        {20, "46", "Por alteração do código do cedente"},
        {20, "47", "Por alteração da variação"},
        {20, "51", "Por acerto"},
        {20, "90", "Automática"},
        // 72: transferência
        {72, "00", "Transferencia de titulo de Cobrança Simples para Descontada"},
        {72, "52", "Reembolso de titulo Vendor ou Descontado"},
    };
    // clang-format on
    return tabela;
}

// Replaces the credit date of a line for which caucionada() is 1, taking the movement date first
// and the header date second. It runs inside DatasBrasil for the bank and as the whole date step
// for the fund, so a change here affects both. It needs the detail fields and dataCabecalho to
// have been read already.
void CreditoBrasil(PreparoLinha& l) {
    // With any other value the line keeps the DATA_CREDITO it already has.
    if (l.caucionada() != 1) return;
    // The movement date wins even when the file brought its own credit date: movement 10 March and
    // credit 12 March end as credit 10 March. The return keeps the header date from overwriting
    // it.
    if (!l.valor("DATA_MOVIMENTO").isNull()) {
        l.define("DATA_CREDITO", l.valor("DATA_MOVIMENTO"));
        return;
    }
    // An empty or invalid header date leaves the credit date as read.
    const QString cabecalho = l.texto("dataCabecalho");
    // The header text has the same six-digit day, month, year form as the detail dates, so
    // "150324" converts to 15 March.
    const QVariant data = DataRetorno(cabecalho, ConversaoRetorno::DataDDMMAA);
    // Both tests must pass. The zero-filled date is refused by its text, so the result does not
    // depend on how DataRetorno treats zeros, and the null test refuses what could not be
    // converted.
    if (cabecalho != QLatin1String("000000") && !data.isNull()) l.define("DATA_CREDITO", data);
}

// Describes the bank's import as data: which file layouts are accepted, which records are
// recognised, the reason table and the steps that differ. The first layout slot refuses CNAB 240
// with a message and the second reads the file. Only the date step is set, so the other steps keep
// the defaults of their type. Designated initialisers must follow the order in which the members
// are declared.
const LeiauteRetorno& LeiauteBrasil() {
    static const LeiauteRetorno leiaute{
        .nome = "brasil",
        .banco = 1,
        .nomeBanco = "Banco do Brasil",
        .nomeArquivoForaPadrao = "Nome do arquivo fora do padrão para o Banco do Brasil.",
        .layouts = {Recusa(kSemCnab240Brasil), LeArquivo(), Ignora(), Ignora()},
        .registros = {CabecalhoRetornoBrasil(), DetalheBrasil(), TrailerRetornoBrasil()},
        .motivos = &MotivosBrasil(),
        .etapas = {.datas = DatasBrasil},
    };
    return leiaute;
}

// The fund shares the bank's number, bank name, file-name message, header and trailer; nome, the
// refusal text, the detail record and the steps set it apart. The null reason table goes together
// with SemMotivosFidcs: to bring reasons in, the detail must also read a motivos field and that
// step must go. Its detail keeps the column names of the bank's, which lets CreditoBrasil serve
// both.
const LeiauteRetorno& LeiauteFidcsExodus() {
    static const LeiauteRetorno leiaute{
        .nome = "fidcs_exodus",
        .banco = 1,
        .nomeBanco = "Banco do Brasil",
        .nomeArquivoForaPadrao = "Nome do arquivo fora do padrão para o Banco do Brasil.",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para a Factoring FIDCS EXODUS."),
                    LeArquivo(), Ignora(), Ignora()},
        .registros = {CabecalhoRetornoBrasil(), DetalheFidcsExodus(), TrailerRetornoBrasil()},
        .motivos = nullptr,
        .etapas = {.datas = CreditoBrasil,
                   .motivos = SemMotivosFidcs,
                   .execucao = ExecucaoFidcsExodus},
    };
    return leiaute;
}

namespace {
// Built during static initialisation, which calls LeiauteBrasil and so builds its records and
// reason table at that moment. They are function-local statics, created on first call, so their
// place in the file does not matter.
const RegistraLeiauteRetorno kRegistroBrasil(LeiauteBrasil());
// A separate registration is needed because both layouts carry bank 1 and differ in nome.
const RegistraLeiauteRetorno kRegistroFidcsExodus(LeiauteFidcsExodus());
}  // namespace

}  // namespace cobranca

// The first argument repeats the nome of the layout that the named function returns, here and in
// the fund's line, so a rename has to be made in both places. These lines stand outside the
// namespace, after it closes.
COBRANCA_IMPORTADOR(brasil, LeiauteBrasil)
COBRANCA_IMPORTADOR(fidcs_exodus, LeiauteFidcsExodus)
