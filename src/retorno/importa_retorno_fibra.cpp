// Banco Fibra (224) CNAB 400 return. Versions 3 and 4 read one and the same file.
#include "retorno/importa_retorno_fibra.h"

#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {

// Describes the bank's layouts as data and passes them through one builder. A detail record says
// which positions become columns and which become working values, a reason table supplies the
// texts, and the builder takes both together with a date step. The first version has its own
// record and table; the other two share theirs and differ by name alone. After the positions are
// read, TituloFibra settles the company code before the common title step. The header and trailer
// kinds and the reason tables lie outside the unnamed namespace, so other layouts can use them and
// a change may reach further than this bank.
constexpr int kFibra = 224;

// Positions count from 1 and include both ends. SEU_NUMERO is read whole, 38 to 62, and again in
// two parts, ten positions for the account key and fifteen for the title key:
// "0000000007000000000000123" gives chaveConta 7 and chaveTitulo 123. If the range of the whole
// changes, the parts must follow. The identification is likewise read twice, once as a stored
// column and once as a working value for the steps, here over twelve positions. The reasons come
// as one block of twenty characters, 302 to 321, right after the credit date.
const TipoRegistro& detalheV1() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 18,  29, ConversaoRetorno::Texto,      Coluna("IDENTIFICACAO_EMPRESA")},
        { 18,  29, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  70, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {296, 301, ConversaoRetorno::DataDDMMAA, Coluna("DATA_CREDITO")},
        {302, 321, ConversaoRetorno::Texto,      Valor("motivos")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// Keeps the first version's positions for the title numbers, the occurrence, the amounts and the
// line number, and moves the rest. The identification grows from 12 to 20 positions, ending at 37,
// just before SEU_NUMERO. The reasons shrink to eight characters at 378 to 385, and the credit
// date follows them at 386 to 391. Reading such a file with the first record would take the credit
// date and the reasons from the wrong places. Position 108 is new and read twice, as the column
// CARTEIRA_BANCO and as the working value carteira.
const TipoRegistro& detalheV3() {
    // clang-format off
    static const TipoRegistro t{"detalhe v3", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 18,  37, ConversaoRetorno::Texto,      Coluna("IDENTIFICACAO_EMPRESA")},
        { 18,  37, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 38,  62, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  70, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {108, 108, ConversaoRetorno::Numero,     Coluna("CARTEIRA_BANCO")},
        {108, 108, ConversaoRetorno::Numero,     Valor("carteira")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {378, 385, ConversaoRetorno::Texto,      Valor("motivos")},
        {386, 391, ConversaoRetorno::DataDDMMAA, Coluna("DATA_CREDITO")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// The bank sends no company code: the line stores it empty.
void TituloFibra(PreparoLinha& l) {
    // Null says that there is no code, which 0 would not: it could be taken for a company numbered
    // 0. What the file does say about the company is kept as text in IDENTIFICACAO_EMPRESA.
    l.define("CODIGO_EMPRESA_BANCO", QVariant());  // a number column: blank is null
    // The common title step runs once the company code is settled, and the versions all reach it
    // through here.
    EtapaTitulo(l);
}

// Collects what the versions have in common: the bank, the layout options, the header and trailer,
// and the title step. The name, the detail record, the reason table and the date step are the only
// differences allowed between versions, so something new that varies needs another parameter.
LeiauteRetorno leiaute(const char* nome, const TipoRegistro& detalhe, const TabelaMotivos& motivos,
                       Etapa datas) {
    // The detail record is copied into the layout, but the reason table is kept by address. The
    // table passed in must therefore live as long as the layout, which holds for the static tables
    // below and would not for a temporary. The steps for the account, the reasons and the
    // execution are not named, so they keep the defaults of their type. Of the four layout options
    // the first is refused with a message, the second reads the file and the other two are
    // ignored.
    return LeiauteRetorno{
        .nome = nome,
        .banco = kFibra,
        .nomeBanco = "Fibra",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Fibra."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {CabecalhoRetorno400(), detalhe, TrailerRetorno400()},
        .motivos = &motivos,
        .etapas = {.titulo = TituloFibra, .datas = datas},
    };
}

}  // namespace

// A 0 in position 1 is the whole test, and no field is read, so the header contributes no value to
// the lines that follow. A layout that needs something from its header, such as an account number,
// has to bring a header kind of its own.
const TipoRegistro& CabecalhoRetorno400() {
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 1, "0"}}, {}};
    return t;
}

// Like the header, it names no fields: a line starting with 9 is recognised as the end record and
// produces no title. Its mark must differ from the 0 of the header and the 1 of the details, since
// position 1 is all that separates the three.
const TipoRegistro& TrailerRetorno400() {
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {}};
    return t;
}

// The first version's reasons, in capitals as stored. The occurrence is part of the key because
// the bank reuses its codes: "01" is "CARTEIRA INVÁLIDA" under occurrence 3 and
// "INSTRUÇÃO/OCORRÊNCIA NÃO EXISTENTE" under 16. Adding a code under the wrong occurrence would
// leave it unfound for the lines that need it.
const TabelaMotivos& MotivosFibra() {
    // Each entry holds the occurrence, the code and the text. The occurrence is a number, while
    // the code is text and keeps its leading zero. Four occurrences are covered: 3, 15, 16 and 17.
    static const TabelaMotivos tabela{
        {3, "01", "CARTEIRA INVÁLIDA"},
        {3, "04", "CÓDIGO OCORRÊNCIA INVÁLIDA"},
        {3, "05", "CPF/CGC SACADA = CEDENTE"},
        {3, "06", "DATA DESCONTO POSTERIOR AO VENCIMENTO"},
        {3, "07", "DATA EMISSÃO INVÁLIDA"},
        {3, "08", "DATA VENCIMENTO INVÁLIDA"},
        {3, "09", "DIGITO NOSSO NUMERO COM ERRO"},
        {3, "10", "ESPECIE DOCUMENTO INVALIDO"},
        {3, "11", "ESTADO INVALIDO"},
        {3, "12", "CEP IRREGULAR"},
        {3, "13", "FALTA CIDADE"},
        {3, "14", "CPF/CGC DO SACADO INVALIDO"},
        {3, "15", "FALTA ENDEREÇO"},
        {3, "16", "FALTA ESTADO"},
        {3, "18", "FALTA NOME DO SACADO"},
        {3, "19", "FALTA NUMERO DO CONTRATO"},
        {3, "20", "FALTA VALOR DESCONTO"},
        {3, "21", "FALTA VENCIMENTO DESCONTO"},
        {3, "22", "CODIGO INSTRUÇÃO INVALIDA"},
        {3, "23", "NOSSO NÚMERO INVÁLIDO"},
        {3, "24", "NOVO VENCIMENTO IQUAL AO DO TITULO"},
        {3, "25", "PRAZO PROTESTO INVÁLIDO"},
        {3, "26", "NOSSO NUMERO NÃO CADASTRADO"},
        {3, "27", "TITULO JÁ CADASTRADO"},
        {3, "28", "TITULO JÁ DEVOLVIDO"},
        {3, "29", "TITULO JÁ LIQUIDADO"},
        {3, "30", "TITULO JÁ REEMBOLSADO"},
        {3, "31", "VALOR ABATIMENTO INVÁLIDO"},
        {3, "32", "FALTA VALOR ABATIMENTO INVÁLIDO"},
        {3, "33", "CÓDIGO COBRADOR NÃO CADASTRADO"},
        {3, "34", "VENCIMENTO INVALIDO"},
        {3, "35", "ENTRADA TITULO JA CADASTRADO"},
        {3, "37", "SACADO BLOQUEADO"},
        {3, "38", "VALOR JUROS E MORA INVALIDO"},
        {3, "40", "VALOR TITULO INVALIDO"},
        {3, "41", "CODIGO DO SERVICO INVALIDO"},
        {3, "42", "NOVO VCTO MENOR QUE O DA ENTRADA"},
        {3, "43", "DESTINAÇÃO AUTOMÁTICA INVÁLIDA"},
        {3, "44", "NOVO VCTO IQUAL QUE O DA ENTRADA"},
        {3, "45", "ESPECIE DE DOCUMENTO INEXISTENTE"},
        {3, "46", "TIPO DE OPERAÇÃO INVALIDA"},
        {3, "47", "TIPO DE OPERAÇÃO INEXISTENTE"},
        {3, "48", "DIGITO DO CONTRATO INVALIDO"},
        {3, "49", "CONTRATO JA CADASTRADO"},
        {3, "50", "FALTA VALOR DO TITULO"},
        {3, "51", "DATA VENCIMENTO ANTERIOR A EMISSÃO"},
        {3, "52", "DATA DESCONTO INVALIDO"},
        {3, "53", "BANCO OU AGENCIA COBRADORA INEXISTENTE"},
        {3, "54", "CODIGO PESSOA INVALIDO"},
        {3, "55", "FALTA CGC/CPF DO SACADO"},
        {3, "56", "FALTA NUMERAÇÃO - BLOQUETE EMITIDO"},
        {3, "57", "TITULO PRE-NUMERADO JA EXISTENTE"},
        {3, "58", "ACEITE INVALIDO PARA ESPECIE  DOCUMENTO"},
        {3, "59", "PROIBIDO ALTERAR VENC. TIT DESCONTADO"},
        {3, "60", "MOEDA  INVALIDA"},
        {3, "61", "AGÊNCIA CEDENTE NÃO CADASTRADA"},
        {3, "62", "COBRADOR PREFERÊNCIAL NÃO CADASTRADO"},
        {3, "63", "FALTA VENCIMENTO DESCONTO 2"},
        {3, "64", "SEU NÚMERO NÃO ENCONTRADO"},
        {3, "65", "SEU NÚMERO DUPLICADO"},
        {3, "66", "SOLITAÇÃO BAIXA PARA TÍTULO DESCONTADO"},
        {3, "67", "SOLICITAÇÃO BAIXA TÍTULO NÃO CADASTRADO"},
        {3, "68", "NOSSO NUMERO DUPLICADO"},
        {3, "70", "LIMITE DE VENCIMENTO INVÁLIDO"},
        {3, "71", "NÚMERO DO CHEQUE DUPLICADO"},
        {3, "73", "TÍTULO BAIXADO POR DECURSO DE PRAZO"},
        {3, "74", "TÍTULO COM ORDEM DE PROTESTO EMITIDO"},
        {3, "75", "TARIFA DE PROTESTO"},
        {3, "76", "CUSTAS DE PROTESTO"},
        {3, "77", "CEP REFERENTE A BANCO CORRESPONDENTE"},
        {3, "81", "VALOR DO TÍTULO DIVERGENTE"},
        {3, "82", "TARIFA DE SUSTAÇÃO"},
        {3, "83", "TÍTULO PROTESTADO"},
        {3, "84", "CÓDIGO CORRESPONDENTE INVÁLIDO"},
        {3, "85", "CÓDIGO CORRESPONDENTE DUPLICADO"},
        {3, "86", "TÍTULO PAGO COM CHEQUE"},
        {3, "87", "PEDIDO DE PROTESTO INVÁLIDO"},
        {15, "01", "CARTEIRA/Nº NÚMERO NÃO NUMÉRICO"},
        {15, "04", "NOSSO NÚMERO EM DUPLICIDADE NUM MESMO MOVIMENTO"},
        {15, "05", "SOLICITAÇÃO DE BAIXA PARA TÍTULO JÁ BAIXADO OU LIQUIDADO"},
        {15, "06", "SOLICITAÇÃO DE BAIXA PARA TÍTULO NÃO REGISTRADO NO SISTEMA"},
        {15, "07", "COBRANÇA PRAZO CURTO - SOLICITAÇÃO DE BAIXA P/ TÍTULO NÃO REGISTRADO NO SISTEMA"},
        {15, "08", "SOLICITAÇÃO DE BAIXA PARA TÍTULO EM FLOATING"},
        {16, "01", "INSTRUÇÃO/OCORRÊNCIA NÃO EXISTENTE"},
        {16, "06", "NOSSO NÚMERO IGUAL A ZEROS"},
        {16, "09", "CGC/CPF  DO SACADOR/AVALISTA INVÁLIDO"},
        {16, "10", "VALOR DO ABATIMENTO IGUAL OU MAIOR QUE O VALOR DO TÍTULO"},
        {16, "14", "REGISTRO EM DUPLICIDADE"},
        {16, "15", "CGC/CPF INFORMADO SEM NOME DO SACADOR/AVALISTA"},
        {16, "21", "TÍTULO NÃO REGISTRADO NO SISTEMA"},
        {16, "22", "TÍTULO BAIXADO OU LIQUIDADO"},
        {16, "23", "INSTRUÇÃO NÃO ACEITA POR TER SIDO EMITIDO ÚLTIMO AVISO AO SACADO"},
        {16, "24", "INSTRUÇÃO INCOMPATÍVEL - EXISTE INSTRUÇÃO DE PROTESTO PARA O TÍTULO"},
        {16, "25", "INSTRUÇÃO INCOMPATÍVEL - NÃO EXISTE INSTRUÇÃO DE PROTESTO PARA O TÍTULO"},
        {16, "26", "INSTRUÇÃO NÃO ACEITA POR TER SIDO EMITIDO ÚLTIMO AVISO AO SACADO"},
        {16, "27", "INSTRUÇÃO NÃO ACEITA POR NÃO TER SIDO EMITIDA A ORDEM DE PROTESTO AO CARTÓRIO"},
        {16, "28", "JÁ EXISTE UMA MESMA INSTRUÇÃO CADASTRADA ANTERIORMENTE PARA O TÍTULO"},
        {16, "29", "VALOR LÍQUIDO + VALOR DO ABATIMENTO DIFERENTE DO VALOR DO TÍTULO REGISTRADO, OU VALOR DO ABATIMENTO MAIOR QUE 90% DO VALOR DO TÍTULO"},
        {16, "30", "EXISTE UMA INSTRUÇÃO DE NÃO PROTESTAR ATIVA PARA O TÍTULO"},
        {16, "31", "EXISTE UMA OCORRÊNCIA DO SACADO QUE BLOQUEIA A INSTRUÇÃO"},
        {16, "32", "DEPOSITÁRIA DO TÍTULO = 9999 OU CARTEIRA NÃO ACEITA PROTESTO"},
        {16, "33", "ALTERAÇÃO DE VENCIMENTO IGUAL À REGISTRADA NO SISTEMA OU QUE TORNA O TÍTULO VENCIDO"},
        {16, "34", "INSTRUÇÃO DE EMISSÃO DE AVISO DE COBRANÇA PARA TÍTULO VENCIDO ANTES DO VENCIMENTO"},
        {16, "35", "SOLICITAÇÃO DE CANCELAMENTO DE INSTRUÇÃO INEXISTENTE"},
        {16, "36", "TÍTULO SOFRENDO ALTERAÇÃO DE CONTROLE (AGÊNCIA/CONTA/CARTEIRA/NOSSO NÚMERO)"},
        {16, "37", "INSTRUÇÃO NÃO PERMITIDA PARA A CARTEIRA"},
        {17, "02", "AGÊNCIA COBRADORA INVÁLIDA OU COM O MESMO CONTEÚDO"},
        {17, "04", "SIGLA DO ESTADO INVÁLIDA"},
        {17, "05", "DATA DE VENCIMENTO INVÁLIDA OU COM O MESMO CONTEÚDO"},
        {17, "06", "VALOR DO TÍTULO COM OUTRA ALTERAÇÃO SIMULTÂNEA"},
        {17, "08", "NOME DO SACADO COM O MESMO CONTEÚDO"},
        {17, "09", "AGÊNCIA/CONTA INCORRETA"},
        {17, "11", "CEP INVÁLIDO"},
        {17, "13", "SEU NÚMERO COM O MESMO CONTEÚDO"},
        {17, "16", "ABATIMENTO/ALTERAÇÃO DO VALOR DO TÍTULO OU SOLICITAÇÃO DE BAIXA BLOQUEADA"},
        {17, "21", "AGÊNCIA COBRADORA NÃO CONSTA NO CADASTRO DE DEPOSITÁRIA OU EM ENCERRAMENTO"},
        {17, "53", "INSTRUÇÃO COM O MESMO CONTEÚDO"},
        {17, "54", "DATA VENCIMENTO PARA BANCOS CORRESPONDENTES INFERIOR AO ACEITO PELO BANCO"},
        {17, "55", "ALTERAÇÕES IGUAIS PARA O MESMO CONTROLE (AGÊNCIA/CONTA/CARTEIRA/NOSSO NÚMERO)"},
        {17, "56", "CGC/CPF INVÁLIDO NÃO NUMÉRICO OU ZERADO"},
        {17, "57", "PRAZO DE VENCIMENTO INFERIOR A 15 DIAS"},
        {17, "60", "VALOR DE IOF - ALTERAÇÃO NÃO PERMITIDA PARA CARTEIRAS DE N.S. - MOEDA VARIÁVEL"},
        {17, "61", "TÍTULO JÁ BAIXADO OU LIQUIDADO OU NÃO EXISTE TÍTULO CORRESPONDENTE NO SISTEMA"},
        {17, "66", "ALTERAÇÃO NÃO PERMITIDA PARA CARTEIRAS DE NOTAS DE SEGUROS - MOEDA VARIÁVEL"},
        {17, "81", "ALTERAÇÃO BLOQUEADA - TÍTULO COM PROTESTO"},
    };
    return tabela;
}

// Used by versions 3 and 4, so a text changed here changes in both. It is not an extension of the
// first table: many codes carry another meaning, as "04" under occurrence 3, which is an invalid
// occurrence code there and an invalid state here. Occurrence 17 has no entries at all, so a line
// with it finds no description, although the first table has a group for it.
const TabelaMotivos& MotivosFibraV3() {
    // Codes may be letters or a letter and a digit, such as "AA" or "G1", so they cannot be turned
    // into numbers. A code has to be listed under each occurrence that can bring it: "AA" appears
    // under 3 and 16, while "AG" appears under 16 alone. Two codes can share one text, as "CG" and
    // "CH" do under 3, so a stored description does not always lead back to its code.
    static const TabelaMotivos tabela{
        {3, "03", "CEP inválido – Não temos cobrador – Cobrador não Localizado"},
        {3, "04", "Sigla do Estado inválida"},
        {3, "05", "Data de Vencimento inválida ou fora do prazo mínimo"},
        {3, "06", "Código do Banco inválido "},
        {3, "08", "Nome do sacado não informado"},
        {3, "10", "Logradouro não informado"},
        {3, "14", "Registro em duplicidade"},
        {3, "19", "Data de desconto inválida ou maior que a data de vencimento"},
        {3, "20", "Valor de IOF não numérico"},
        {3, "21", "Movimento para título não cadastrado no sistema"},
        {3, "22", "Valor de desconto + abatimento maior que o valor do título"},
        {3, "25", "CNPJ ou CPF do sacado inválido (aceito com restrições) "},
        {3, "26", "Espécie de documento inválida "},
        {3, "27", "Data de emissão do título inválida "},
        {3, "28", "Seu número não informado "},
        {3, "29", "CEP é igual a espaço ou zeros; ou não numérico"},
        {3, "30", "Valor do título não numérico ou inválido"},
        {3, "36", "Valor de permanência (mora) não numérico "},
        {3, "37", "Valor de permanência inconsistente, pois, dentro de um mês, será maior que o valor do título"},
        {3, "38", "Valor de desconto/abatimento não numérico ou inválido "},
        {3, "39", "Valor de abatimento não numérico "},
        {3, "42", "Título já existente em nossos registros. Nosso número não aceito "},
        {3, "43", "Título enviado em duplicidade nesse movimento "},
        {3, "44", "Título zerado ou em branco; ou não numérico na remessa "},
        {3, "46", "Título enviado fora da faixa de Nosso Número, estipulada para o cliente"},
        {3, "51", "Tipo/Número de Inscrição Sacador/Avalista Inválido "},
        {3, "52", "Sacador/Avalista não informado"},
        {3, "53", "Prazo de vencimento do título excede ao da contratação "},
        {3, "54", "Banco informado não é nosso correspondente 140-142 "},
        {3, "55", "Banco correspondente informado não cobra este CEP ou não possui faixas de CEP cadastradas "},
        {3, "56", "Nosso número no correspondente não foi informado "},
        {3, "57", "Remessa contendo duas instruções incompatíveis – não protestar e dias de protesto ou prazo para protesto inválido. "},
        {3, "58", "Entradas Rejeitadas – Reprovado no Represamento para Análise "},
        {3, "60", "CNPJ/CPF do sacado inválido – título recusado"},
        {3, "87", "Excede Prazo máximo entre emissão e vencimento"},
        {3, "AA", "Serviço de cobrança inválido"},
        {3, "AB", "Serviço de \"0\" ou \"5\" e banco cobrador <> zeros"},
        {3, "AE", "Título não possui abatimento "},
        {3, "AI", "Nossa carteira inválida "},
        {3, "AJ", "Modalidade com bancos correspondentes inválida "},
        {3, "AL", "Sacado impedido de entrar nesta cobrança "},
        {3, "AU", "Data da ocorrência inválida "},
        {3, "AV", "Valor da tarifa de cobrança inválida "},
        {3, "AX", "Título em pagamento parcial "},
        {3, "BC", "Análise gerencial-sacado inválido p/operação crédito "},
        {3, "BD", "Análise gerencial-sacado inadimplente "},
        {3, "BE", "Análise gerencial-sacado difere do exigido "},
        {3, "BF", "Análise gerencial-vencto excede vencto da operação de crédito "},
        {3, "BG", "Análise gerencial-vencto excede vencto da operação de crédito "},
        {3, "BH", "Análise gerencial-sacado excede concentração "},
        {3, "CC", "Valor de iof incompatível com a espécie documento "},
        {3, "CD", "Efetivação de protesto sem agenda válida "},
        {3, "CE", "Título não aceito - pessoa física "},
        {3, "CF", "Excede prazo máximo da entrada ao vencimento "},
        {3, "CG", "Título em espera – em análise pelo banco "},
        {3, "CH", "Título em espera – em análise pelo banco "},
        {3, "CJ", "Análise gerencial-vencto do titulo abaixo przcurto "},
        {3, "CK", "Análise gerencial-vencto do titulo abaixo przlongo "},
        {3, "CS", "Título rejeitado pela checagem de duplicatas "},
        {3, "DA", "Análise gerencial – Entrada de Título Descontado com limite cancelado "},
        {3, "DB", "Análise gerencial – Entrada de Título Descontado com limite vencido "},
        {3, "DC", "Análise gerencial - cedente com limite cancelado "},
        {3, "DD", "Análise gerencial – cedente é sacado e teve seu limite cancelado "},
        {3, "DE", "Análise gerencial - apontamento no Serasa "},
        {3, "DG", "Endereço sacador/avalista não informado "},
        {3, "DH", "Cep do sacador/avalista não informado "},
        {3, "DI", "Cidade do sacador/avalista não informado "},
        {3, "DJ", "Estado do sacador/avalista inválido ou n informado "},
        {3, "DM", "Cliente sem Código de Flash cadastrado no cobrador "},
        {3, "DN", "Título Descontado com Prazo ZERO – Recusado "},
        {3, "DP", "Data de Referência menor que a Data de Emissão do Título "},
        {3, "DT", "Nosso Número do Correspondente não deve ser informado "},
        {3, "EB", "HSBC não aceita endereço de sacado com mais de 38 caracteres "},
        {3, "G1", "Endereço do sacador incompleto ( lei 12.039) "},
        {3, "G2", "Sacador impedido de movimentar "},
        {3, "G3", "Concentração de cep não permitida "},
        {3, "G4", "Valor do título não permitido "},
        {15, "05", "SOLICITAÇÃO DE BAIXA PARA TÍTULO JÁ BAIXADO OU LIQUIDADO"},
        {15, "06", "SOLICITAÇÃO DE BAIXA PARA TÍTULO NÃO REGISTRADO NO SISTEMA"},
        {15, "08", "SOLICITAÇÃO DE BAIXA PARA TÍTULO EM FLOATING"},
        {16, "04", "Data de vencimento não numérica ou inválida "},
        {16, "05", "Data de Vencimento inválida ou fora do prazo mínimo "},
        {16, "14", "Registro em duplicidade "},
        {16, "19", "Data de desconto inválida ou maior que a data de vencimento"},
        {16, "20", "Campo livre não informado "},
        {16, "21", "Título não registrado no sistema"},
        {16, "22", "Título baixado ou liquidado "},
        {16, "26", "Espécie de documento inválida "},
        {16, "27", "Instrução não aceita, por não ter sido emitida ordem de protesto ao cartório"},
        {16, "28", "Título tem instrução de cartório ativa"},
        {16, "29", "Título não tem instrução de carteira ativa "},
        {16, "30", "Existe instrução de não protestar, ativa para o título "},
        {16, "36", "Valor de permanência (mora) não numérico"},
        {16, "37", "Título Descontado – Instrução não permitida para a carteira "},
        {16, "38", "Valor do abatimento não numérico ou maior que a soma do valor do título + permanência + multa"},
        {16, "39", "Título em cartório"},
        {16, "40", "Instrução recusada – Reprovado no Represamento para Análise "},
        {16, "41", "Título zerado ou em branco; ou não numérico na remessa "},
        {16, "51", "Tipo/Número de Inscrição Sacador/Avalista Inválido "},
        {16, "53", "Prazo de vencimento do título excede ao da contratação "},
        {16, "57", "Remessa contendo duas instruções incompatíveis – não protestar e dias de protesto ou prazo para protesto inválido."},
        {16, "99", "Ocorrência desconhecida na remessa"},
        {16, "AA", "Serviço de cobrança inválido "},
        {16, "AE", "Título não possui abatimento "},
        {16, "AG", "Movimento não permitido – Título à vista ou contra apresentação "},
        {16, "AH", "Cancelamento de valores inválidos"},
        {16, "AI", "Nossa carteira inválida"},
        {16, "AK", "Título pertence a outro cliente "},
        {16, "AU", "Data da ocorrência inválida"},
        {16, "AY", "Título deve estar em aberto e vencido para acatar protesto"},
        {16, "CB", "Título possui protesto efetivado/a efetivar hoje "},
        {16, "CT", "Título já baixado "},
        {16, "CW", "Título já transferido "},
        {16, "DO", "Título em Prejuízo "},
    };
    return tabela;
}

// The first version keeps no operation date; versions 3 and 4 take the occurrence date.
const LeiauteRetorno& LeiauteFibra() {
    // Built on the first call and kept for the life of the program, so the reference returned here
    // stays valid for the registration and the import function alike. PulaEtapa leaves the
    // occurrence and credit dates as the positions gave them.
    static const LeiauteRetorno l = leiaute("fibra", detalheV1(), MotivosFibra(), PulaEtapa);
    return l;
}
const LeiauteRetorno& LeiauteFibraV3() {
    // The record and the table have to be chosen together: the record decides where the reason
    // codes are read, and the table decides what they mean. Pairing this record with MotivosFibra
    // would compile and give wrong texts for the codes the two tables share.
    static const LeiauteRetorno l = leiaute("fibrav3", detalheV3(), MotivosFibraV3(), EtapaDatas);
    return l;
}
const LeiauteRetorno& LeiauteFibraV4() {
    // Takes the same arguments as version 3 apart from the name. It is still a separate object
    // with its own copy of the detail record, while both point to one reason table. If the two
    // versions ever diverge, this call is where another record, table or date step goes in.
    static const LeiauteRetorno l = leiaute("fibrav4", detalheV3(), MotivosFibraV3(), EtapaDatas);
    return l;
}

namespace {
// Creating these objects registers the layouts at program start. Each calls its layout function,
// which builds the static it needs, including the records and the reason table, so no table has to
// be prepared beforehand.
const RegistraLeiauteRetorno kFibraRet(LeiauteFibra());
const RegistraLeiauteRetorno kFibraV3Ret(LeiauteFibraV3());
// Version 4 needs its own registration even though it reads the same file as version 3, because it
// is a layout with another name.
const RegistraLeiauteRetorno kFibraV4Ret(LeiauteFibraV4());
}  // namespace

}  // namespace cobranca

// One import function per version, outside the namespace. The first argument matches the nome
// given to the builder, so a new version needs three things: a layout function, a registration and
// a line here.
COBRANCA_IMPORTADOR(fibra, LeiauteFibra)
COBRANCA_IMPORTADOR(fibrav3, LeiauteFibraV3)
COBRANCA_IMPORTADOR(fibrav4, LeiauteFibraV4)
