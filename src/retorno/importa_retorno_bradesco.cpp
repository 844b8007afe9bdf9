// Bradesco (237) CNAB 400 return. The factoring and fund layouts built on the Bradesco file
// reuse its record kinds, its credit-date rule and its reason table.
#include "retorno/importa_retorno_bradesco.h"

#include "frame/formatacao.h"
#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

// The line kind is a function-local static, built on the first call and never changed. Other
// source files ask for it while their own namespace-scope objects are being constructed, and
// building on demand means it is ready whatever order those files initialize in.
const TipoRegistro& CabecalhoRetornoBradesco() {
    // Positions count from 1 and include both ends: "02" must fill positions 1-2, and 380-385 are
    // the six characters of a DDMMAA date. The date is kept under a working name so that the
    // credit step of later detail lines can fall back on it.
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 2, "02"}},
                                {{380, 385, ConversaoRetorno::DataDDMMAA, Valor("creditoCabecalho")}}};
    return t;
}

// Several ranges overlap on purpose. Positions 38-62 are kept whole as SEU_NUMERO and also cut
// into chaveConta (the first 10 characters) and chaveTitulo (the other 15), while numeroConta lies
// inside identificacao. The dates at 111-116 and 296-301 are each read twice, once converted and
// once as text, because CreditoBradesco tests the raw text for blanks and then copies the
// converted value. Steps find these values by name, so renaming one here means renaming it in the
// steps and in the lists that other layouts pass to troca.
const TipoRegistro& DetalheRetornoBradesco() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 21,  37, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 31,  36, ConversaoRetorno::Chave,      Valor("numeroConta")},
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 71,  81, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {111, 116, ConversaoRetorno::Texto,      Valor("textoOcorrencia")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},  // tariff
        {189, 201, ConversaoRetorno::Dinheiro,   Valor("outrasDespesas")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {296, 301, ConversaoRetorno::DataDDMMAA, Valor("dataCredito")},
        {296, 301, ConversaoRetorno::Texto,      Valor("textoCredito")},
        {319, 338, ConversaoRetorno::Texto,      Valor("motivos")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

const TipoRegistro& TrailerRetornoBradesco() {
    // Recognized by its first character alone and read for no fields. The first characters 0, 1
    // and 9 keep the header, detail and trailer kinds apart, so a line can match only one of them.
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {}};
    return t;
}

// Reasons are keyed by occurrence and code together, because the same code changes meaning: "04"
// is a disallowed occurrence under 3 but "Tarifa de protesto" under 28, and "00" is "Ocorrência
// aceita" under 2 but "Baixa Comandada" under 10. A reason that applies to several occurrences
// therefore needs a row under each one.
const TabelaMotivos& MotivosBradesco() {
    // The codes are text with their leading zero, matching the motivos field, which is read as
    // Texto; a row written with "4" would be a different code from "04".
    static const TabelaMotivos tabela{
        // 02: entrada confirmada
        {2, "00", "Ocorrência aceita"},
        {2, "17", "Data de vencimento anterior a data de emissão"},
        {2, "21", "Espécie do Título inválido"},
        {2, "24", "Data da emissão inválida"},
        {2, "38", "Prazo para protesto inválido"},
        {2, "39", "Pedido para protesto não permitido para título"},
        {2, "43", "Prazo para baixa e devolução inválido"},
        {2, "45", "Nome do Sacado inválido"},
        {2, "46", "Tipo/num. de inscrição do Sacado inválidos"},
        {2, "47", "Endereço do Sacado não informado"},
        {2, "48", "CEP irregular"},
        {2, "50", "CEP referente a Banco correspondente"},
        {2, "53", "Nº de inscrição do Sacador/avalista inválidos  (CPF/CGC)"},
        {2, "54", "Sacador/avalista não informado"},
        {2, "67", "Débito automático agendado"},
        {2, "68", "Débito não agendado - erro nos dados de remessa"},
        {2, "69", "Débito não agendado - Sacado não consta no cadastro de autorizante"},
        {2, "70", "Débito não agendado - Cedente não autorizado pelo Sacado"},
        {2, "71", "Débito não agendado - Cedente não participa da modalidade de débito automático"},
        {2, "72", "Débito não agendado - Código de moeda diferente de R$"},
        {2, "73", "Débito não agendado -  Data de vencimento inválida"},
        {2, "75", "Débito não agendado - Tipo do número de inscrição do sacado debitado inválido"},
        {2, "86", "Seu número do documento inválido"},
        // 03: entrada rejeitada
        {3, "02", "Código do registro detalhe inválido"},
        {3, "03", "Código da ocorrência inválida"},
        {3, "04", "Código de ocorrência não permitida para a carteira"},
        {3, "05", "Código de ocorrência não numérico"},
        {3, "07", "Agência/conta/Digito - |Inválido"},
        {3, "08", "Nosso número inválido"},
        {3, "09", "Nosso número duplicado"},
        {3, "10", "Carteira inválida"},
        {3, "16", "Data de vencimento inválida"},
        {3, "18", "Vencimento fora do prazo de operação"},
        {3, "20", "Valor do Título inválido"},
        {3, "21", "Espécie do Título inválida"},
        {3, "22", "Espécie não permitida para a carteira"},
        {3, "24", "Data de emissão inválida"},
        {3, "38", "Prazo para protesto inválido"},
        {3, "44", "Agência Cedente não prevista"},
        {3, "50", "CEP irregular - Banco Correspondente"},
        {3, "63", "Entrada para Título já cadastrado"},
        {3, "68", "Débito não agendado - erro nos dados de remessa"},
        {3, "69", "Débito não agendado - Sacado não consta no cadastro de autorizante"},
        {3, "70", "Débito não agendado - Cedente não autorizado pelo Sacado"},
        {3, "71", "Débito não agendado - Cedente não participa da modalidade de débito automático"},
        {3, "72", "Débito não agendado - Código de moeda diferente de R$"},
        {3, "73", "Débito não agendado - Data de vencimento inválida"},
        {3, "74", "Débito não agendado - Conforme seu pedido, Título não registrado"},
        {3, "75", "Débito não agendado - Tipo de número de inscrição do debitado inválido"},
        // 09: baixado automaticamente
        {9, "10", "Baixa comandada pelo cliente"},
        // 10: baixado conforme instruções
        {10, "00", "Baixa Comandada"},
        {10, "14", "Título Protestado"},
        {10, "15", "Título excluído"},
        // 24: entrada rejeitada por CEP irregular
        {24, "48", "CEP inválido"},
        // 27: baixa rejeitada
        {27, "04", "Código de ocorrência não permitido para a carteira"},
        {27, "07", "Agência/Conta/dígito inválidos"},
        {27, "08", "Nosso número inválido"},
        {27, "10", "Carteira inválida"},
        {27, "15", "Carteira/Agência/Conta/nosso número inválidos"},
        {27, "40", "Título com ordem de protesto emitido"},
        {27, "42", "Código para baixa/devolução via Telebradesco inválido"},
        {27, "60", "Movimento para Título não cadastrado"},
        {27, "77", "Transferência para desconto não permitido para a carteira"},
        {27, "85", "Título com pagamento vinculado"},
        // 28: débito de tarifas e custas
        {28, "03", "Tarifa de sustação"},
        {28, "04", "Tarifa de protesto"},
        {28, "08", "Custas de protesto"},
        // 30: alteração de outros dados rejeitada
        {30, "01", "Código do Banco inválido"},
        {30, "04", "Código de ocorrência não permitido para a carteira"},
        {30, "05", "Código da ocorrência não numérico"},
        {30, "08", "Nosso número inválido"},
        {30, "15", "Característica da cobrança imcopátivel"},
        {30, "16", "Data de vencimento inválido"},
        {30, "17", "Data de vencimento anterior a data de emissão"},
        {30, "18", "Vencimento fora do prazo de operação"},
        {30, "24", "Data de emissão Inválida"},
        {30, "29", "Valor do desconto maior/igual ao valor do Título"},
        {30, "30", "Desconto a conceder não confere"},
        {30, "31", "Concessão de desconto já existente ( Desconto anterior )"},
        {30, "33", "Valor do abatimento inválido"},
        {30, "34", "Valor do abatimento maior/igual ao valor do Título"},
        {30, "38", "Prazo para protesto inválido"},
        {30, "39", "Pedido de protesto não permitido para o Título"},
        {30, "40", "Título com ordem de protesto emitido"},
        {30, "42", "Código para baixa/devolução inválido"},
        {30, "60", "Movimento para Título não cadastrado"},
        {30, "85", "Título com Pagamento Vinculado"},
        // 32: instrução rejeitada
        {32, "01", "Código do Banco inválido"},
        {32, "02", "Código do registro detalhe inválido"},
        {32, "04", "Código de ocorrência não permitido para a carteira"},
        {32, "05", "Código de ocorrência não numérico"},
        {32, "07", "Agência/Conta/dígito inválidos"},
        {32, "08", "Nosso número inválido"},
        {32, "10", "Carteira inválida"},
        {32, "15", "Características da cobrança incompatíveis"},
        {32, "16", "Data de vencimento inválida"},
        {32, "17", "Data de vencimento anterior a data de emissão"},
        {32, "18", "Vencimento fora do prazo de operação"},
        {32, "20", "Valor do título inválido"},
        {32, "21", "Espécie do Título inválida"},
        {32, "22", "Espécie não permitida para a carteira"},
        {32, "24", "Data de emissão inválida"},
        {32, "28", "Código de desconto via Telebradesco inválido"},
        {32, "29", "Valor do desconto maior/igual ao valor do Título"},
        {32, "30", "Desconto a conceder não confere"},
        {32, "31", "Concessão de desconto - Já existe desconto anterior"},
        {32, "33", "Valor do abatimento inválido"},
        {32, "34", "Valor do abatimento maior/igual ao valor do Título"},
        {32, "36", "Concessão abatimento - Já existe abatimento anterior"},
        {32, "38", "Prazo para protesto inválido"},
        {32, "39", "Pedido de protesto não permitido para o Título"},
        {32, "40", "Título com ordem de protesto emitido"},
        {32, "41", "Pedido cancelamento/sustação para Título sem instrução de protesto"},
        {32, "42", "Código para baixa/devolução inválido"},
        {32, "45", "Nome do Sacado não informado"},
        {32, "46", "Tipo/número de inscrição do Sacado inválidos"},
        {32, "47", "Endereço do Sacado não informado"},
        {32, "48", "CEP Inválido"},
        {32, "50", "CEP referente a um Banco correspondente"},
        {32, "53", "Tipo de inscrição do sacador avalista inválidos"},
        {32, "60", "Movimento para Título não cadastrado"},
        {32, "85", "Título com pagamento vinculado"},
        {32, "86", "Seu número inválido"},
        // 35: desagendamento do débito automático
        {35, "81", "Tentativas esgotadas, baixado"},
        {35, "82", "Tentativas esgotadas, pendente"},
    };
    // Layouts keep the address of this table rather than a copy, so it has to live as long as they
    // do, which the static storage ensures.
    return tabela;
}

// Takes two values that the detail line has already read, so a layout using this step needs both
// VALOR_DESPESA and outrasDespesas among its fields.
void SomaDespesasBradesco(PreparoLinha& l) {
    // The sum replaces the tariff in the same column: a tariff of 1.50 and other expenses of 2.25
    // leave 3.75. Rounding to two places drops any binary residue of the addition. The step is
    // meant for one run per line, since a second would start from the total.
    l.define("VALOR_DESPESA", Arredonda(l.numero("VALOR_DESPESA") + l.numero("outrasDespesas"), 2));
}

// Depends on the account step, which settles whether the billing is secured; caucionada() has to
// be set before this runs.
void CreditoBradesco(PreparoLinha& l) {
    // Filling the datas slot with this function takes the place of the common date step, so that
    // step is called by hand first. DATA_CREDITO is then defined after it, and this rule has the
    // last word.
    EtapaDatas(l);
    // Secured billing is credited on the occurrence date; a blank date (zeros are not blank)
    // takes the header's.
    const bool caucionada = l.caucionada() == 1;
    // The text tested and the date copied must come from the same positions. With ordinary
    // billing, "150324" at 296-301 gives 15/03/24 through dataCredito, and six spaces there give
    // the header's date. With secured billing the same choice is made on 111-116, and whatever
    // stands at 296-301 is not looked at.
    if (l.texto(caucionada ? "textoOcorrencia" : "textoCredito").isEmpty())
        l.define("DATA_CREDITO", l.valor("creditoCabecalho"));
    else
        l.define("DATA_CREDITO", l.valor(caucionada ? "DATA_MOVIMENTO" : "dataCredito"));
}

// Assembles the record kinds, the reason table and the two steps above into one description. Steps
// that are not named in etapas keep the defaults of EtapasImportacao.
const LeiauteRetorno& LeiauteBradesco() {
    // The entries of layouts go by position, and the first one is the CNAB240 refusal, so
    // reordering them changes which layout is refused, read or ignored. The record kinds stand as
    // header, detail, trailer. Designated initializers must follow the order in which the members
    // are declared, so a new one has to be put in its proper place.
    static const LeiauteRetorno leiaute{
        .nome = "bradesco",
        .banco = 237,
        .nomeBanco = "Bradesco",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Bradesco."), LeArquivo(),
                    LeArquivo(), Ignora()},
        .registros = {CabecalhoRetornoBradesco(), DetalheRetornoBradesco(),
                      TrailerRetornoBradesco()},
        .motivos = &MotivosBradesco(),
        .etapas = {.datas = CreditoBradesco, .despesas = SomaDespesasBradesco},
    };
    // The same object comes back on each call, so callers may hold on to the reference until the
    // program ends.
    return leiaute;
}

namespace {
// Constructed for its effect alone while static objects are initialized; nothing refers to it by
// name. Its argument builds the layout at that moment, along with the record kinds and the reason
// table.
const RegistraLeiauteRetorno kRegistro(LeiauteBradesco());
}  // namespace

}  // namespace cobranca

// Stands outside the namespace because the header declares the exported function at global scope.
// The layout function is named here without being called.
COBRANCA_IMPORTADOR(bradesco, LeiauteBradesco)
