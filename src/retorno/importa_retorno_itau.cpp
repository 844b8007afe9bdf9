// Itaú (341) CNAB 400 return. Its rejected instructions for titles the bank does not know
// also raise an error row of the import. UBS Pactual (208) sends the same file with fewer
// values read and no error rows.
#include "retorno/importa_retorno_itau.h"

#include "frame/formatacao.h"
#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {

// Positions count from 1 and include both ends, so {111, 116} covers the six characters of a
// DDMMAA date. Ranges may overlap: 24-28 lies inside 18-29, and 111-116 is read twice, once as a
// date and once as raw text. Entries marked Coluna carry the names of result columns, while those
// marked Valor are intermediate values that the steps look up by name. Here 254-266 is only the
// intermediate "principal", so VALOR_PAGO does not come from this table and depends on pagoItau.
const TipoRegistro& detalheItau() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 18,  29, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 24,  28, ConversaoRetorno::Chave,      Valor("numeroConta")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  70, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {111, 116, ConversaoRetorno::Texto,      Valor("textoOcorrencia")},
        {117, 126, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},  // tariff
        {241, 253, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESCONTO")},
        {254, 266, ConversaoRetorno::Dinheiro,   Valor("principal")},
        // An invalid credit date leaves it empty: read as text, converted by the step.
        {296, 301, ConversaoRetorno::Texto,      Valor("textoCredito")},
        {378, 385, ConversaoRetorno::Texto,      Valor("motivos")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// Unlike the Itaú table, this one sends 254-266 straight to VALOR_PAGO, so no step has to work out
// the paid amount. "textoOcorrencia" repeats 111-116 as raw text because creditoUbs may need the
// occurrence date as the credit date. The names given to Valor must stay the same as the strings
// the steps ask for, since nothing checks them at compile time.
const TipoRegistro& detalheUbs() {
    // clang-format off
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 18,  29, ConversaoRetorno::Texto,      Valor("identificacao")},
        { 38,  47, ConversaoRetorno::Chave,      Valor("chaveConta")},
        { 48,  62, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        { 63,  70, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {111, 116, ConversaoRetorno::Texto,      Valor("textoOcorrencia")},
        {117, 126, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {254, 266, ConversaoRetorno::Dinheiro,   Coluna("VALOR_PAGO")},
        {296, 301, ConversaoRetorno::Texto,      Valor("textoCredito")},
        {378, 385, ConversaoRetorno::Texto,      Valor("motivos")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    // clang-format on
    return t;
}

// The field list is empty, so a line starting with "0" is recognised but yields no values. The
// header, detail and trailer records are told apart by position 1 alone, and their digits differ,
// so a line can match at most one of them.
const TipoRegistro& cabecalho() {
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 1, "0"}}, {}};
    return t;
}

// Recognised by "9" in position 1 and, like the header, has no fields to read.
const TipoRegistro& trailer() {
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {}};
    return t;
}

// Converts with the same DDMMAA rule the tables use, but from inside a step, on text the table
// kept raw: "050324" is read as day 05, month 03, year 24. The result stays a QVariant so that a
// missing date can be passed on to the column as it is.
QVariant dataOuNula(const QString& texto) {
    return DataRetorno(texto, ConversaoRetorno::DataDDMMAA);
}

// Calls the shared date step explicitly before setting the credit date, so DATA_CREDITO is written
// last here. creditoUbs does not make that call. The text comes from 296-301 of the detail record.
void creditoItau(PreparoLinha& l) {
    EtapaDatas(l);
    l.define("DATA_CREDITO", dataOuNula(l.texto("textoCredito")));
}

// What was paid: the principal, plus the tariff the bank took from it.
void pagoItau(PreparoLinha& l) {
    // Both amounts must already have been read from the detail record, VALOR_DESPESA from 176-188
    // and "principal" from 254-266.
    const double despesa = l.numero("VALOR_DESPESA");
    const double principal = l.numero("principal");
    // A principal of 1000.00 with a tariff of 3.50 gives 1003.50. A zero or negative tariff is not
    // added, and the principal then passes through unrounded. The sum is rounded to two places
    // because adding doubles can leave a tail, as 0.1 + 0.2 does.
    l.define("VALOR_PAGO", despesa <= 0 ? principal : Arredonda(principal + despesa, 2));
}

// A rejected instruction for a title the bank does not have asks for a check before the
// return is processed.
void erroInstrucaoItau(PreparoLinha& l) {
    // This text must stay identical to the description of occurrence 16, reason "21", in
    // MotivosItau, because the match is made on the wording and not on the code. Changing one
    // without the other would silently stop the error rows.
    static const QString tituloNaoRegistrado = QStringLiteral("TÍTULO NÃO REGISTRADO NO SISTEMA");
    // Sixteen is the group of rejected instructions in MotivosItau. An occurrence that does not
    // convert to a number becomes 0 and also leaves here.
    if (l.valor("CODIGO_OCORRENCIA").toInt() != 16) return;
    // The reason has to open the text, though more may follow it. MOTIVO_REJEICAO is not read by
    // the detail table, so it must have been filled in before this step runs.
    if (!l.texto("MOTIVO_REJEICAO").startsWith(tituloNaoRegistrado)) return;
    // The row is tied to LINHA, the number the record itself carries in 395-400, not to a count
    // kept while reading.
    l.importacao().RegistraErroImportacao(l.valor("LINHA").toInt(),
                                          QString::fromUtf8(kInstrucaoRejeitadaItau));
}

// Secured billing is credited on the occurrence date; zeros leave the date empty.
void creditoUbs(PreparoLinha& l) {
    // The source is picked before conversion and there is no fallback: if the chosen text gives no
    // date, the other one is not tried. With "100324" as occurrence and "120324" as credit text, a
    // secured title is credited on the 10th and any other on the 12th.
    l.define("DATA_CREDITO",
             dataOuNula(l.texto(l.caucionada() == 1 ? "textoOcorrencia" : "textoCredito")));
}

// Sets EXECUTA_RET_INSTRUCAO for every record it is run on, and EXECUTA_MOV_BANCARIO only for
// occurrences 6 and 8. Occurrence 6 therefore sets both flags, while occurrence 9 sets just the
// first and leaves the second untouched.
void execucaoUbs(PreparoLinha& l) {
    l.define("EXECUTA_RET_INSTRUCAO", 1);
    const int ocorrencia = l.valor("CODIGO_OCORRENCIA").toInt();
    if (ocorrencia == 6 || ocorrencia == 8) l.define("EXECUTA_MOV_BANCARIO", 1);
}

}  // namespace

// A reason is identified by occurrence and code together, because the same code changes meaning
// between groups: "09" is a closed account under 3, an invalid CGC/CPF under 16 and a wrong
// account under 17. Codes are two-character text, so the leading zero counts. The "motivos" field,
// 378-385, has room for four of them. Both layouts share this table, so an edit for Itaú also
// changes what UBS Pactual reports.
const TabelaMotivos& MotivosItau() {
    static const TabelaMotivos tabela{
        // 03: entrada rejeitada
        {3, "03", "NÃO FOI POSSÍVEL ATRIBUIR A AGÊNCIA PELO CEP OU CEP INVÁLIDO"},
        {3, "04", "SIGLA DO ESTADO INVÁLIDA"},
        {3, "05", "PRAZO DA OPERAÇÃO MENOR QUE PRAZO MÍNIMO OU MAIOR QUE O MÁXIMO"},
        {3, "07", "VALOR DO TÍTULO MAIOR QUE 10.000.000,00"},
        {3, "08", "NOME DO SACADO NÃO INFORMADO OU DESLOCADO "},
        {3, "09", "AGÊNCIA/CONTA ENCERRADA "},
        {3, "10", "LOGRADOURO NÃO INFORMADO OU DESLOCADO"},
        {3, "11", "CEP NÃO NUMÉRICO"},
        {3, "12", "SACADOR/AVALISTA NOME NÃO INFORMADO OU DESLOCADO (BANCOS CORRESPONDENTES)"},
        {3, "13", "CEP INCOMPATÍVEL COM A SIGLA DO ESTADO"},
        {3, "14", "NOSSO NÚMERO JÁ REGISTRADO NO CADASTRO DO BANCO OU FORA DA FAIXA"},
        {3, "15", "NOSSO NÚMERO EM DUPLICIDADE NO MESMO MOVIMENTO"},
        {3, "18", "DATA DE ENTRADA INVÁLIDA PARA OPERAR COM ESTA CARTEIRA"},
        {3, "19", "OCORRÊNCIA INVÁLIDA"},
        {3, "21", "AG. COBRADORA"},
        {3, "22", "CARTEIRA NÃO PERMITIDA (NECESSÁRIO CADASTRAR FAIXA LIVRE)"},
        {3, "27", "CGC DO CEDENTE INAPTO"},
        {3, "29", "CATEGORIA DA CONTA INVÁLIDA "},
        {3, "35", "IOF MAIOR QUE 5%"},
        {3, "36", "QUANTIDADE DE MOEDA INCOMPATÍVEL COM VALOR DO TÍTULO"},
        {3, "37", "NÃO NUMÉRICO OU IGUAL A ZEROS"},
        {3, "42", "NOSSO NÚMERO FORA DE FAIXA"},
        {3, "52", "EMPRESA NÃO ACEITA BANCO CORRESPONDENTE"},
        {3, "53", "EMPRESA NÃO ACEITA BANCO CORRESPONDENTE  - COBRANÇA MENSAGEM"},
        {3, "54", "BANCO CORRESPONDENTE - TÍTULO COM VENCIMENTO INFERIOR A 15 DIAS"},
        {3, "55", "CEP NÃO PERTENCE A DEPOSITÁRIA INFORMADA"},
        {3, "56", "VENCTO SUPERIOR A 180 DIAS DA DATA DE ENTRADA"},
        {3, "57", "CEP SÓ DEPOSITÁRIA BCO DO BRASIL COM VENCTO INFERIOR A 8 DIAS"},
        {3, "60", "VALOR DO ABATIMENTO INVÁLIDO"},
        {3, "61", "JUROS DE MORA MAIOR QUE O PERMITIDO"},
        {3, "62", "VALOR DO DESCONTO MAIOR QUE O VALOR DO TÍTULO"},
        {3, "63", "IMPORTÂNCIA POR DIA DE DESCONTO NÃO PERMITIDO"},
        {3, "64", "DATA DE EMISSÃO DO TÍTULO INVÁLIDA (VENDOR)"},
        {3, "65", "TAXA INVÁLIDA (VENDOR)"},
        {3, "66", "INVALIDA/FORA DE PRAZO DE OPERAÇÃO (MÍNIMO OU MÁXIMO)"},
        {3, "67", "VALOR DO TÍTULO/QUANTIDADE DE MOEDA INVÁLIDO"},
        {3, "68", "CARTEIRA INVÁLIDA"},
        {3, "91", "DAC AGÊNCIA / CONTA CORRENTE INVÁLIDO"},
        {3, "92", "DAC AGÊNCIA/CONTA/CARTEIRA/NOSSO NÚMERO INVÁLIDO"},
        {3, "93", "SIGLA ESTADO INVÁLIDA"},
        {3, "94", "SIGLA ESTADO INCOMPATÍVEL COM CEP DO SACADO"},
        {3, "95", "CEP DO SACADO NÃO NUMÉRICO OU INVÁLIDO"},
        {3, "96", "ENDEREÇO / NOME / CIDADE SACADO INVÁLIDO"},
        {3, "98", "REGISTRO MENSAGEM SEM FLASH CADASTRADO OU FLASH INFORMADO DIFERENTE DO "
                  "CADASTRADO"},
        {3, "99", "CONTA DE COBRANÇA COM FLASH CADASTRADO E SEM REGISTRO DE MENSAGEM "
                  "CORRESPONDENTE"},
        // 16: instrução rejeitada
        {16, "01", "INSTRUÇÃO/OCORRÊNCIA NÃO EXISTENTE"},
        {16, "06", "NOSSO NÚMERO IGUAL A ZEROS "},
        {16, "09", "CGC/CPF  DO SACADOR/AVALISTA INVÁLIDO "},
        {16, "10", "VALOR DO ABATIMENTO IGUAL OU MAIOR QUE O VALOR DO TÍTULO"},
        {16, "14", "REGISTRO EM DUPLICIDADE"},
        {16, "15", "CGC/CPF INFORMADO SEM NOME DO SACADOR/AVALISTA"},
        {16, "21", "TÍTULO NÃO REGISTRADO NO SISTEMA"},
        {16, "22", "TÍTULO BAIXADO OU LIQUIDADO"},
        {16, "23", "INSTRUÇÃO NÃO ACEITA POR TER SIDO EMITIDO ÚLTIMO AVISO AO SACADO"},
        {16, "24", "INSTRUÇÃO INCOMPATÍVEL - EXISTE INSTRUÇÃO DE PROTESTO PARA O TÍTULO"},
        {16, "25", "INSTRUÇÃO INCOMPATÍVEL - NÃO EXISTE INSTRUÇÃO DE PROTESTO PARA O TÍTULO"},
        {16, "26", "INSTRUÇÃO NÃO ACEITA POR TER SIDO EMITIDO ÚLTIMO AVISO AO SACADO"},
        {16, "27", "INSTRUÇÃO NÃO ACEITA POR NÃO TER SIDO EMITIDA A ORDEM DE PROTESTO AO "
                   "CARTÓRIO  "},
        {16, "28", "JÁ EXISTE UMA MESMA INSTRUÇÃO CADASTRADA ANTERIORMENTE PARA O TÍTULO"},
        {16, "29", "VALOR LÍQUIDO + VALOR DO ABATIMENTO DIFERENTE DO VALOR DO TÍTULO "
                   "REGISTRADO, OU VALOR DO ABATIMENTO MAIOR QUE 90% DO VALOR DO TÍTULO"},
        {16, "30", "EXISTE UMA INSTRUÇÃO DE NÃO PROTESTAR ATIVA PARA O TÍTULO"},
        {16, "31", "EXISTE UMA OCORRÊNCIA DO SACADO QUE BLOQUEIA A INSTRUÇÃO"},
        {16, "32", "DEPOSITÁRIA DO TÍTULO = 9999 OU CARTEIRA NÃO ACEITA PROTESTO"},
        {16, "33", "ALTERAÇÃO DE VENCIMENTO IGUAL À REGISTRADA NO SISTEMA OU QUE TORNA O "
                   "TÍTULO VENCIDO"},
        {16, "34", "INSTRUÇÃO DE EMISSÃO DE AVISO DE COBRANÇA PARA TÍTULO VENCIDO ANTES DO "
                   "VENCIMENTO "},
        {16, "35", "SOLICITAÇÃO DE CANCELAMENTO DE INSTRUÇÃO INEXISTENTE"},
        {16, "36", "TÍTULO SOFRENDO ALTERAÇÃO DE CONTROLE (AGÊNCIA/CONTA/CARTEIRA/NOSSO "
                   "NÚMERO)"},
        {16, "37", "INSTRUÇÃO NÃO PERMITIDA PARA A CARTEIRA "},
        // 17: alteração de dados rejeitada
        {17, "02", "AGÊNCIA COBRADORA INVÁLIDA OU COM O MESMO CONTEÚDO"},
        {17, "04", "SIGLA DO ESTADO INVÁLIDA"},
        {17, "05", "DATA DE VENCIMENTO INVÁLIDA OU COM O MESMO CONTEÚDO"},
        {17, "06", "VALOR DO TÍTULO COM OUTRA ALTERAÇÃO SIMULTÂNEA"},
        {17, "08", "NOME DO SACADO COM O MESMO CONTEÚDO"},
        {17, "09", "AGÊNCIA/CONTA INCORRETA"},
        {17, "11", "CEP INVÁLIDO "},
        {17, "13", "SEU NÚMERO COM O MESMO CONTEÚDO "},
        {17, "16", "ABATIMENTO/ALTERAÇÃO DO VALOR DO TÍTULO OU SOLICITAÇÃO DE BAIXA BLOQUEADA"},
        {17, "21", "AGÊNCIA COBRADORA NÃO CONSTA NO CADASTRO DE DEPOSITÁRIA OU EM "
                   "ENCERRAMENTO "},
        {17, "53", "INSTRUÇÃO COM O MESMO CONTEÚDO"},
        {17, "54", "DATA VENCIMENTO PARA BANCOS CORRESPONDENTES INFERIOR AO ACEITO PELO BANCO"},
        {17, "55", "ALTERAÇÕES IGUAIS PARA O MESMO CONTROLE (AGÊNCIA/CONTA/CARTEIRA/NOSSO "
                   "NÚMERO)"},
        {17, "56", "CGC/CPF INVÁLIDO NÃO NUMÉRICO OU ZERADO"},
        {17, "57", "PRAZO DE VENCIMENTO INFERIOR A 15 DIAS"},
        {17, "60", "VALOR DE IOF - ALTERAÇÃO NÃO PERMITIDA PARA CARTEIRAS DE N.S. - MOEDA "
                   "VARIÁVEL"},
        {17, "61", "TÍTULO JÁ BAIXADO OU LIQUIDADO OU NÃO EXISTE TÍTULO CORRESPONDENTE NO "
                   "SISTEMA"},
        {17, "66", "ALTERAÇÃO NÃO PERMITIDA PARA CARTEIRAS DE NOTAS DE SEGUROS - MOEDA "
                   "VARIÁVEL"},
        {17, "81", "ALTERAÇÃO BLOQUEADA - TÍTULO COM PROTESTO"},
    };
    // The layouts keep the address of this table, which holds because a function-local static
    // lives until the program ends.
    return tabela;
}

// The entries of .layouts go by position: the first refuses the file with a message, the second
// reads it and the last two are ignored. The steps rely on names produced by detalheItau, so
// record and steps have to change together. Designated initializers must follow the order in which
// the members are declared, which matters when adding a step.
const LeiauteRetorno& LeiauteItau() {
    static const LeiauteRetorno leiaute{
        .nome = "itau_jan00",
        .banco = 341,
        .nomeBanco = "Itaú",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Itaú."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {cabecalho(), detalheItau(), trailer()},
        .motivos = &MotivosItau(),
        .etapas = {.datas = creditoItau, .despesas = pagoItau, .aposPostar = erroInstrucaoItau},
    };
    return leiaute;
}

// Names neither a .despesas nor an .aposPostar step, so pagoItau and erroInstrucaoItau do not
// apply to this bank. It takes the reason table from Itaú but has its own detail record, and adds
// an execution step that the Itaú layout does not name.
const LeiauteRetorno& LeiauteUbsPactual() {
    static const LeiauteRetorno leiaute{
        .nome = "ubspactual",
        .banco = 208,
        .nomeBanco = "Ubs Pactual",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Ubs Pactual."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {cabecalho(), detalheUbs(), trailer()},
        .motivos = &MotivosItau(),
        .etapas = {.datas = creditoUbs, .execucao = execucaoUbs},
    };
    return leiaute;
}

namespace {
// Built during static initialization, before any importer is called. Going through LeiauteItau()
// builds the layout, its records and its reason table on first use, so the registration does not
// depend on the order in which other globals are set up.
const RegistraLeiauteRetorno kItau(LeiauteItau());
const RegistraLeiauteRetorno kUbs(LeiauteUbsPactual());
}  // namespace

}  // namespace cobranca

// The first argument repeats the layout's .nome and the second is the function itself, not a call
// to it. These lines stand outside namespace cobranca, so keep them after its closing brace.
COBRANCA_IMPORTADOR(itau_jan00, LeiauteItau)
COBRANCA_IMPORTADOR(ubspactual, LeiauteUbsPactual)
