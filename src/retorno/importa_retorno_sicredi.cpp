// Sicredi (748) return, 400 positions. The file's beneficiary code, in its trailer, is checked
// against the account the user works with before any line is read; reason codes have letters.
#include <cmath>

#include "cobranca/exportacoes.h"
#include "frame/mensagem.h"
#include "retorno/contrato_importador.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

namespace {

// Reads a return whose account is settled for the file as a whole before its lines are handled.
// ContaDoArquivo takes the beneficiary code from the trailer, finds the account, asks the user if
// it is not the expected one, and stores it among the file's values. The line steps then use those
// values: the title is searched within that account, and the account step uses the title found.
// The remaining steps derive the credit date, the amount paid and the reason text from raw values
// the detail record sets aside.
constexpr int kSicredi = 748;

// clang-format off
const TabelaMotivos& Tarifas() {
    // Kept apart from the general table because the codes overlap: "03", "04" and "08" exist in
    // both with different meanings. "03" is "Tarifa de protesto" here and "Código da ocorrência
    // inválido" there. The entries carry occurrence 28, the number MotivosSicredi passes when it
    // looks them up.
    static const TabelaMotivos t{
        {28, "03", "Tarifa de protesto"},
        {28, "04", "Tarifa de sustação"},
        {28, "08", "Tarifa de custas de protesto"},
        {28, "A9", "Tarifa de manutenção de título vencido"},
        {28, "B1", "Tarifa de baixa da carteira"},
        {28, "B3", "Tarifa de registro de entrada do título"},
        {28, "F5", "Tarifa de entrada na rede Sicredi"},
    };
    return t;
}

// Every occurrence but the tariffs' (kept under occurrence 0).
const TabelaMotivos& Motivos() {
    // Codes are compared as text, and two of them, "A" and "D", have a single letter among the
    // two-character ones. "A9", "B1", "B3" and "F5" are absent because they belong to the tariff
    // table. A code added here is not seen for occurrence 28.
    static const TabelaMotivos t{
        {0, "01", "Código do banco inválido"},
        {0, "02", "Código do registro detalhe inválido"},
        {0, "03", "Código da ocorrência inválido"},
        {0, "04", "Código de ocorrência não permitida para a carteira"},
        {0, "05", "Código de ocorrência não numérico"},
        {0, "07", "Cooperativa/agência/conta/dígito inválidos"},
        {0, "08", "Nosso número inválido"},
        {0, "09", "Nosso número duplicado"},
        {0, "10", "Carteira inválida"},
        {0, "14", "Título protestado"},
        {0, "15", "Cooperativa/carteira/agência/conta/nosso número inválidos"},
        {0, "16", "Data de vencimento inválida"},
        {0, "17", "Data de vencimento anterior à data de emissão"},
        {0, "18", "Vencimento fora do prazo de operação"},
        {0, "20", "Valor do título inválido"},
        {0, "21", "Espécie do título inválida"},
        {0, "22", "Espécie não permitida para a carteira"},
        {0, "24", "Data de emissão inválida"},
        {0, "29", "Valor do desconto maior/igual ao valor do título"},
        {0, "31", "Concessão de desconto - existe desconto anterior"},
        {0, "33", "Valor do abatimento inválido"},
        {0, "34", "Valor do abatimento maior/igual ao valor do título"},
        {0, "36", "Concessão de abatimento - existe abatimento anterior"},
        {0, "38", "Prazo para protesto inválido"},
        {0, "39", "Pedido para protesto não permitido para o título"},
        {0, "40", "Título com ordem de protesto emitida"},
        {0, "41", "Pedido cancelamento/sustação sem instrução de protesto"},
        {0, "44", "Cooperativa de crédito/agência beneficiária não prevista"},
        {0, "45", "Nome do pagador inválido"},
        {0, "46", "Tipo/número de inscrição do pagador inválidos"},
        {0, "47", "Endereço do pagador não informado"},
        {0, "48", "CEP irregular"},
        {0, "49", "Número de Inscrição do pagador/avalista inválido"},
        {0, "50", "Pagador/avalista não informado"},
        {0, "60", "Movimento para título não cadastrado"},
        {0, "63", "Entrada para título já cadastrado"},
        {0, "A", "Aceito"},
        {0, "A1", "Praça do pagador não cadastrada."},
        {0, "A2", "Tipo de cobrança do título divergente com a praça do pagador."},
        {0, "A3", "Cooperativa/agência depositária divergente: atualiza o cadastro de praças da Coop./agência beneficiária"},
        {0, "A4", "Beneficiário não cadastrado ou possui CGC/CIC inválido"},
        {0, "A5", "Pagador não cadastrado"},
        {0, "A6", "Data da instrução/ocorrência inválida"},
        {0, "A7", "Ocorrência não pode ser comandada"},
        {0, "A8", "Recebimento da liquidação fora da rede Sicredi - via compensação eletrônica"},
        {0, "B4", "Tipo de moeda inválido"},
        {0, "B5", "Tipo de desconto/juros inválido"},
        {0, "B6", "Mensagem padrão não cadastrada"},
        {0, "B7", "Seu número inválido"},
        {0, "B8", "Percentual de multa inválido"},
        {0, "B9", "Valor ou percentual de juros inválido"},
        {0, "C1", "Data limite para concessão de desconto inválida"},
        {0, "C2", "Aceite do título inválido"},
        {0, "C3", "Campo alterado na instrução “31 – alteração de outros dados” inválido"},
        {0, "C4", "Título ainda não foi confirmado pela centralizadora"},
        {0, "C5", "Título rejeitado pela centralizadora"},
        {0, "C6", "Título já liquidado"},
        {0, "C7", "Título já baixado"},
        {0, "C8", "Existe mesma instrução pendente de confirmação para este título"},
        {0, "C9", "Instrução prévia de concessão de abatimento não existe ou não confirmada"},
        {0, "D", "Desprezado"},
        {0, "D1", "Título dentro do prazo de vencimento (em dia)"},
        {0, "D2", "Espécie de documento não permite protesto de título"},
        {0, "D3", "Título possui instrução de baixa pendente de confirmação"},
        {0, "D4", "Quantidade de mensagens padrão excede o limite permitido"},
        {0, "D5", "Quantidade inválida no pedido de bloquetospré-impressos da cobrança sem registro"},
        {0, "D6", "Tipo de impressão inválida para cobrança sem registro"},
        {0, "D7", "Cidade ou Estado do pagador não informado"},
        {0, "D8", "Seqüência para composição do nosso número do ano atual esgotada"},
        {0, "D9", "Registro mensagem para título não cadastrado"},
        {0, "E2", "Registro complementar ao cadastro do título da cobrança com e sem registro não cadastrado"},
        {0, "E3", "Tipo de postagem inválido, diferente de S, N e branco"},
        {0, "E4", "Pedido de bloquetospré-impressos"},
        {0, "E5", "Confirmação/rejeição para pedidos de bloquetos não cadastrado"},
        {0, "E6", "Pagador/avalista não cadastrado"},
        {0, "E7", "Informação para atualização do valor do título para protesto inválido"},
        {0, "E8", "Tipo de impressão inválido, diferente de A, B e branco"},
        {0, "E9", "Código do pagador do título divergente com o código da cooperativa de crédito"},
        {0, "F1", "Liquidado no sistema do cliente"},
        {0, "F2", "Baixado no sistema do cliente"},
        {0, "F3", "Instrução inválida, este título está caucionado/descontado"},
        {0, "F4", "Instrução fixa com caracteres inválidos"},
        {0, "F6", "Nosso número / número da parcela fora de seqüência – total de parcelas inválido"},
        {0, "F7", "Falta de comprovante de prestação de serviço"},
        {0, "F8", "Nome do beneficiário incompleto / incorreto."},
        {0, "F9", "CNPJ / CPF incompatível com o nome do pagador / Sacador Avalista"},
        {0, "G1", "CNPJ / CPF do pagador Incompatível com a espécie"},
        {0, "G2", "Título aceito: sem a assinatura do pagador"},
        {0, "G3", "Título aceito: rasurado ou rasgado"},
        {0, "G4", "Título aceito: falta título (cooperativa/ag. beneficiária deverá enviá-lo)"},
        {0, "G5", "Praça de pagamento incompatível com o endereço"},
        {0, "G6", "Título aceito: sem endosso ou beneficiário irregular"},
        {0, "G7", "Título aceito: valor por extenso diferente do valor numérico"},
        {0, "G8", "Saldo maior que o valor do título"},
        {0, "G9", "Tipo de endosso inválido"},
        {0, "H1", "Nome do pagador incompleto / Incorreto"},
        {0, "H2", "Sustação judicial"},
        {0, "H3", "Pagador não encontrado"},
        {0, "H4", "Alteração de carteira"},
        {0, "H5", "Recebimento de liquidação fora da rede Sicredi – VLB Inferior – Via Compensação"},
        {0, "H6", "Recebimento de liquidação fora da rede Sicredi – VLB Superior – Via Compensação"},
        {0, "H7", "Espécie de documento necessita beneficiário ou avalista PJ"},
        {0, "H8", "Recebimento de liquidação fora da rede Sicredi – Contingência Via Compe"},
        {0, "H9", "Dados do título não conferem com disquete"},
        {0, "I1", "Pagador e Sacador Avalista são a mesma pessoa"},
        {0, "I2", "Aguardar um dia útil após o vencimento para protestar"},
        {0, "I3", "Data do vencimento rasurada"},
        {0, "I4", "Vencimento – extenso não confere com número"},
        {0, "I5", "Falta data de vencimento no título"},
        {0, "I6", "DM/DMI sem comprovante autenticado ou declaração"},
        {0, "I7", "Comprovante ilegível para conferência e microfilmagem"},
        {0, "I8", "Nome solicitado não confere com emitente ou pagador"},
        {0, "I9", "Confirmar se são 2 emitentes. Se sim, indicar os dados dos 2"},
        {0, "J1", "Endereço do pagador igual ao do pagador ou do portador"},
        {0, "J2", "Endereço do apresentante incompleto ou não informado"},
        {0, "J3", "Rua/número inexistente no endereço"},
        {0, "J4", "Falta endosso do favorecido para o apresentante"},
        {0, "J5", "Data da emissão rasurada "},
        {0, "J6", "Falta assinatura do pagador no título"},
        {0, "J7", "Nome do apresentante não informado/incompleto/incorreto "},
        {0, "J8", "Erro de preenchimento do titulo"},
        {0, "J9", "Titulo com direito de regresso vencido"},
        {0, "K1", "Titulo apresentado em duplicidade"},
        {0, "K2", "Titulo já protestado"},
        {0, "K3", "Letra de cambio vencida – falta aceite do pagador"},
        {0, "K4", "Falta declaração de saldo assinada no título"},
        {0, "K5", "Contrato de cambio – Falta conta gráfica"},
        {0, "K6", "Ausência do documento físico"},
        {0, "K7", "Pagador falecido"},
        {0, "K8", "Pagador apresentou quitação do título"},
        {0, "K9", "Título de outra jurisdição territorial"},
        {0, "L1", "Título com emissão anterior a concordata do pagador"},
        {0, "L2", "Pagador consta na lista de falência"},
        {0, "L3", "Apresentante não aceita publicação de edital"},
        {0, "L4", "Dados do Pagador em Branco ou inválido"},
        {0, "L5", "Código do Pagador na agência beneficiária está duplicado"},
        {0, "M1", "Reconhecimento da dívida pelo pagador"},
        {0, "M2", "Não reconhecimento da dívida pelo pagador"},
        {0, "X0", "Pago com cheque"},
        {0, "X1", "Regularização centralizadora – Rede Sicredi"},
        {0, "X2", "Regularização centralizadora – Compensação"},
        {0, "X3", "Regularização centralizadora – Banco correspondente"},
        {0, "X4", "Regularização centralizadora - VLB Inferior - via compensação"},
        {0, "X5", "Regularização centralizadora - VLB Superior - via compensação"},
        {0, "X6", "Pago com cheque – bloqueado 24 horas"},
        {0, "X7", "Pago com cheque – bloqueado 48 horas"},
        {0, "X8", "Pago com cheque – bloqueado 72 horas"},
        {0, "X9", "Pago com cheque – bloqueado 96 horas"},
        {0, "XA", "Pago com cheque – bloqueado 120 horas"},
        {0, "XB", "Pago com cheque – bloqueado 144 horas"},
    };
    return t;
}

// Its header carries nothing the lines read; known, so that the file is told whole.
const TipoRegistro& Cabecalho() {
    // The mark takes two characters, "02", where the trailer and the detail are recognised by one.
    static const TipoRegistro t{"cabeçalho", TipoRegistro::Papel::Cabecalho, {{1, 2, "02"}}, {}};
    return t;
}

// The code is five digits, positions 6-10, converted to a key. It is a value and not a column:
// ContaDoArquivo reads it for the whole file and ContaSicredi asks for it again on each line, so
// both depend on this name.
const TipoRegistro& Trailer() {
    static const TipoRegistro t{"trailer", TipoRegistro::Papel::Trailer, {{1, 1, "9"}}, {
        {  6,  10, ConversaoRetorno::Chave,      Valor("codigoBeneficiario")},
    }};
    return t;
}

// Some fields are held back as values because a step has to work on them first: "principal"
// becomes VALOR_PAGO once the tariff is added, and "dataCredito" is plain text since its year
// comes first. Positions 48-62 give the full nosso número and 48-55 its first eight characters for
// the second search. Positions 117-126 serve both as the SEU_NUMERO text and as the title key.
// "motivos" spans ten characters, room for five codes of two.
const TipoRegistro& Detalhe() {
    static const TipoRegistro t{"detalhe", TipoRegistro::Papel::Detalhe, {{1, 1, "1"}}, {
        { 48,  62, ConversaoRetorno::Texto,      Coluna("NOSSO_NUMERO")},
        { 48,  55, ConversaoRetorno::Texto,      Valor("nossoNumeroCurto")},
        {109, 110, ConversaoRetorno::Numero,     Coluna("CODIGO_OCORRENCIA")},
        {111, 116, ConversaoRetorno::DataDDMMAA, Coluna("DATA_MOVIMENTO")},
        {117, 126, ConversaoRetorno::Texto,      Coluna("SEU_NUMERO")},
        {117, 126, ConversaoRetorno::Chave,      Valor("chaveTitulo")},
        {176, 188, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESPESA")},
        {241, 253, ConversaoRetorno::Dinheiro,   Coluna("VALOR_DESCONTO")},
        {254, 266, ConversaoRetorno::Dinheiro,   Valor("principal")},
        {319, 328, ConversaoRetorno::Texto,      Valor("motivos")},
        {329, 336, ConversaoRetorno::Texto,      Valor("dataCredito")},
        {395, 400, ConversaoRetorno::Numero,     Coluna("LINHA")},
    }};
    return t;
}
// clang-format on

// The account the return is registered for: the one whose importer was chosen, else the
// registration's own (a bank whose accounts name no importer).
qint64 ContaDoRegistro(ContratoImportador& importacao) {
    // A key of 0 means that no importer account was chosen, and the search moves on to the
    // registration data.
    if (importacao.ChaveContaImportador != 0) return importacao.ChaveContaImportador;
    ConjuntoDados* r = importacao.CadastroRetorno;
    // The tests run from left to right and stop at the first that holds, so the pointer is checked
    // before it is used and the field before its value is read. A missing, closed or empty data
    // set, or one without the column, gives 0, meaning no account.
    if (!r || !r->ativo() || r->vazio() || !r->temCampo("SEQUENCIAL_CONTA_CORRENTE")) return 0;
    return chaveDe(r->valor("SEQUENCIAL_CONTA_CORRENTE"));
}

// The file's account: the one the beneficiary code names, or the user's, when they differ,
// only if the user says so.
bool ContaDoArquivo(ContratoImportador& importacao, QVariantHash& valores) {
    // The code was stored by the trailer record; both lookups below start from it.
    const qint64 codigo = chaveDe(valores.value("codigoBeneficiario"));
    const qint64 doRegistro = ContaDoRegistro(importacao);
    qint64 conta = 0;
    // First attempt, by bank and beneficiary code. The result comes back through the last
    // argument, which starts at 0.
    importacao.BuscaRetornoCobrancaConta(kSicredi, codigo, conta);
    // When the account found is the expected one, the second lookup and the question are both
    // skipped.
    if (conta != doRegistro) {
        qint64 original = 0;
        int caucionada = 0;
        // Cleared so that the answer of the first lookup cannot pass for a result of the second.
        conta = 0;
        // Second attempt, with the code also given as text and with no title, since no line has
        // been handled yet. The original account and the pledge flag are required by the call but
        // not used here.
        importacao.LocalizaChaveConta(kSicredi, codigo,
                                      QString::number(codigo), 0, 0, conta, original, caucionada);
        // The message box is the right-hand side of the &&, so it appears just when the second
        // lookup disagrees too. Answering no returns false before the account is stored; any other
        // answer goes on.
        if (conta != doRegistro &&
            importacao.ExibeMensagem(
                ContratoImportador::confirmacao,
                "Conta Corrente Selecionada na Tela diferente de Conta Corrente do Arquivo que "
                "esta: " + QString::number(codigo) + "! Deseja Continuar?") == kRespostaNao)
            return false;
    }
    // What is stored is the account found for the file, even after the user accepted a difference.
    // It is not replaced by the one from ContaDoRegistro. TituloSicredi reads it under this same
    // name.
    valores.insert("chaveContaArquivo", conta);
    return true;
}

// By the nosso número, then by its first eight positions.
void TituloSicredi(PreparoLinha& l) {
    // Replaces the shared title step instead of extending it. The search is limited to the account
    // stored by ContaDoArquivo, so it relies on that function having run.
    ContratoImportador& i = l.importacao();
    const qint64 conta = l.chave("chaveContaArquivo");
    qint64 titulo =
        i.LocalizaSequencialTitulo(kSicredi, l.chave("chaveTitulo"), l.texto("NOSSO_NUMERO"), conta);
    // The retry happens when the first search returned 0, so the title argument passed here is 0
    // as well: the key from positions 117-126 is dropped and the short number does the work. With
    // "123456789" in the field, the second search uses "12345678".
    if (titulo == 0)
        titulo = i.LocalizaSequencialTitulo(kSicredi, titulo, l.texto("nossoNumeroCurto"), conta);
    // Defined even when both searches fail. The 0 then marks a title not found, and ContaSicredi
    // passes it on as it is.
    l.define("SEQUENCIAL_TITULO_RECEBER", titulo);
}

void ContaSicredi(PreparoLinha& l) {
    // The three results start at 0, so the columns get defined values even if the lookup leaves
    // one of them alone.
    qint64 conta = 0;
    qint64 original = 0;
    int caucionada = 0;
    // Needs the title column, so it must run after TituloSicredi. In contrast with the call in
    // ContaDoArquivo, the title is given and the number text is "0", which lets the lookup work
    // from the title of this line.
    l.importacao().LocalizaChaveConta(kSicredi, l.chave("codigoBeneficiario"), "0",
                                      l.chave("SEQUENCIAL_TITULO_RECEBER"), 0, conta, original,
                                      caucionada);
    // The pledge flag goes through its own setter, whereas the current and the original account
    // are written as ordinary columns.
    l.defineCaucionada(caucionada);
    l.define("SEQUENCIAL_CONTA_CORRENTE", conta);
    l.define("SEQUENCIAL_CONTA_ORIGINAL", original);
}

// The credit date as the bank writes it, year first; blank, zeros or wrong: no date.
void CreditoSicredi(PreparoLinha& l) {
    // The converter wants day, month and year, so the pieces are put in that order: "20240315"
    // gives "15" + "03" + "2024", that is "15032024". Any length other than eight takes the other
    // branch, where a null string goes through the same converter, so that both paths yield the
    // converter's own form of result.
    const QString d = l.texto("dataCredito");
    l.define("DATA_CREDITO", d.size() == 8 ? DataRetorno(d.mid(6, 2) + d.mid(4, 2) + d.left(4),
                                                         ConversaoRetorno::DataDDMMAAAA)
                                           : DataRetorno(QString(), ConversaoRetorno::DataDDMMAAAA));
}

// What was paid is the principal with the tariff on top.
void PagoSicredi(PreparoLinha& l) {
    // Both amounts were already converted by the detail record: the principal from 254-266 and the
    // tariff from 176-188.
    const double principal = l.numero("principal");
    const double despesa = l.numero("VALOR_DESPESA");
    // Adding two doubles can leave a tiny binary remainder, so the sum is rounded to whole cents:
    // 0.10 + 0.20 becomes 30.000000000000004 after multiplying by 100, rounds to 30 and ends as
    // 0.30. A principal of 150.00 with a tariff of 3.50 gives 153.50. Without a positive tariff
    // the principal is passed on unchanged.
    l.define("VALOR_PAGO", despesa > 0 ? std::round((principal + despesa) * 100) / 100 : principal);
}

void MotivosSicredi(PreparoLinha& l) {
    // The occurrence picks the table and the key to search under, and the two must go together: 28
    // with the tariffs, 0 with the general reasons. A line with "03" reads as a protest tariff
    // under occurrence 28 and as an invalid occurrence code under 2. A null occurrence converts to
    // 0 and so falls to the general table.
    const int ocorrencia = l.valor("CODIGO_OCORRENCIA").toInt();
    l.define("MOTIVO_REJEICAO", ocorrencia == 28 ? Tarifas().descreve(28, l.texto("motivos"))
                                                 : Motivos().descreve(0, l.texto("motivos")));
}

// Five steps are supplied, and the execution step, not being named, keeps its default. The table
// pointer names the general reasons alone; the tariff table is reached through MotivosSicredi. The
// last two members belong together: one concerns the values taken from the file, such as the
// trailer's code, and the other is the check that reads them and adds the account. Members have to
// stay in declaration order, as designated initialisers demand.
const LeiauteRetorno& LeiauteSicredi() {
    static const LeiauteRetorno leiaute{
        .nome = "sicredi",
        .banco = kSicredi,
        .nomeBanco = "Sicredi",
        .layouts = {Recusa("Layout \"CNAB240\" não disponível para o Sicredi."), LeArquivo(),
                    Ignora(), Ignora()},
        .registros = {Cabecalho(), Trailer(), Detalhe()},
        .motivos = &Motivos(),
        .etapas = {.titulo = TituloSicredi,
                   .conta = ContaSicredi,
                   .datas = CreditoSicredi,
                   .despesas = PagoSicredi,
                   .motivos = MotivosSicredi},
        .valoresDoArquivo = true,
        .confereArquivo = ContaDoArquivo,
    };
    return leiaute;
}

// Built during static initialisation. The call creates the layout, and with it the record types
// and the general table, so nothing here depends on another global being ready. The name is local
// to this source file.
const RegistraLeiauteRetorno kRegistro(LeiauteSicredi());

}  // namespace

}  // namespace cobranca

// Stands outside both namespaces, at global scope, and gives the importer the same short name the
// layout carries.
COBRANCA_IMPORTADOR(sicredi, LeiauteSicredi)
