// Reason texts of the factoring and fund returns, as each bank words them.
#include "retorno/importa_retorno_bradesco_variantes.h"

#include "retorno/importa_retorno_bradesco.h"

namespace cobranca {

namespace {

// The same reasons open the rejected-entry (03) and rejected-instruction (39) lists of the
// factoring layouts; each list then goes its own way.
#define COBRANCA_MOTIVOS_FATURIZACAO(o)                                  \
    {o, "01", "CEP Inválido"}, {o, "02", "Estado Inválido"},             \
        {o, "03", "Título já Baixado"}, {o, "04", "Título já Liquidado"}, \
        {o, "05", "CPF ou CNPJ Inválido"}

}  // namespace

// Entries are keyed by occurrence and code together, and the two lists differ in more than length.
// Code 12 is worded one way under 3 and another under 39. Codes 26, 28, 32 and 33 exist only under
// 3, while 06, 27, 30, 31 and 34 exist only under 39. A code added to one list therefore says
// nothing about the other, and each must be checked against its own occurrence.
const TabelaMotivos& MotivosFactoringNa() {
    // Built on the first call and kept until the program ends. The macro expands to five complete
    // entries, codes 01 to 05, without a comma after the last, so the comma after each use of it
    // is needed. An edit to the macro changes occurrences 3 and 39 in both factoring tables at
    // once.
    static const TabelaMotivos t{
        COBRANCA_MOTIVOS_FATURIZACAO(3),
        {3, "07", "Nosso Número Duplicado"},
        {3, "08", "Valor de Abatimento Inválido"},
        {3, "09", "Título em Cartório"},
        {3, "10", "Registro Duplicado"},
        {3, "11", "Título já Cadastrado"},
        {3, "12", "Código de Ocorrência Inválido"},
        {3, "13", "Valor Inválido"},
        {3, "14", "Data de Vencimento Inválida"},
        {3, "15", "Data de Emissão Inválida"},
        {3, "16", "Dados do Sacado Inválidos"},
        {3, "17", "Dados do Desconto Inválidos"},
        {3, "18", "Prazo de Protesto Inválido"},
        {3, "19", "Protesto Emitido"},
        {3, "20", "Protesto não Permitido"},
        {3, "21", "Dados do Sacador Avalista Inválidos"},
        {3, "22", "Número Inválido"},
        {3, "23", "Título não Cadastrado"},
        {3, "24", "Banco Inválido"},
        {3, "25", "Abatimento + Desconto Maior que o Valor do Título"},
        {3, "26", "Título não Aceito para a Operação"},
        {3, "28", "Sacado Proibido de Operar"},
        {3, "32", "DANFE Inválido"},
        {3, "33", "Homologação de Pré-Impresso não Realizada"},
        COBRANCA_MOTIVOS_FATURIZACAO(39),
        {39, "06", "Nosso Número Inválido"},
        {39, "07", "Nosso Número Duplicado"},
        {39, "08", "Valor de Abatimento Inválido"},
        {39, "09", "Título em Cartório"},
        {39, "10", "Registro Duplicado"},
        {39, "11", "Título já Cadastrado"},
        {39, "12", "Código da Instrução/Ocorrência Inválido"},
        {39, "13", "Valor Inválido"},
        {39, "14", "Data de Vencimento Inválida"},
        {39, "15", "Data de Emissão Inválida"},
        {39, "16", "Dados do Sacado Inválidos"},
        {39, "17", "Dados do Desconto Inválidos"},
        {39, "18", "Prazo de Protesto Inválido"},
        {39, "19", "Protesto Emitido"},
        {39, "20", "Protesto não Permitido"},
        {39, "21", "Dados do Sacador Avalista Inválidos"},
        {39, "22", "Número Inválido"},
        {39, "23", "Título não Cadastrado"},
        {39, "24", "Banco Inválido"},
        {39, "25", "Abatimento + Desconto Maior que o Valor do Título"},
        {39, "27", "Instrução não Permitida para a Conta"},
        {39, "30", "Título já Vencido"},
        {39, "31", "Prazo de Prorrogação Inválido"},
        {39, "34", "Instrução não Autorizada pela Agência Bancária"},
    };
    // The reference stays good for the whole run, so its address can be kept, as the motivos
    // pointer of a LeiauteRetorno does.
    return t;
}

// Holds every entry of MotivosFactoringNa and goes on from there: more codes under 3, codes 44 and
// 45 under 39, and entries for occurrences 5, 42 and 75. Apart from the five macro entries the
// common ones are written out in both tables, so a change of wording meant for both has to be made
// twice.
const TabelaMotivos& MotivosCreditPartners() {
    // From 36 on, the codes read like one running list, but each is entered under a single
    // occurrence: 43 under 3, 44 and 45 under 39, 46 under 3 again, 53 and 54 under 75, 56 to 59
    // under 42, 62 under 5. When adding one, the occurrence has to come from the bank's list and
    // cannot be inferred from the neighbouring numbers.
    static const TabelaMotivos t{
        COBRANCA_MOTIVOS_FATURIZACAO(3),
        {3, "07", "Nosso Número Duplicado"},
        {3, "08", "Valor de Abatimento Inválido"},
        {3, "09", "Título em Cartório"},
        {3, "10", "Registro Duplicado"},
        {3, "11", "Título já Cadastrado"},
        {3, "12", "Código de Ocorrência Inválido"},
        {3, "13", "Valor Inválido"},
        {3, "14", "Data de Vencimento Inválida"},
        {3, "15", "Data de Emissão Inválida"},
        {3, "16", "Dados do Sacado Inválidos"},
        {3, "17", "Dados do Desconto Inválidos"},
        {3, "18", "Prazo de Protesto Inválido"},
        {3, "19", "Protesto Emitido"},
        {3, "20", "Protesto não Permitido"},
        {3, "21", "Dados do Sacador Avalista Inválidos"},
        {3, "22", "Número Inválido"},
        {3, "23", "Título não Cadastrado"},
        {3, "24", "Banco Inválido"},
        {3, "25", "Abatimento + Desconto Maior que o Valor do Título"},
        {3, "26", "Título não Aceito para a Operação"},
        {3, "28", "Sacado Proibido de Operar"},
        {3, "32", "DANFE Inválido"},
        {3, "33", "Homologação de Pré-Impresso não Realizada"},
        {3, "36", "Dados Fiscais Inválidos"},
        {3, "37", "Endereço do Sacado Inválido"},
        {3, "38", "Sacado com Restrições Financeiras"},
        {3, "39", "Sacado com Alta Concentração"},
        {3, "40", "Sacado já Definido como Cliente"},
        {3, "41", "Título com Nota Fiscal Cancelada"},
        {3, "42", "Divergências na Nota Fiscal"},
        {3, "43", "Sacado não Paga Factoring"},
        {3, "46", "Responsável pela Impressão não suportado para a conta"},
        {3, "50", "Data de Vencimento fora do Prazo Sugerido"},
        {3, "51", "Sacado do mesmo Grupo Econômico"},
        {3, "52", "Espécie de Título não suportado para a conta"},
        {3, "55", "Sacado não pertence ao mesmo Grupo Econômico"},
        {3, "60", "DACTE Inválido"},
        {3, "61", "CEP sem Suporte para Protesto"},
        {5, "62", "Baixa por ter sido Recomprado"},
        COBRANCA_MOTIVOS_FATURIZACAO(39),
        {39, "06", "Nosso Número Inválido"},
        {39, "07", "Nosso Número Duplicado"},
        {39, "08", "Valor de Abatimento Inválido"},
        {39, "09", "Título em Cartório"},
        {39, "10", "Registro Duplicado"},
        {39, "11", "Título já Cadastrado"},
        {39, "12", "Código da Instrução/Ocorrência Inválido"},
        {39, "13", "Valor Inválido"},
        {39, "14", "Data de Vencimento Inválida"},
        {39, "15", "Data de Emissão Inválida"},
        {39, "16", "Dados do Sacado Inválidos"},
        {39, "17", "Dados do Desconto Inválidos"},
        {39, "18", "Prazo de Protesto Inválido"},
        {39, "19", "Protesto Emitido"},
        {39, "20", "Protesto não Permitido"},
        {39, "21", "Dados do Sacador Avalista Inválidos"},
        {39, "22", "Número Inválido"},
        {39, "23", "Título não Cadastrado"},
        {39, "24", "Banco Inválido"},
        {39, "25", "Abatimento + Desconto Maior que o Valor do Título"},
        {39, "27", "Instrução não Permitida para a Conta"},
        {39, "30", "Título já Vencido"},
        {39, "31", "Prazo de Prorrogação Inválido"},
        {39, "34", "Instrução não Autorizada pela Agência Bancária"},
        {39, "44", "Prorrogação para Mesma Data ou Anterior"},
        {39, "45", "Já existe esta Instrução em andamento"},
        {42, "56", "Título Indevido"},
        {42, "57", "Título Aceito"},
        {42, "58", "Divergências na Mercadoria"},
        {42, "59", "Problemas na Entrega do Boleto"},
        {75, "53", "Título Recomprado"},
        {75, "54", "Título Faturizado"},
    };
    return t;
}

#undef COBRANCA_MOTIVOS_FATURIZACAO

// Starts from the Bradesco table instead of repeating it, so a change made in MotivosBradesco
// reaches this table as well. Only the reasons particular to this layout are written here.
const TabelaMotivos& MotivosFinaxis() {
    // The combined table is made once, on the first call, and is an object of its own. The two
    // additions belong to different occurrences, code 42 to 27 and code 28 to 32. MotivosBradesco
    // is called at that moment, so it has to be usable by the time this function is first reached.
    static const TabelaMotivos t = MotivosBradesco().com({
        {27, "42", "Código para baixa/devolução via Telefinaxis inválido"},
        {32, "28", "Código de desconto via TeleFinaxis inválido"},
    });
    return t;
}

namespace {

// The two-character codes, entered under occurrences 3, 15, 16, 17 and 18. The same code changes
// meaning with the occurrence: 04 is an invalid state under 3, a duplicated number under 15 and
// again the state under 17. None of these occurrences appears in votorantimQuatro, and
// MotivosVotorantim relies on that to run a field through both tables.
const TabelaMotivos& votorantimPares() {
    // A long text is split into adjacent literals, which the compiler joins with nothing between
    // them. The blank before the closing quote of each first part is therefore part of the text;
    // without it, 21 under occurrence 3 would run two words together. The codes are kept as text,
    // leading zero included, because they are compared with characters cut from the line.
    static const TabelaMotivos t{
        {3, "03", "NÃO FOI POSSÍVEL ATRIBUIR A AGÊNCIA PELO CEP OU CEP INVÁLIDO"},
        {3, "04", "ESTADO SIGLA DO ESTADO INVÁLIDA"},
        {3, "05", "PRAZO DA OPERAÇÃO MENOR QUE PRAZO MÍNIMO OU MAIOR QUE O MÁXIMO"},
        {3, "07", "VALOR DO TÍTULO MAIOR QUE 10.000.000,00"},
        {3, "08", "NOME DO SACADO NÃO INFORMADO OU DESLOCADO"},
        {3, "09", "AGENCIA/CONTA ENCERRADA"},
        {3, "10", "LOGRADOURO NÃO INFORMADO OU DESLOCADO"},
        {3, "11", "CEP CEP NÃO NUMÉRICO"},
        {3, "12", "SACADOR/AVALISTA NOME NÃO INFORMADO OU DESLOCADO (BANCOS CORRESPONDENTES)"},
        {3, "13", "ESTADO/CEP CEP INCOMPATÍVEL COM A SIGLA DO ESTADO"},
        {3, "14", "NOSSO NÚMERO JÁ REGISTRADO NO CADASTRO DO BANCO OU FORA DA FAIXA"},
        {3, "15", "NOSSO NÚMERO EM DUPLICIDADE NO MESMO MOVIMENTO"},
        {3, "18", "DATA DE ENTRADA INVÁLIDA PARA OPERAR COM ESTA CARTEIRA"},
        {3, "19", "OCORRÊNCIA INVÁLIDA"},
        {3, "21", "• CARTEIRA NÃO ACEITA DEPOSITÁRIA CORRESPONDENTE • ESTADO DA AGÊNCIA DIFERENTE "
                  "DO ESTADO DO SACADO • AG. COBRADORA NÃO CONSTA NO CADASTRO OU ENCERRANDO"},
        {3, "22", "CARTEIRA NÃO PERMITIDA (NECESSÁRIO CADASTRAR FAIXA LIVRE)"},
        {3, "27", "CNPJ DO CEDENTE INAPTO"},
        {3, "29", "CATEGORIA DA CONTA INVÁLIDA"},
        {3, "35", "VALOR DO IOF IOF MAIOR QUE 5%"},
        {3, "36", "QUANTIDADE DE MOEDA INCOMPATÍVEL COM VALOR DO TÍTULO"},
        {3, "37", "CNPJ/CPF DO SACADO NÃO NUMÉRICO OU IGUAL A ZEROS"},
        {3, "42", "NOSSO NÚMERO FORA DE FAIXA"},
        {3, "52", "AG. COBRADORA EMPRESA NÃO ACEITA BANCO CORRESPONDENTE"},
        {3, "53", "AG. COBRADORA EMPRESA NÃO ACEITA BANCO CORRESPONDENTE - COBRANÇA MENSAGEM"},
        {3, "54", "DATA DE VENCTO BANCO CORRESPONDENTE - TÍTULO COM VENCIMENTO INFERIOR A 15 DIAS"},
        {3, "55", "CEP NÃO PERTENCE À DEPOSITÁRIA INFORMADA"},
        {3, "56", "VENCTO SUPERIOR A 180 DIAS DA DATA DE ENTRADA"},
        {3, "57", "CEP SÓ DEPOSITÁRIA BCO DO BRASIL COM VENCTO INFERIOR A 8 DIAS"},
        {3, "60", "VALOR DO ABATIMENTO INVÁLIDO"},
        {3, "61", "JUROS DE MORA MAIOR QUE O PERMITIDO"},
        {3, "65", "TAXA FINANCTO INVÁLIDA (VENDOR)"},
        {3, "66", "DATA DE VENCTO INVALIDA/FORA DE PRAZO DE OPERAÇÃO (MÍNIMO OU MÁXIMO)"},
        {3, "67", "VALOR DO TÍTULO/QUANTIDADE DE MOEDA INVÁLIDO"},
        {3, "68", "CARTEIRA INVÁLIDA"},
        {3, "98", "REGISTRO MENSAGEM SEM FLASH CADASTRADO OU FLASH INFORMADO DIFERENTE DO "
                  "CADASTRADO"},
        {3, "99", "CONTA DE COBRANÇA COM FLASH CADASTRADO E SEM REGISTRO DE MENSAGEM "
                  "CORRESPONDENTE"},
        {15, "01", "CARTEIRA/Nº NÚMERO NÃO NUMÉRICO"},
        {15, "04", "NOSSO NÚMERO EM DUPLICIDADE NUM MESMO MOVIMENTO"},
        {15, "05", "SOLICITAÇÃO DE BAIXA PARA TÍTULO JÁ BAIXADO OU LIQUIDADO"},
        {15, "06", "SOLICITAÇÃO DE BAIXA PARA TÍTULO NÃO REGISTRADO NO SISTEMA"},
        {15, "07", "COBRANÇA PRAZO CURTO - SOLICITAÇÃO DE BAIXA P/ TÍTULO NÃO REGISTRADO NO "
                   "SISTEMA"},
        {15, "08", "SOLICITAÇÃO DE BAIXA PARA TÍTULO EM FLOATING"},
        {15, "10", "VALOR DO TITULO FAZ PARTE DE GARANTIA DE EMPRESTIMO"},
        {16, "01", "INSTRUÇÃO/OCORRÊNCIA NÃO EXISTENTE"},
        {16, "06", "NOSSO NÚMERO IGUAL A ZEROS"},
        {16, "09", "CNPJ/CPF DO SACADOR/AVALISTA INVÁLIDO"},
        {16, "10", "VALOR DO ABATIMENTO IGUAL OU MAIOR QUE O VALOR DO TÍTULO"},
        {16, "14", "REGISTRO EM DUPLICIDADE"},
        {16, "15", "CNPJ/CPF INFORMADO SEM NOME DO SACADOR/AVALISTA"},
        {16, "21", "TÍTULO NÃO REGISTRADO NO SISTEMA"},
        {16, "22", "TÍTULO BAIXADO OU LIQUIDADO"},
        {16, "23", "INSTRUÇÃO NÃO ACEITA POR TER SIDO EMITIDO ÚLTIMO AVISO AO SACADO"},
        {16, "24", "INSTRUÇÃO INCOMPATÍVEL - EXISTE INSTRUÇÃO DE PROTESTO PARA O TÍTULO"},
        {16, "25", "INSTRUÇÃO INCOMPATÍVEL – NÃO EXISTE INSTRUÇÃO DE PROTESTO PARA O TÍTULO"},
        {16, "26", "INSTRUÇÃO NÃO ACEITA POR JÁ TER SIDO EMITIDA A ORDEM DE PROTESTO AO CARTÓRIO"},
        {16, "27", "INSTRUÇÃO NÃO ACEITA POR NÃO TER SIDO EMITIDA A ORDEM DE PROTESTO AO "
                   "CARTÓRIO"},
        {16, "28", "JÁ EXISTE UMA MESMA INSTRUÇÃO CADASTRADA ANTERIORMENTE PARA O TÍTULO"},
        {16, "29", "VALOR LÍQUIDO + VALOR DO ABATIMENTO DIFERENTE DO VALOR DO TÍTULO REGISTRADO, "
                   "OU VALOR DOABATIMENTO MAIOR QUE 90% DO VALOR DO TÍTULO."},
        {16, "30", "EXISTE UMA INSTRUÇÃO DE NÃO PROTESTAR ATIVA PARA O TÍTULO"},
        {16, "31", "EXISTE UMA OCORRÊNCIA DO SACADO QUE BLOQUEIA A INSTRUÇÃO"},
        {16, "32", "DEPOSITÁRIA DO TÍTULO = 9999 OU CARTEIRA NÃO ACEITA PROTESTO"},
        {16, "33", "ALTERAÇÃO DE VENCIMENTO IGUAL À REGISTRADA NO SISTEMA OU QUE TORNA O TÍTULO "
                   "VENCIDO"},
        {16, "34", "INSTRUÇÃO DE EMISSÃO DE AVISO DE COBRANÇA PARA TÍTULO VENCIDO ANTES DO "
                   "VENCIMENTO"},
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
        {17, "20", "ESPÉCIE INVÁLIDA"},
        {17, "21", "AGÊNCIA COBRADORA NÃO CONSTA NO CADASTRO DE DEPOSITÁRIA OU EM ENCERRAMENTO"},
        {17, "23", "DATA DE EMISSÃO DO TÍTULO INVÁLIDA OU COM MESMO CONTEÚDO"},
        {17, "41", "CAMPO ACEITE INVÁLIDO OU COM MESMO CONTEÚDO"},
        {17, "53", "INSTRUÇÃO COM O MESMO CONTEÚDO"},
        {17, "54", "DATA VENCIMENTO PARA BANCOS CORRESPONDENTES INFERIOR AO ACEITO PELO BANCO"},
        {17, "55", "ALTERAÇÕES IGUAIS PARA O MESMO CONTROLE (AGÊNCIA/CONTA/CARTEIRA/NOSSO NÚMERO)"},
        {17, "56", "CNPJ/CPF INVÁLIDO NÃO NUMÉRICO OU ZERADO"},
        {17, "57", "PRAZO DE VENCIMENTO INFERIOR A 15 DIAS"},
        {17, "60", "VALOR DE IOF - ALTERAÇÃO NÃO PERMITIDA PARA CARTEIRAS DE N.S. - MOEDA VARIÁVEL"},
        {17, "61", "TÍTULO JÁ BAIXADO OU LIQUIDADO OU NÃO EXISTE TÍTULO CORRESPONDENTE NO SISTEMA"},
        {17, "66", "ALTERAÇÃO NÃO PERMITIDA PARA CARTEIRAS DE NOTAS DE SEGUROS - MOEDA VARIÁVEL"},
        {17, "81", "ALTERAÇÃO BLOQUEADA - TÍTULO COM PROTESTO"},
        // The bank's list also names codes 01 and 02 here, behind a test no occurrence passes.
        {18, "16", "ABATIMENTO/ALTERAÇÃO DO VALOR DO TÍTULO OU SOLICITAÇÃO DE BAIXA BLOQUEADOS"},
    };
    return t;
}

// The four-character codes, entered under occurrences 24, 25 and 57 only. Code 1313 stands under
// both 24 and 25 with the same text, since an entry serves just the occurrence it names; a change
// to that wording has to be made in both places.
const TabelaMotivos& votorantimQuatro() {
    // Some texts end in a colon, such as 1461 and 1495 under 25, and announce a date or an amount.
    // The table holds just the words, and descreveEmGrupos appends them as they are, so nothing
    // follows the colon but the separator of a next code.
    static const TabelaMotivos t{
        {24, "1313", "SOLICITA A PRORROGAÇÃO DO VENCIMENTO PARA:"},
        {24, "1610", "DOCUMENTAÇÃO SOLICITADA AO CEDENTE"},
        {24, "3111", "SUSTAÇÃO SOLICITADA AG. CEDENTE"},
        {24, "3160", "NOME DO SACADO INCOMPLETO/INCORRETO"},
        {24, "3186", "NOME DO SACADOR INCOMPLETO/INCORRETO"},
        {24, "3228", "ATOS DA CORREGEDORIA ESTADUAL"},
        {24, "3244", "PROTESTO SUSTADO / CEDENTE NÃO ENTREGOU A DOCUMENTAÇÃO"},
        {24, "3269", "DATA DE EMISSÃO DO TÍTULO INVÁLIDA/IRREGULAR"},
        {24, "3285", "PRAÇA NÃO ATENDIDA PELA REDE BANCÁRIA"},
        {24, "3301", "CNPJ/CPF DO SACADO INVÁLIDO/INCORRETO"},
        {24, "3319", "SACADOR/AVALISTA E PESSOA FÍSICA"},
        {24, "3327", "CEP DO SACADO INCORRETO"},
        {24, "3335", "DEPOSITÁRIA INCOMPATÍVEL COM CEP DO SACADO"},
        {24, "3343", "CNPJ/CPF SACADOR INVALIDO/INCORRETO"},
        {24, "3350", "ENDEREÇO DO SACADO INSUFICIENTE"},
        {24, "3368", "PRAÇA PAGTO INCOMPATÍVEL COM ENDEREÇO"},
        {24, "3376", "FALTA NÚMERO/ESPÉCIE DO TÍTULO"},
        {24, "3384", "TÍTULO ACEITO S/ ASSINATURA DO SACADOR"},
        {24, "3392", "TÍTULO ACEITO S/ ENDOSSO CEDENTE OU IRREGULAR"},
        {24, "3400", "TÍTULO SEM LOCAL OU DATA DE EMISSÃO"},
        {24, "3418", "TÍTULO ACEITO COM VALOR EXTENSO DIFERENTE DO NUMÉRICO"},
        {24, "3426", "TÍTULO ACEITO DEFINIR ESPÉCIE DA DUPLICATA"},
        {24, "3434", "DATA EMISSÃO POSTERIOR AO VENCIMENTO"},
        {24, "3442", "TÍTULO ACEITO DOCUMENTO NÃO PROSTESTÁVEL"},
        {24, "3459", "TÍTULO ACEITO EXTENSO VENCIMENTO IRREGULAR"},
        {24, "3467", "TÍTULO ACEITO FALTA NOME FAVORECIDO"},
        {24, "3475", "TÍTULO ACEITO FALTA PRAÇA DE PAGAMENTO"},
        {24, "3483", "TÍTULO ACEITO FALTA CPF ASSINANTE CHEQUE"},
        {24, "3491", "FALTA NÚMERO DO TÍTULO (SEU NÚMERO)"},
        {24, "3509", "CARTÓRIO DA PRAÇA COM ATIVIDADE SUSPENSA"},
        {24, "3822", "SACADO IRÁ NEGOCIAR DIRETAMENTE COM O CEDENTE"},
        {25, "1313", "SOLICITA A PRORROGAÇÃO DO VENCIMENTO PARA:"},
        {25, "1321", "SOLICITA A DISPENSA DOS JUROS DE MORA"},
        {25, "1339", "NÃO RECEBEU A MERCADORIA"},
        {25, "1347", "A MERCADORIA CHEGOU ATRASADA"},
        {25, "1354", "A MERCADORIA CHEGOU AVARIADA"},
        {25, "1362", "A MERCADORIA CHEGOU INCOMPLETA"},
        {25, "1370", "A MERCADORIA NÃO CONFERE COM O PEDIDO"},
        {25, "1388", "A MERCADORIA ESTÁ À DISPOSIÇÃO"},
        {25, "1396", "DEVOLVEU A MERCADORIA"},
        {25, "1404", "NÃO RECEBEU A FATURA"},
        {25, "1412", "A FATURA ESTÁ EM DESACORDO COM A NOTA FISCAL"},
        {25, "1420", "PEDIDO DE COMPRA FOI CANCELADO"},
        {25, "1438", "A DUPLICATA FOI CANCELADA"},
        {25, "1446", "QUE NADA DEVE OU COMPROU"},
        {25, "1453", "QUE MANTÉM ENTENDIMENTOS COM O SACADOR"},
        {25, "1461", "QUE PAGARÁ O TÍTULO EM:"},
        {25, "1479", "QUE PAGOU O TÍTULO DIRETAMENTE AO CEDENTE EM:"},
        {25, "1487", "QUE PAGARÁ O TÍTULO DIRETAMENTE AO CEDENTE EM:"},
        {25, "1495", "QUE O VENCIMENTO CORRETO É:"},
        {25, "1503", "QUE TEM DESCONTO OU ABATIMENTO DE:"},
        {25, "1719", "SACADO NÃO FOI LOCALIZADO; CONFIRMAR ENDEREÇO"},
        {25, "1727", "SACADO ESTÁ EM REGIME DE CONCORDATA"},
        {25, "1735", "SACADO ESTÁ EM REGIME DE FALÊNCIA"},
        {25, "1750", "SACADO SE RECUSA A PAGAR JUROS BANCÁRIOS"},
        {25, "1768", "SACADO SE RECUSA A PAGAR COMISSÃO DE PERMANÊNCIA"},
        {25, "1776", "NÃO FOI POSSÍVEL A ENTREGA DO BLOQUETO AO SACADO"},
        {25, "1784", "BLOQUETO NÃO ENTREGUE, MUDOU-SE/DESCONHECIDO"},
        {25, "1792", "BLOQUETO NÃO ENTREGUE, CEP ERRADO/INCOMPLETO"},
        {25, "1800", "BLOQUETO NÃO ENTREGUE, NÚMERO NÃO EXISTE/ENDEREÇO INCOMPLETO"},
        {25, "1818", "BLOQUETO NÃO RETIRADO PELO SACADO. REENVIADO PELO CORREIO"},
        {25, "1826", "ENDEREÇO DE E-MAIL INVÁLIDO. BLOQUETO ENVIADO PELO CORREIO"},
        {57, "1156", "NÃO PROTESTAR"},
        {57, "2261", "DISPENSAR JUROS/COMISSÃO DE PERMANÊNCIA"},
    };
    return t;
}

// Each code that is not blank adds ", " once the text has begun, then its text if any.
void descreveEmGrupos(const TabelaMotivos& tabela, int ocorrencia, QStringView campo, int tamanho,
                      QString& texto) {
    // Cuts the field into fixed groups from its first character. Under occurrence 3 with groups of
    // two, "0814" is read as "08" and "14", and their two texts are joined by ", ". The size must
    // be greater than zero or the loop would not advance. An empty field leaves the text
    // untouched.
    for (qsizetype i = 0; i < campo.size(); i += tamanho) {
        // The last group may be shorter than the others: "08145" in pairs gives "08", "14" and
        // "5". The length is capped because sliced requires the range to lie inside the view.
        // Trimming lets a group padded with blanks match its code.
        const QStringView codigo =
            campo.sliced(i, std::min<qsizetype>(tamanho, campo.size() - i)).trimmed();
        // An unused position between two codes is skipped before the separator is added, so "08
        // 14" in pairs reads the same as "0814".
        if (codigo.isEmpty()) continue;
        // The test looks at the text gathered so far and not at the group's index, since the
        // caller may pass in a text that an earlier call has begun. That is how the second pass of
        // MotivosVotorantim continues the list of the first.
        if (!texto.isEmpty()) texto += QStringLiteral(", ");
        // The occurrence goes along with the code, because the same two characters stand for
        // different reasons under different occurrences.
        texto += tabela.descricao(ocorrencia, codigo);
    }
}

// Kobold's and Trend Bank's texts, by four-character code.
struct MotivoQuatro {
    // Compared character by character as Latin-1 text, so it must be written with its leading
    // zeros, exactly as it comes in the line.
    const char* codigo;
    // Decoded as UTF-8 by procura, so the literals must reach the program in that encoding or the
    // accents will come out wrong.
    const char* descricao;
};

// Matches the whole code: "2" or "002" does not find "0002". The span lets one function serve
// tables of different lengths without passing a size. The caller trims the code first, as no
// blanks are removed here.
QString procura(std::span<const MotivoQuatro> tabela, QStringView codigo) {
    // A plain scan in table order, which needs no sorting of the entries. If a code were entered
    // twice, the first text would be returned and the second never reached.
    for (const MotivoQuatro& m : tabela)
        if (codigo == QLatin1String(m.codigo)) return QString::fromUtf8(m.descricao);
    // A code the table does not have yields a null string, for which isEmpty is true; no error is
    // raised, so an unknown reason does not by itself cost the line.
    return QString();
}

// Kobold's texts begin with a tab (0039 with a blank and a tab), save that of 0002.
constexpr MotivoQuatro kKobold[] = {
    {"0002", "Código do registro de detalhe inválido"},
    {"0003", "\tCódigo de ocorrência inválido"},
    {"0004", "\tCódigo de ocorrência não permitida para esta carteira"},
    {"0005", "\tCódigo de ocorrência não numérico"},
    {"0007", "\tCódigo da Empresa Inválido"},
    {"0008", "\tNosso número inválido"},
    {"0009", "\tNosso número duplicado"},
    {"0010", "\tCarteira Inválida"},
    {"0016", "\tData de vencimento inválida"},
    {"0021", "\tEspécie do título inválida"},
    {"0022", "\tEspécie do título não permitida para a carteira"},
    {"0024", "\tData de emissão inválida"},
    {"0029", "\tValor do desconto inválido"},
    {"0031", "\tConcessão de desconto já existente"},
    {"0033", "\tValor do abatimento inválido"},
    {"0034", "\tConcessão de abatimento já existente"},
    {"0038", "\tPrazo para protesto inválido"},
    {"0039", " \tPedido de protesto não permitido para o título"},
    {"0040", "\tTítulo com ordem de protesto emitido"},
    {"0041", "\tPedido de cancelamento/sustação para título sem instrução de protesto"},
    {"0060", "\tMovimento para título não cadastrado"},
    {"0101", "\tCGC ou CPF inválido *"},
    {"0102", "\tCEP Inválido *"},
    {"0103", "\tNúmero do título não inválido *"},
    {"0104", "\tValor do título não informado *"},
    {"0105", "\tData de emissão não informada *"},
    {"0106", "\tData de vencimento inválida *"},
    {"0107", "\tEspécie do título inválida *"},
    {"0108", "\tNosso número inválido *"},
    {"0109", "\tCódigo do registro de detalhe inválido *"},
    {"0110", "\tCódigo de ocorrência inválido *"},
    {"0111", "\tSacado com título protestado *"},
    {"0112", "\tSacado com cheque devolvido *"},
    {"0113", "\tSacado com limite de crédito ultrapassado *"},
    {"0114", "\tTítulo com prazo longo *"},
    {"0115", "\tCedente com limite de crédito ultrapassado *"},
    {"0116", "\tNome do sacado inválido *"},
    {"0150", "\tTitulo recusado na operação *"},
    {"9001", "\tNome do arquivo inválido *"},
    {"9002", "\tIdentificação do registro header inválido *"},
    {"9003", "\tCódigo de serviço inválido *"},
    {"9004", "\tTamanho do registro inválido *"},
    {"9005", "\tCódigo do Cliente no header inválido *"},
    {"9006", "\tData da gravação inválida *"},
    {"9007", "\tSequencial do registro header inválido *"},
    {"9008", "\tCódigo do cliente no registro detalhe inválido *"},
    {"9009", "\tSequencial do registro detalhe inválido *"},
    {"9010", "\tSequencial do registro trailler inválido *"},
    {"9011", "\tRegistro inválido * "},
    {"9012", "\tCódigo de barras inválido *"},
    {"9013", "\tTítulo já existe com o código informado *"},
    {"9014", "\tEmpregado Não Cadastrado *"},
    {"9015", "\tNome do Empregado Não Confere *"},
};

// Covers nearly the same codes as kKobold but is not a copy of it. It adds 0000 and stops at 9013,
// and its texts carry neither the tab at the start nor the asterisk at the end. Several are also
// worded or capitalised differently, so merging the two tables would change the text returned for
// one of the layouts. Being constexpr, it needs no initialisation at run time.
constexpr MotivoQuatro kTrendBank[] = {
    {"0000", "Instrução Aprovada"},
    {"0002", "Código do Registro de Detalhe Inválido"},
    {"0003", "Código de Ocorrência inválido"},
    {"0004", "Código de Ocorrência não permitida para esta carteira"},
    {"0005", "Código de Ocorrência não numérico"},
    {"0007", "Código da empresa inválido"},
    {"0008", "Nosso número inválido"},
    {"0009", "Nosso número duplicado"},
    {"0010", "Carteira inválida"},
    {"0016", "Data de vencimento inválida"},
    {"0021", "Espécie do título inválida"},
    {"0022", "Espécie do título não permitida para a carteira"},
    {"0024", "Data de emissão inválida"},
    {"0029", "Valor do desconto inválido"},
    {"0031", "Concessão de desconto já existente"},
    {"0033", "Valor do abatimento inválido"},
    {"0034", "Concessão de abatimento já existente"},
    {"0038", "Prazo para protesto inválido"},
    {"0039", "Pedido de protesto não permitido para o título"},
    {"0040", "Título com ordem de protesto emitido"},
    {"0041", "Pedido de cancelamento/sustação para título sem instrução de protesto"},
    {"0060", "Movimento para título não cadastrado"},
    {"0101", "CGC ou CPF inválido"},
    {"0102", "CEP inválido"},
    {"0103", "Número do título não inválido"},
    {"0104", "Valor do título não informado"},
    {"0105", "Data de emissão não informada"},
    {"0106", "Data de vencimento inválida"},
    {"0107", "Espécie do título inválida"},
    {"0108", "Nosso número inválido"},
    {"0109", "Códido do registro de detalhe inválido"},
    {"0110", "Código do ocorrência inválido"},
    {"0111", "Sacado com título protestado"},
    {"0112", "Sacado com cheque devolvido"},
    {"0113", "Sacado com limite de crédito ultrapassado"},
    {"0114", "Título com prazo longo"},
    {"0115", "Cedente com limite de crédito ultrapassado"},
    {"0116", "Nome do sacado inválido"},
    {"0150", "Título recusado na operação"},
    {"9001", "Nome do arquivo inválido"},
    {"9002", "Identificação do registro header inválido"},
    {"9003", "Código de serviço inválido"},
    {"9004", "Tamanho do registro inválido"},
    {"9005", "Código do cliente no header inválido"},
    {"9006", "Data de gravação inválida"},
    {"9007", "Sequencial do registro header inválido"},
    {"9008", "Código do cliente no registro detalhe inválido"},
    {"9009", "Sequencial do registro detalhe inválido"},
    {"9010", "Sequencial do registro trailler inválido"},
    {"9011", "Registro inválido"},
    {"9012", "Código de barras inválido"},
    {"9013", "Título já existente com o código informado"},
};

}  // namespace

// The field does not say how wide its codes are, so it is read twice, in pairs and in fours, each
// time against the table of that width. An occurrence has entries in one table at most, so texts
// can come from only one of the two passes.
QString MotivosVotorantim(int ocorrencia, QStringView campo) {
    // Trimmed before it is cut, because a leading blank would shift every group: " 0814" would be
    // read in pairs as " 0", "81" and "4" instead of "08" and "14". The result is still a view
    // into campo, which only has to last for this call.
    const QStringView codigos = campo.trimmed();
    // One text for both passes: the second sees what the first left and appends to it.
    QString texto;
    descreveEmGrupos(votorantimPares(), ocorrencia, codigos, 2, texto);
    // For occurrence 24 and the field "3111", the pairs "31" and "11" have no entry in
    // votorantimPares and the text is still empty here. This pass then takes "3111" as one code
    // and adds its text with no separator before it.
    descreveEmGrupos(votorantimQuatro(), ocorrencia, codigos, 4, texto);
    return texto;
}

// Takes a single code, not a list: a field with two codes run together matches nothing and gives
// an empty text. The occurrence plays no part, unlike in MotivoTrendBank.
QString MotivoKobold(QStringView codigo) {
    // Only the code is trimmed. The text returned keeps the tab it begins with, so " 0003 " gives
    // a text starting with a tab, and a caller comparing or joining it has to allow for that.
    return procura(kKobold, codigo.trimmed());
}

// The occurrence only decides whether a reason is looked up at all; the text depends on the code
// alone, so 0008 reads the same under each accepted occurrence.
QString MotivoTrendBank(QStringView ocorrencia, QStringView codigo) {
    const QStringView o = ocorrencia.trimmed();
    // Any other occurrence gives an empty text even when its code is in the table. The comparison
    // is on text, so "3" is not taken for "03". This applies to 0000 as well: its text is returned
    // only under 03, 27 or 32.
    if (o != u"03" && o != u"27" && o != u"32") return QString();
    // Under an accepted occurrence, a code the table lacks, such as 9014, also ends as an empty
    // text, so the caller cannot tell that case from an occurrence that is not looked up.
    return procura(kTrendBank, codigo.trimmed());
}

}  // namespace cobranca
