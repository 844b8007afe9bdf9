// CNAB 400 returns of HSBC (399), Banco do Nordeste (004), Citibank (745), Pine (643) and
// Unibanco (409): one detail each, their own positions, reason tables and credit dates.
#include "retorno/importa_retorno_bancos_antigos.h"

#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"
#include "retorno/importa_retorno_bradesco.h"
#include "retorno/importa_retorno_fibra.h"

namespace cobranca {

namespace {

using C = ConversaoRetorno;

// Fields every one of them reads where the others do.
std::vector<CampoRetorno> comuns(std::initializer_list<CampoRetorno> proprios) {
    // Positions are 1-based with both ends included. Columns 38 to 62 are split here into a
    // 10-character account key (38-47) and a 15-character title key (48-62). Four of the banks
    // read the same 25 columns again as SEU_NUMERO, so overlapping entries are normal and must not
    // be removed as duplicates. A change here reaches all five banks.
    std::vector<CampoRetorno> campos{
        { 38,  47, C::Chave,      Valor("chaveConta")},
        { 48,  62, C::Chave,      Valor("chaveTitulo")},
        {109, 110, C::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, C::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {254, 266, C::Dinheiro,   Coluna("VALOR_PAGO")},
        {395, 400, C::Numero,     Coluna("LINHA")},
    };
    // The bank's own fields follow the shared ones and are added without any check for a position
    // or a target already present. HSBC and Unibanco use this to send columns 111-116 to
    // DATA_CREDITO as well as to DATA_MOVIMENTO.
    campos.insert(campos.end(), proprios);
    return campos;
}

// The mark serves twice: it is the text expected in column 1 and the end of the record's name, so
// "7" gives "detalhe 7". No width is set here, so the record keeps the default of TipoRegistro.
TipoRegistro detalhe(const char* marca, std::initializer_list<CampoRetorno> proprios) {
    return TipoRegistro{QString("detalhe ") + marca, TipoRegistro::Papel::Detalhe,
                        {{1, 1, marca}}, comuns(proprios)};
}

// The account lookup with a fixed identification instead of one read from the line.
void conta(PreparoLinha& l, const QString& identificacao) {
    // Goes in as the account key read from columns 38-47 and comes back as the posting account,
    // which is why it is a local variable and is written to the row only after the call. The
    // account it stood for originally comes back separately in original.
    qint64 chave = l.chave("chaveConta");
    qint64 original = 0;
    int caucionada = 0;
    l.importacao().LocalizaChaveConta(l.banco(), l.chave("numeroConta"), identificacao,
                                      l.chave("chaveTitulo"), 0, chave, original, caucionada);
    // creditoCaucionada later asks for this flag, so for a layout that uses both, the account step
    // has to run before the date step.
    l.defineCaucionada(caucionada);
    l.define("SEQUENCIAL_CONTA_CORRENTE", chave);
    l.define("SEQUENCIAL_CONTA_ORIGINAL", original);
}
void contaHsbc(PreparoLinha& l) {
    // HSBC's detail reads no identificacao field, so the constant takes its place. The account
    // number from columns 25-35 still goes along, through numeroConta.
    conta(l, "0");
}
void contaCitibank(PreparoLinha& l) {
    // Citibank's detail reads neither identificacao nor numeroConta. What the line itself gives
    // the lookup is the account key of columns 38-47 and the title key of columns 48-62.
    conta(l, "");
}

// Wraps the shared title step for Nordeste and Unibanco, whose details read nothing into
// CODIGO_EMPRESA_BANCO. The null is set before EtapaTitulo runs, so it can't overwrite anything
// that step writes.
void tituloSemCodigoEmpresa(PreparoLinha& l) {
    l.define("CODIGO_EMPRESA_BANCO", QVariant());  // a number column: blank is null
    EtapaTitulo(l);
}

// Secured billing is credited on the occurrence date.
void creditoCaucionada(PreparoLinha& l) {
    // With the flag at 1 and 100323 in columns 111-116, the credit date is 10 March 2023 whatever
    // the bank's credit field says; any other flag takes dataCredito. A layout using this step
    // must therefore read dataCredito as a working value, as Citibank (296-301) and Pine (386-391)
    // do, and not straight into DATA_CREDITO.
    l.define("DATA_CREDITO", l.caucionada() == 1 ? l.valor("DATA_MOVIMENTO") : l.valor("dataCredito"));
}

// One table whatever the occurrence.
void motivosSemOcorrencia(PreparoLinha& l) {
    // The table comes from the layout, so Pine and Unibanco share this step. Since the lookup is
    // made under occurrence 0 whatever the line says, the rows of such a table must be entered
    // under 0; a row under another occurrence would not be asked for here.
    l.define("MOTIVO_REJEICAO", l.leiaute().motivos->descreve(0, l.texto("motivos")));
}

// HSBC ----------------------------------------------------------------------------------------

const TabelaMotivos& motivosHsbc() {
    // Rows are occurrence, two-character code and text, and here they all belong to occurrence 6.
    // The codes are strings, so the leading zero counts: "01", not "1". Some texts refer to
    // positions 111 to 116; the layout reads those columns into both DATA_MOVIMENTO and
    // DATA_CREDITO. Texts can repeat (16 and 56 are the same), so a stored text does not always
    // lead back to one code. The table is a local static because the layout keeps its address.
    static const TabelaMotivos tabela{
        {6, "01", "Valor do desconto não informado/inválido"},
        {6, "02", "Inexistência de agência do HSBC na praça do sacado"},
        {6, "03", "CEP do sacado incorreto ou inválido"},
        {6, "04", "Cadastro do cedente não aceita banco correspondente."},
        {6, "05", "Tipo de moeda inválido."},
        {6, "06", "Prazo de protesto indefinido (não informado)/inválido ou prazo de protesto inferior ao tempo decorrido da data de vencimento em relação ao envio da instrução de alteração de prazo."},
        {6, "07", "Data do vencimento inválida."},
        {6, "08", "Nosso número(número bancário) utilizado não possui vinculação com a conta cobrança."},
        {6, "09", "Taxa mensal de mora acima do permitido (170%)."},
        {6, "10", "Taxa de multa acima do permitido (10% ao mês)."},
        {6, "11", "Data limite de desconto inválida."},
        {6, "12", "CEP Inválido/Inexistência de Ag HSBC."},
        {6, "13", "Taxa de multa inválida."},
        {6, "14", "Valor diário da multa não informado."},
        {6, "15", "Quantidade de dias após vencimento para incidência da multa não informada."},
        {6, "16", "Outras irregularidades."},
        {6, "17", "Data de início da multa inválida."},
        {6, "18", "Nosso número (número bancário) já existente para outro título."},
        {6, "19", "Valor do título inválido."},
        {6, "20", "Ausência CEP/Endereço/CNPJ ou Sacador Avalista."},
        {6, "21", "Título sem borderô."},
        {6, "22", "Número da conta do cedente não cadastrado."},
        {6, "23", "Instrução não permitida para título em garantia de operação."},
        {6, "24", "Condição de desconto não permitida para titulo em garantia de Operação."},
        {6, "25", "Utilizada mais de uma instrução de multa."},
        {6, "26", "Ausência do endereço do sacado."},
        {6, "27", "CEP inválido.do sacado."},
        {6, "28", "Ausência do CPF/CNPJ do sacado em título com instrução de protesto."},
        {6, "29", "Agência cedente informada inválida."},
        {6, "30", "Número da conta do cedente inválido."},
        {6, "31", "Contrato garantia não cadastrado/inválido."},
        {6, "32", "Tipo de carteira inválido."},
        {6, "33", "Conta corrente do cedente não compatível com o órgão do contratante."},
        {6, "34", "Faixa de aplicação não cadastrada/inválida."},
        {6, "35", "Nosso número (número bancário) inválido."},
        {6, "36", "Data de emissão do título inválida."},
        {6, "37", "Valor do título acima de R$ 5.000.000,00 (Cinco milhões de reais)."},
        {6, "38", "Data de desconto menor que data da emissão."},
        {6, "39", "Espécie inválida."},
        {6, "40", "Ausência no nome do sacador avalista."},
        {6, "41", "Data de início de multa menor que data de emissão."},
        {6, "42", "Quantidade de moeda variável inválida."},
        {6, "43", "Controle do participante inválido."},
        {6, "44", "Nosso número (número bancário) duplicado no mesmo movimento."},
        {6, "45", " Título não aceito para compor a carteira de garantias"},
        {6, "46", "Registro Borderô Emissão Expressa."},
        {6, "47", "Registro Borderô Emissão Banco Com Comprovante de entrega."},
        {6, "48", "Registro Borderô Emissão Banco Sem Comprovante de Entrega."},
        {6, "49", "Registro Meios Magnéticos Emissão Expressa."},
        {6, "50", "Título liquidado em..../..../... .(Vide data nas posições 111 a 116)."},
        {6, "51", "Data de emissão da ocorrência inválida"},
        {6, "52", "Nosso número (número bancário) duplicado."},
        {6, "53", "Código de ocorrência comandada inválido."},
        {6, "54", "Valor do desconto concedido inválido. (Vide valor nas posições 228 a 240)."},
        {6, "55", "Data de prorrogação de vencimento não informada."},
        {6, "56", "Outras irregularidades."},
        {6, "57", "Ocorrência não permitida para título em garantia de operações."},
        {6, "58", "Nosso número (número bancário) comandado na instrução/ocorrência não possui vinculação com a conta cobrança."},
        {6, "59", "Nosso número (número bancário) comandado na baixa não possui vinculação com a conta cobrança."},
        {6, "60", "Valor do desconto igual ou maior que o valor do título."},
        {6, "61", "Titulo com valor em moeda variável não permite condição de desconto."},
        {6, "62", "Data do desconto informada não coincide com o registro do título."},
        {6, "63", "Titulo não possui condição de desconto diário."},
        {6, "64", "Título baixado em...../...../.....(Vide data nas posições 111 a 116)"},
        {6, "65", "Título devolvido em...../...../.....(Vide data nas posições 111 a 116)"},
        {6, "66", "Valor do título não confere com o registrado."},
        {6, "67", "Nosso número (número bancário) não informado."},
        {6, "68", "Nosso número (número bancário) inválido."},
        {6, "69", "Concessão de abatimento não é permitida para moeda diferente de Real."},
        {6, "70", "Valor do abatimento concedido inválido. (Vide valor na posições 111 a 116)."},
        {6, "71", "Cancelamento comandado sobre título sem abatimento."},
        {6, "72", "Concessão de desconto não é permitida para moeda diferente de real."},
        {6, "73", "Valor do desconto não informado."},
        {6, "74", "Cancelamento comandado sobre título sem desconto."},
        {6, "75", "Data de vencimento alterado inválida. (Vide data nas posições 111 a 116)."},
        {6, "76", "Data de prorrogação de vencimento inválida."},
        {6, "77", "Data da instrução inválida."},
        {6, "78", "Protesto comandado em duplicidade no mesmo dia."},
        {6, "79", "Título não possui instrução de protesto ou está com entrada já confirmada em cartório."},
        {6, "80", "Título não possui condição de desconto."},
        {6, "81", "Título não possui instrução de abatimento."},
        {6, "82", "Valor de juros inválido."},
        {6, "83", "Nosso número (número bancário) inexistente."},
        {6, "84", "Baixa/liquidação por órgão não autorizado."},
        {6, "85", "Instrução de protesto recusada/inválida."},
        {6, "86", "Instrução não permitida para banco correspondente."},
        {6, "87", "Valor da instrução inválido."},
        {6, "88", "Instrução inválida para tipo de carteira."},
        {6, "89", "Valor do desconto informado não coincide com o registro do título."},
        {6, "90", "Registro Meios Magnéticos Emissão Banco Com Comprovante de Entrega."},
        {6, "91", "Registro Meios Magnéticos Emissão Banco Sem Comprovante de Entrega."},
        {6, "92", "Liquidação Auto Atendimento."},
        {6, "93", "Liquidação Boca de Caixa."},
        {6, "94", "Liquidação Interbancária."},
        {6, "95", "Instruções de Protesto Automática."},
        {6, "96", "Instrução de Protesto Manual."},
        {6, "97", "Outras Instruções Automáticas"},
        {6, "98", "Outras Instruções Manuais"},
        {6, "99", "Bancos Correspondentes"},
    };
    return tabela;
}

void motivosHsbcEtapa(PreparoLinha& l) {
    // The shared step has to come first: the next line reads back the text it left in
    // MOTIVO_REJEICAO and stores at most its first 500 characters. A shorter text passes
    // unchanged. The limit counts QString's UTF-16 units, not bytes, so an accented letter such as
    // "ã" in its usual single-character form counts once.
    EtapaMotivos(l);
    l.define("MOTIVO_REJEICAO", l.texto("MOTIVO_REJEICAO").left(500));
}

// Banco do Nordeste ---------------------------------------------------------------------------

const TabelaMotivos& motivosNordeste() {
    // The codes run from 01 to 77 without a gap because they are positions: the layout's motivos
    // field, columns 280 to 356, is 77 characters long and its nth character answers for code n.
    // Inserting or renumbering a row would attach texts to the wrong flags. All rows are under
    // occurrence 0, the one motivosNordesteEtapa asks for.
    static const TabelaMotivos tabela{
        {0, "01", "Falta valor do IOC"},
        {0, "02", "Não permite desconto / abatimento"},
        {0, "03", "Código do serviço inválido"},
        {0, "04", "Novo vencimento igual/menor que o da Entrada"},
        {0, "05", "Novo vencimento igual ao do Título"},
        {0, "06", "Espécie documento inválida"},
        {0, "07", "Espécie documento inexistente"},
        {0, "08", "Tipo operação inválida"},
        {0, "09", "Tipo operação inexistente"},
        {0, "10", "Contrato proibido para esta carteira"},
        {0, "11", "Falta número do contrato"},
        {0, "12", "Proibido informar tipo de conta"},
        {0, "13", "Tipo de Conta do Contrato Inexistente"},
        {0, "14", "Dígito de Contrato não confere"},
        {0, "15", "Contrato inexistente"},
        {0, "16", "Data de Emissão Inválida"},
        {0, "17", "Falta valor do título"},
        {0, "18", "Vencimento Inválido"},
        {0, "19", "Data vencimento anterior a emissão"},
        {0, "20", "Falta vencimento desconto"},
        {0, "21", "Data desconto inválida"},
        {0, "22", "Data desconto posterior ao vencimento"},
        {0, "23", "Falta valor desconto"},
        {0, "24", "Falta mora 1 dia"},
        {0, "25", "Banco / Agência cobrador inexistente"},
        {0, "26", "Banco / Agência cobrador não cadastrado"},
        {0, "27", "Código pessoa inválido"},
        {0, "28", "Falta CEP, Banco e Agência cobrador"},
        {0, "29", "Falta nome do sacado"},
        {0, "30", "Falta endereço"},
        {0, "31", "Falta cidade"},
        {0, "32", "Falta estado"},
        {0, "33", "Estado inválido"},
        {0, "34", "Falta CPF/CGC do sacado"},
        {0, "35", "Falta numeração - Bloquete emitido"},
        {0, "36", "Título Pré-Numerado já existente"},
        {0, "37", "Dígito do Título não confere"},
        {0, "38", "Proibido Protestar"},
        {0, "39", "Proibido título pré-numerado p/ correspondente"},
        {0, "40", "Dígito Cliente/Contrato com erro"},
        {0, "41", "Dígito nosso número com erro"},
        {0, "42", "Título inexistente"},
        {0, "43", "Título liquidado"},
        {0, "44", "Título não pode ser baixado"},
        {0, "45", "Valor nominal incorreto"},
        {0, "46", "Proibido taxa/multa para correspondente"},
        {0, "47", "Falta tipo de conta do contrato"},
        {0, "48", "Tipo de conta inexistente"},
        {0, "49", "Dígito contrato não confere"},
        {0, "50", "Dígito do título não confere"},
        {0, "51", "Título inexistente ou liquidado"},
        {0, "52", "Valor abatimento inválido"},
        {0, "53", "Data vencimento inválida"},
        {0, "54", "Estado inválido"},
        {0, "55", "Fata tipo de pessoa p/ alteração de CGC/CPF"},
        {0, "56", "CPF/CGC com erro"},
        {0, "57", "Data emissão inválida"},
        {0, "58", "Data vencimento desconto inválida"},
        {0, "59", "Aceite inválido para Espécie do Documento"},
        {0, "60", "Não Aceite inválido para Espécie do Documento"},
        {0, "61", "Banco/Agência Cobrador inválido"},
        {0, "62", "Limite Operacional não cadastrado"},
        {0, "63", "Título já em situação de protesto"},
        {0, "64", "Proibido alterar vencimento título descontado"},
        {0, "65", "Proibido informar nosso número p/ cod. carteira"},
        {0, "66", "Falta vencimento desconto 2"},
        {0, "67", "Data desconto 2 inválida"},
        {0, "68", "Data desconto 2 posterior ao vencimento"},
        {0, "69", "Falta valor desconto 2"},
        {0, "70", "Data vencimento desconto 2 inválida"},
        {0, "71", "IOC maior que o valor do título"},
        {0, "72", "CEP não pertence ao Estado"},
        {0, "73", "Seu número já existente"},
        {0, "74", "Moeda inválida para o tipo de Operação"},
        {0, "75", "Moeda inexistente"},
        {0, "76", "Nosso número/dígito com erro"},
        {0, "77", "Dias vencidos superior ao prazo de devolução"},
    };
    return tabela;
}

// One flag per reason: "1" in position i of the field means code i.
void motivosNordesteEtapa(PreparoLinha& l) {
    // The flags are turned into the kind of code string the other banks send, so that the same
    // descreve can be used. An empty or blank field gives no flags and leaves codigos empty.
    const QString flags = l.texto("motivos").trimmed();
    QString codigos;
    // The index starts at 0 and the codes at 1, hence i + 1 below, padded to two digits to match
    // the table's keys. Flags "0010100" give "03" and "05", joined as "0305". The bound of 77 is
    // the table's last code, so a longer field can't produce a code without a row; it has to grow
    // with the table.
    for (qsizetype i = 0; i < flags.size() && i < 77; ++i)
        if (flags[i] == u'1') codigos += QString::number(i + 1).rightJustified(2, u'0');
    // For "0305" the rows concerned are "Código do serviço inválido" and "Novo vencimento igual ao
    // do Título". The table is named directly here, not taken from the layout, so giving the
    // layout another table would not change this step.
    l.define("MOTIVO_REJEICAO", motivosNordeste().descreve(0, codigos));
}

// Citibank ------------------------------------------------------------------------------------

// Occurrence 0 holds the reasons of every occurrence without a table of its own.
const TabelaMotivos& motivosCitibank() {
    // The same code can mean different things by occurrence: "09" is "Comandada pelo Banco" under
    // 10 but "Nosso Número duplicado" under 0. The occurrence is thus part of the key, and a row
    // moved to another occurrence changes its meaning. Codes 01 to 04 are repeated under 6 and 17
    // because the lookup is given one occurrence at a time.
    static const TabelaMotivos tabela{
        {6, "01", "Por saldo"},
        {6, "02", "Por conta"},
        {6, "03", "No próprio Banco"},
        {6, "04", "Compensação Eletrônica (CEL)"},
        {6, "05", "Compensação Convencional"},
        {6, "07", "Após feriado local"},
        {10, "09", "Comandada pelo Banco"},
        {10, "10", "Comandada Cliente/CNAB"},
        {10, "11", "Comandada Cliente On-line"},
        {10, "12", "Decurso de Prazo Cliente"},
        {10, "13", "Decurso de Prazo Banco"},
        {10, "14", "Protestado"},
        {15, "08", "Em cartório"},
        {17, "01", "Por saldo"},
        {17, "02", "Por conta"},
        {17, "03", "No próprio Banco"},
        {17, "04", "Compensação Eletrônica (CEL)"},
        {0, "09", "Nosso Número duplicado"},
        {0, "11", "Forma de cadastro do título inválida"},
        {0, "15", "Caracter stica da cobrança incompleta"},
        {0, "16", "Id. registro de dados diferente de 1 (pos.1)"},
        {0, "18", "Vencimento fora do prazo de operação"},
        {0, "19", "Rejeitado por processo de crédito"},
        {0, "22", "Número bancário inválido (pos.63)"},
        {0, "23", "Nosso Número já validado anteriormente"},
        {0, "24", "Código de carteira inválido (pos. 108)"},
        {0, "25", "Id. Ocorrência inválido (pos.109)"},
        {0, "26", "Seu número inválido (pos. 111)"},
        {0, "27", "Data de vencimento inválida (pos. 121)"},
        {0, "28", "Valor do t tulo inválido (pos.127)"},
        {0, "29", "Banco cobrador inválido (pos.140)"},
        {0, "30", "Desconto a conceder não confere"},
        {0, "31", "Tipo de emissão inválida (pos.148)"},
        {0, "32", "Código de aceite diferente de N (pos. 150)"},
        {0, "33", "Data de emissão inválida (pos.151)"},
        {0, "34", "Cod. Instrução inválido (pos.157)"},
        {0, "38", "Prazo para protesto inválido (t tulo à vencer)"},
        {0, "39", "Pedido de protesto não permitido para o t tulo"},
        {0, "41", "Tipo ou n.º inscrição sacado inválida (pos.219)"},
        {0, "43", "Falta nome do sacado (pos.235)"},
        {0, "44", "Falta endereço do sacado (pos.275)"},
        {0, "46", "Cep inválido ou praça não coberta (pos.330)"},
        {0, "47", "Falta Cidade do sacado (pos.335)"},
        {0, "48", "Falta Sigla da UF do sacado ( os.350)"},
        {0, "49", "Sigla UF incompatível com o CEP"},
        {0, "50", "Número de seq. de dados inválida (pos.395)"},
        {0, "52", "Id.de trailler diferente de 9"},
    };
    return tabela;
}

void motivosCitibankEtapa(PreparoLinha& l) {
    // A value that can't be read as a number gives 0 here, which falls into the general table like
    // any occurrence not listed below.
    const int ocorrencia = l.valor("CODIGO_OCORRENCIA").toInt();
    // These four are exactly the occurrences with rows of their own in motivosCitibank(), and the
    // two places have to change together: rows added under a new occurrence would not be used
    // until it is listed here.
    const bool propria = ocorrencia == 6 || ocorrencia == 10 || ocorrencia == 15 || ocorrencia == 17;
    // Occurrence 10 with "14" is looked up as given and means "Protestado". Occurrence 3 with "16"
    // is looked up under 0 and means "Id. registro de dados diferente de 1 (pos.1)".
    l.define("MOTIVO_REJEICAO", motivosCitibank().descreve(propria ? ocorrencia : 0, l.texto("motivos")));
}

// The title key is taken as read, found or not.
void tituloCitibank(PreparoLinha& l) {
    // This replaces EtapaTitulo altogether, where tituloSemCodigoEmpresa goes on to call it. The
    // value is the key from columns 48-62, the same one that conta() hands to the account lookup,
    // so both steps work from one title.
    l.define("SEQUENCIAL_TITULO_RECEBER", l.chave("chaveTitulo"));
}

// Citibank's layout has three detail records, marked "1", "7" and "8" in column 1, with identical
// positions. Building them here keeps them alike: a position changed once changes for all three.
TipoRegistro detalheCitibank(const char* marca) {
    // The credit date and the second expense amount are working values because later steps settle
    // the columns: creditoCaucionada chooses the date and SomaDespesasBradesco handles the
    // expenses. The reasons field has 20 characters, room for ten two-character codes.
    return detalhe(marca, {
        { 18,  37, C::Numero,     Coluna("CODIGO_EMPRESA_BANCO")},
        { 38,  62, C::Texto,      Coluna("SEU_NUMERO")},
        { 65,  76, C::Texto,      Coluna("NOSSO_NUMERO")},
        {176, 188, C::Dinheiro,   Coluna("VALOR_DESPESA")},
        {189, 201, C::Dinheiro,   Valor("outrasDespesas")},
        {296, 301, C::DataDDMMAA, Valor("dataCredito")},
        {302, 321, C::Texto,      Valor("motivos")},
    });
}

// Pine ----------------------------------------------------------------------------------------

const TabelaMotivos& motivosPine() {
    // All rows are under occurrence 0, as motivosSemOcorrencia requires. The numbering has gaps
    // (there is no 01 or 32, and it jumps from 34 to 49), so a code can't be used as an index into
    // the rows. The layout's reasons field, columns 302 to 351, has 50 characters, room for 25 of
    // these two-character codes.
    static const TabelaMotivos tabela{
        {0, "02", "ENTRADA CONFIRMADA"},
        {0, "03", "TRANSAÇÃO REJEITADA"},
        {0, "04", "TRANSF. DE CARTEIRA (ENTRADA)"},
        {0, "05", "TRANSF. DE CARTEIRA (BAIXA)"},
        {0, "06", "LIQUIDAÇÃO NORMAL"},
        {0, "07", "LIQUIDAÇÃO POR CONTA"},
        {0, "08", "LIQUIDAÇÃO POR SALDO"},
        {0, "09", "BAIXA AUTOMÁTICA"},
        {0, "10", "BAIXA POR INSTRUÇÃO"},
        {0, "11", "EM SER"},
        {0, "12", "ABATIMENTO CONCEDIDO"},
        {0, "13", "ABATIMENTO CANCELADO"},
        {0, "14", "VENCIMENTO ALTERADO"},
        {0, "15", "LIQUIDAÇÃO EM CARTÓRIO"},
        {0, "16", "LIQUIDAÇÃO POR COMPENSAÇÃO"},
        {0, "17", "OUTRAS LIQUIDAÇÕES"},
        {0, "18", "JUROS DISPENSADOS"},
        {0, "19", "TARIFAS BANCÁRIAS"},
        {0, "20", "OUTRAS BAIXAS"},
        {0, "21", "BAIXA POR PROTESTO"},
        {0, "22", "ENTRADA POR TRANSFERÊNCIA"},
        {0, "23", "CAMPO ESPECIAL ALTERADO"},
        {0, "24", "CONFIRM. RECEBE INSTR NÃO PROTESTAR"},
        {0, "25", "ENVIADO PARA CARTÓRIO"},
        {0, "26", "PROTESTO SUSTADO"},
        {0, "27", "PROTESTO NÃO SUSTADO"},
        {0, "28", "PROTESTO DEVOLVIDO PARA CARTÓRIO"},
        {0, "29", "DÉBITO DE CUSTOS CARTORIAIS"},
        {0, "30", "BAIXA POR TRANSFERÊNCIA"},
        {0, "31", "ENTRADA DE SUSTAÇÃO DE PROTESTO"},
        {0, "33", "ENTRADA DE PEDIDO DE PROTESTO"},
        {0, "34", "EMISSÃO DE CARTA DE PROTESTO"},
        {0, "49", "PEDIDO DE BAIXA ACEITADO"},
        {0, "50", "PEDIDO DE BAIXA REJEITADO"},
        {0, "51", "PEDIDO DE ALTERAÇÃO REJEITADO"},
        {0, "52", "PEDIDO DE ALTERAÇÃO ACATADO"},
        {0, "86", "PAGAMENTO"},
        {0, "87", "COBRANÇA PARCIAL"},
        {0, "88", "PAGAMENTO APÓS A BAIXA"},
        {0, "98", "AMORTIZAÇÕES"},
        {0, "99", "OUTROS"},
    };
    return tabela;
}

// Unibanco ------------------------------------------------------------------------------------

const TabelaMotivos& motivosUnibanco() {
    // Also entered entirely under occurrence 0 for motivosSemOcorrencia, with gaps in the
    // numbering. The layout reads columns 380 to 385, six characters, so a line has room for up to
    // three of these codes.
    static const TabelaMotivos tabela{
        {0, "05", "Tipo de transação / código do movimento inválido"},
        {0, "07", "Agência / conta e dígito inválido"},
        {0, "08", "Nosso número inválido"},
        {0, "09", "Nosso número duplicado"},
        {0, "10", "Carteira inválida"},
        {0, "11", "Forma de cadastramento do título inválida (Cliente não é troca de fitas)"},
        {0, "12", "Tipo de documento inválido"},
        {0, "13", "Identificação de emissão de bloqueto inválido"},
        {0, "15", "Características cobrança incompatível"},
        {0, "16", "Data de vencimento inválida"},
        {0, "18", "Vencimento fora do prazo de operação"},
        {0, "20", "Valor do título inválido"},
        {0, "21", "Espécie do título inválida"},
        {0, "23", "Aceite Inválido"},
        {0, "24", "Data da emissão inválida"},
        {0, "26", "Código de juros de mora inválido"},
        {0, "27", "Valor/taxa juros de mora inválido"},
        {0, "30", "Desconto a conceder não confere"},
        {0, "32", "Valor do IOF inválido"},
        {0, "33", "Valor do abatimento inválido"},
        {0, "34", "Valor do abatimento maior ou igual ao valor do título"},
        {0, "35", "Abatimento a conceder não confere"},
        {0, "36", "Abatimento já concedido"},
        {0, "37", "Código para protesto inválido"},
        {0, "38", "Prazo para protesto inválido"},
        {0, "39", "Pedido de protesto não permitido para o título"},
        {0, "41", "Pedido de cancelamento/sustação de protesto para títulos sem instrução de protesto"},
        {0, "42", "Código para baixa/devolução inválida"},
        {0, "43", "Prazo para baixa/devolução inválida"},
        {0, "44", "Código da moeda inválida"},
        {0, "46", "Tipo/Número de inscrição inválido"},
        {0, "48", "CEP inválido"},
        {0, "53", "Tipo/Número de inscrição do sacador/avalista inválidos"},
        {0, "57", "Código da Multa inválido"},
        {0, "58", "Data da multa inválida"},
        {0, "60", "Movimento pata título não cadastrado"},
        {0, "61", "Agência encarregada da cobrança inválida / Banco depositário é banco correspondente"},
        {0, "99", "Outros Motivos"},
    };
    return tabela;
}

}  // namespace

// clang-format off
const LeiauteRetorno& LeiauteHsbc() {
    // Of the four layout entries, just the second reads the file: the first refuses CNAB 240 with
    // its message and the last two are ignored. Columns 111-116 go to DATA_CREDITO here and to
    // DATA_MOVIMENTO through comuns(), so the credit date equals the occurrence date, and
    // PulaEtapa stands in for the date step because nothing is left to decide. The reasons field
    // holds a single two-character code. Steps not named under .etapas keep the defaults of the
    // structure.
    static const LeiauteRetorno l{
        .nome = "hsbc",
        .banco = 399,
        .nomeBanco = "HSBC",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o HSBC."), LeArquivo(), Ignora(),
                    Ignora()},
        .registros = {CabecalhoRetorno400(), detalhe("1", {
            { 25,  35, C::Numero,     Valor("numeroConta")},
            { 38,  62, C::Texto,      Coluna("SEU_NUMERO")},
            { 63,  73, C::Texto,      Coluna("NOSSO_NUMERO")},
            {111, 116, C::DataDDMMAA, Coluna("DATA_CREDITO")},
            {176, 188, C::Dinheiro,   Coluna("VALOR_DESPESA")},
            {302, 303, C::Texto,      Valor("motivos")},
        }), TrailerRetorno400()},
        .motivos = &motivosHsbc(),
        .etapas = {.conta = contaHsbc, .datas = PulaEtapa, .motivos = motivosHsbcEtapa},
    };
    return l;
}

const LeiauteRetorno& LeiauteBancoNordeste() {
    // Columns 38-62 are read four times: as the two keys of comuns(), as SEU_NUMERO and as
    // identificacao. The credit date goes straight from the line to its column, so the date step
    // is skipped. The expenses come in two parts: 176-188 already in VALOR_DESPESA and 189-201 as
    // outrasDespesas, the working value that goes with SomaDespesasBradesco. The three layouts
    // that read outrasDespesas are the three that set this step.
    static const LeiauteRetorno l{
        .nome = "banconordeste",
        .banco = 4,
        .nomeBanco = "Nordeste",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Banco Nordeste"), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {CabecalhoRetorno400(), detalhe("1", {
            { 24,  30, C::Numero,     Valor("numeroConta")},
            { 38,  62, C::Texto,      Coluna("SEU_NUMERO")},
            { 38,  62, C::Texto,      Valor("identificacao")},
            { 63,  70, C::Texto,      Coluna("NOSSO_NUMERO")},
            {176, 188, C::Dinheiro,   Coluna("VALOR_DESPESA")},
            {189, 201, C::Dinheiro,   Valor("outrasDespesas")},
            {280, 356, C::Texto,      Valor("motivos")},
            {296, 301, C::DataDDMMAA, Coluna("DATA_CREDITO")},
        }), TrailerRetorno400()},
        .motivos = &motivosNordeste(),
        .etapas = {.titulo = tituloSemCodigoEmpresa, .datas = PulaEtapa,
                   .despesas = SomaDespesasBradesco, .motivos = motivosNordesteEtapa},
    };
    return l;
}

const LeiauteRetorno& LeiauteCitibank() {
    // This layout replaces five steps. Two of them are tied together: contaCitibank stores the
    // secured flag and creditoCaucionada reads it to choose between the occurrence date and
    // dataCredito. Adding a detail type takes one more detalheCitibank() call with its mark, as
    // long as the positions are the same.
    static const LeiauteRetorno l{
        .nome = "citibank",
        .banco = 745,
        .nomeBanco = "CitiBank",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o CitiBank."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {CabecalhoRetorno400(), detalheCitibank("1"), detalheCitibank("7"),
                      detalheCitibank("8"), TrailerRetorno400()},
        .motivos = &motivosCitibank(),
        .etapas = {.titulo = tituloCitibank, .conta = contaCitibank, .datas = creditoCaucionada,
                   .despesas = SomaDespesasBradesco, .motivos = motivosCitibankEtapa},
    };
    return l;
}

const LeiauteRetorno& LeiautePine() {
    // Pine's positions differ from its neighbours': SEU_NUMERO comes from 117-126 and so doesn't
    // overlap the keys in 38-62, and columns 189-201, a second expense amount for Nordeste,
    // Citibank and Unibanco, are VALOR_DESPESA itself. With a single amount there is no expenses
    // step to set. The title and account steps are left at their defaults; creditoCaucionada
    // depends on the secured flag being set by the time it runs.
    static const LeiauteRetorno l{
        .nome = "pine",
        .banco = 643,
        .nomeBanco = "Pine S/A",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Pine S/A."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {CabecalhoRetorno400(), detalhe("1", {
            { 18,  37, C::Texto,      Valor("identificacao")},
            { 63,  76, C::Texto,      Coluna("NOSSO_NUMERO")},
            {117, 126, C::Texto,      Coluna("SEU_NUMERO")},
            {189, 201, C::Dinheiro,   Coluna("VALOR_DESPESA")},
            {302, 351, C::Texto,      Valor("motivos")},
            {386, 391, C::DataDDMMAA, Valor("dataCredito")},
        }), TrailerRetorno400()},
        .motivos = &motivosPine(),
        .etapas = {.datas = creditoCaucionada, .motivos = motivosSemOcorrencia},
    };
    return l;
}

const LeiauteRetorno& LeiauteUnibanco() {
    // As with HSBC, columns 111-116 feed both dates and the date step is skipped; a credit date
    // that differs from the occurrence date can't come out of this layout. The identification is
    // the 11 characters of columns 18-28, where Pine's takes 20 from the same start. Expenses are
    // read in two parts, as for Nordeste.
    static const LeiauteRetorno l{
        .nome = "unibanco",
        .banco = 409,
        .nomeBanco = "Unibanco",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Unibanco."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {CabecalhoRetorno400(), detalhe("1", {
            { 18,  28, C::Texto,      Valor("identificacao")},
            { 38,  62, C::Texto,      Coluna("SEU_NUMERO")},
            { 63,  72, C::Texto,      Coluna("NOSSO_NUMERO")},
            {111, 116, C::DataDDMMAA, Coluna("DATA_CREDITO")},
            {176, 188, C::Dinheiro,   Coluna("VALOR_DESPESA")},
            {189, 201, C::Dinheiro,   Valor("outrasDespesas")},
            {380, 385, C::Texto,      Valor("motivos")},
        }), TrailerRetorno400()},
        .motivos = &motivosUnibanco(),
        .etapas = {.titulo = tituloSemCodigoEmpresa, .datas = PulaEtapa,
                   .despesas = SomaDespesasBradesco, .motivos = motivosSemOcorrencia},
    };
    return l;
}
// clang-format on

namespace {
// These objects register the layouts while the program or library loads. Each layout is a local
// static of its function, so the call in the argument builds it, reason table included, before the
// registration sees it, and it is destroyed after the registering object. Turning the layouts into
// plain globals elsewhere would lose that order. A new bank needs a line here and one in the list
// of importers below.
const RegistraLeiauteRetorno kHsbc(LeiauteHsbc());
const RegistraLeiauteRetorno kNordeste(LeiauteBancoNordeste());
const RegistraLeiauteRetorno kCitibank(LeiauteCitibank());
const RegistraLeiauteRetorno kPine(LeiautePine());
const RegistraLeiauteRetorno kUnibanco(LeiauteUnibanco());
}  // namespace

}  // namespace cobranca

// The first argument repeats the .nome of the layout passed as the second, for all five banks.
// Keep the two equal when adding one: an importer is found by its exported name, and the layout
// gives its own version of that name through exportacao(). The lines stand outside the namespace,
// after the layouts they use.
COBRANCA_IMPORTADOR(hsbc, LeiauteHsbc)
COBRANCA_IMPORTADOR(banconordeste, LeiauteBancoNordeste)
COBRANCA_IMPORTADOR(citibank, LeiauteCitibank)
COBRANCA_IMPORTADOR(pine, LeiautePine)
COBRANCA_IMPORTADOR(unibanco, LeiauteUnibanco)
