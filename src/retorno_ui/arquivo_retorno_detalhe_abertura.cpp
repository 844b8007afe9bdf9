// The return detail window shown on a return: its lines, log, account and the states of the
// commands.
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

#include "forms/controles.h"
#include "forms/dialogo_arquivo.h"
#include "forms/kv_data_control.h"
#include "forms/pesquisa.h"
#include "forms/rotinas_janela.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "lancamento/processamento_retorno.h"
#include "retorno/campos_retorno.h"
#include "retorno/cobrebemx.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/arquivo_retorno_detalhe_apoio.h"
#include "retorno_ui/grade_retorno.h"

namespace cobranca {

using namespace janela_detalhe;

// A missing return counts as read-only, so callers need no null test of their own. Null flags read
// as 0 and leave the return editable.
bool TF_ArquivoRetornoDetalhe::somenteLeitura() const {
    return !CadastroRetorno || CadastroRetorno->valor("PROCESSADO").toInt() > 0 ||
           CadastroRetorno->valor("EXCLUIDO").toInt() > 0;
}

// The order matters: the lines are opened before the account, layout and button states derived
// from them, and later blocks deliberately override states set by earlier ones. Without a current
// return nothing is touched.
void TF_ArquivoRetornoDetalhe::FormShow() {
    if (!temRegistro(CadastroRetorno)) return;
    ConjuntoDados& r = *CadastroRetorno;
    // Tells B_CorrigeClick that it need not apply its posted change itself.
    aplicaAoPostar_ = true;
    // The same window serves one return after another, so what the previous one left in these
    // fields and edits is cleared first.
    processou = 0;
    utiliza_cobrebemx = 0;
    FSequencialContaCorrente = 0;
    Edit2->clear();
    Label8->clear();
    edtFiltro->clear();
    codigo_banco = CodigoBanco();
    DBEContaCorrente->defineCampo(&r, QStringLiteral("NUMERO_CONTA"));
    DBText1->setText(r.valor("NOME_BANCO").toString());
    {
        // Filling the control from the record would otherwise emit its change signals, as if the
        // user had edited the date.
        const QSignalBlocker bloqueio(cxDBDateEditDATA);
        cxDBDateEditDATA->setDateTime(r.valor("DATA").toDateTime());
    }

    // 1. The bank: the species panel only for banks that read through CobreBemX.
    Consulta banco(
        QStringLiteral("SELECT COALESCE((SELECT MAX(COALESCE(C.UTILIZA_COBREBEMX, 0)) FROM "
                       "KORVA_FIN.CONTA_CORRENTE C "
                       "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                       "WHERE A.CODIGO_BANCO = B.CODIGO_BANCO), 0) AS UTILIZA_COBREBEMX "
                       "FROM KORVA_FIN.BANCO B WHERE B.CODIGO_BANCO = :banco"));
    banco.bind("banco", codigo_banco);
    // One account of the bank with the flag is enough: values 0, null and 1 give a maximum of 1. A
    // bank without accounts gives 0, and an unknown bank gives no row; both hide the panel.
    const bool cobreBemXDoBanco = banco.proxima() && banco.valor(0).toInt() == 1;
    // The account is always offered: no import runs without one.
    pnlConta->show();
    pnlEspecieCobranca->setVisible(cobreBemXDoBanco);

    // 2. Lines, web-service lines, the return's account from its first line.
    AbreRetorno();
    abrePlugBoleto();
    const QVariant contaLinha =
        cdsRetorno.vazio()
            ? QVariant()
            : cdsRetorno.valorEm(0, cdsRetorno.indiceCampo("SEQUENCIAL_CONTA_CORRENTE"));
    // The first line's account prevails over the return's: with 10 on the return and 12 on the
    // line, the return gets 12. Comparing through chave keeps null against 0 from putting the
    // record into edit for nothing. A return without lines keeps its own account.
    if (!cdsRetorno.vazio() && chave(r.valor("SEQUENCIAL_CONTA_CORRENTE")) != chave(contaLinha)) {
        if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
        r.defineValor("SEQUENCIAL_CONTA_CORRENTE", contaLinha);
    }
    // Any value other than exactly "Processado", null included, is shown as in progress.
    LBL_SituacaoPB->setText(r.valor("SITUACAO_PLUGBOLETO").toString() == QLatin1String("Processado")
                                ? QStringLiteral("Processado")
                                : QStringLiteral("Em Processamento"));
    if (!cdsRetorno.vazio()) {
        const QVariant layout = cdsRetorno.valorEm(0, cdsRetorno.indiceCampo("LAYOUT_RETORNO"));
        if (!layout.isNull()) DefineLayout(layout.toInt());
        Label6->setText(cdsRetorno.valorEm(0, cdsRetorno.indiceCampo("NOME")).toString());
    } else {
        Label6->clear();
    }

    // 3. Log, its items and errors; the return directory.
    cdsLogItem.fecha();
    cdsLogItem.defineParametro("SEQUENCIAL_RETORNO", SequencialRetorno());
    cdsLogItem.abre();
    // For a processed return logged as "a.RET", the backup name is shown only when "a.RET" is no
    // longer on disk. A name already ending in "bak", in upper or lower case, is kept, and an
    // empty log leaves the text empty.
    QString arquivoLog =
        cdsLog.vazio() ? QString() : cdsLog.valorEm(0, cdsLog.indiceCampo("ARQUIVO")).toString();
    // The log keeps the name the file was imported under; once processed it is the ".BAK",
    // unless the renaming failed and the file is still where it was.
    if (r.valor("PROCESSADO").toInt() > 0 && !arquivoLog.trimmed().isEmpty() &&
        QFileInfo(arquivoLog).suffix().compare(QLatin1String("BAK"), Qt::CaseInsensitive) != 0 &&
        !QFileInfo::exists(arquivoLog))
        arquivoLog = NomeArquivoBak(arquivoLog);
    DBText2->setText(arquivoLog);
    if (JanelaCadastro) JanelaCadastro->CarregaDiretorioRetorno(r.valor("CODIGO_EMPRESA").toInt());

    // 4 and 5. Editable unless processed or ignored; lines change only with the update right.
    NO_Update = LeDireitosUsuario().NO_Update;
    const bool temLinhas = !cdsRetorno.vazio();
    const bool leitura = somenteLeitura();
    // Kept for later, because PodeAlterarTitulo runs long after this method and needs the same
    // answer.
    editavel_ = !leitura;
    // The window-wide setting goes first; the individual states below refine it and would be lost
    // if it ran after them.
    HabilitaControles(this, !leitura);
    B_ImportarArquivo->setEnabled(!leitura);
    B_Grava->setEnabled(!leitura);
    Novo1->setEnabled(!leitura);
    Grava1->setEnabled(!leitura);
    rgLayoutGrupo->setEnabled(false);
    btnDetalhes->setEnabled(temLinhas);
    // Leaving must stay possible even when the return is read-only.
    B_Sair->setEnabled(true);
    if (!leitura) {
        // Once there are lines, the account they were imported for is locked. The account block
        // further down may reopen it when the return has no account number.
        DBEContaCorrente->setReadOnly(temLinhas);
        kvPesquisa1->setEnabled(!temLinhas);
        B_Corrige->setEnabled(PodeCorrigir());
        btnExcluir->setEnabled(temLinhas);
        B_ProcessarRetorno->setEnabled(temLinhas);
    } else {
        // Exporting changes nothing in the return, so it stays available on a processed or ignored
        // one.
        btnExportar->setEnabled(true);
        B_ProcessarRetorno->setEnabled(false);
        if (!temLinhas)
            ExibeMensagem(
                informacao,
                QStringLiteral("Esse Retorno não possui Histórico de Importação de Arquivo! "));
    }

    // 6. The account of the return.
    if (semConta(r.valor("NUMERO_CONTA"))) {
        if (!leitura) {
            DBEContaCorrente->setReadOnly(false);
            kvPesquisa1->setEnabled(true);
        }
        MostraPainel(QString());
    } else {
        ResolveConta();
        MostraPainel(tipoRemessaDoRetorno());
        DBEContaCorrente->setReadOnly(true);
        kvPesquisa1->setEnabled(false);
    }
    // Repeated for read-only returns because the branch without an account leaves the field's
    // state untouched in that case.
    if (leitura) DBEContaCorrente->setReadOnly(true);
    pintaConta();

    // 7. Web-service states.
    if (r.valor("SITUACAO_PLUGBOLETO").toString() == QLatin1String("Processado")) {
        for (QWidget* w : std::initializer_list<QWidget*>{B_ProcessarRetorno, B_ImportarArquivo,
                                                          B_ConsultaRetornoPlugBoleto,
                                                          B_ExcluirRegistroPlugBoleto})
            w->setEnabled(false);
    } else if (CDS_RetornoPlugBoleto.vazio()) {
        for (QWidget* w : std::initializer_list<QWidget*>{B_ExcluirRegistroPlugBoleto,
                                                          B_ProcessarRetorno})
            w->setEnabled(false);
        // An uploaded file not yet consulted: "Consultar" is the only way on.
        B_ConsultaRetornoPlugBoleto->setEnabled(
            !leitura && !r.valor("TOKEN_RETORNO_PLUGBOLETO").toString().trimmed().isEmpty());
    }
    pgbImportacao->hide();
    DtvRetorno->viewport()->update();
}

// Finds the account by the return's key or, failing that, by its number, and gives its remittance
// type trimmed and in upper case, so that "pm " matches 'PM' in MostraPainel. No account or no
// type gives an empty text.
QString TF_ArquivoRetornoDetalhe::tipoRemessaDoRetorno() {
    if (!CadastroRetorno) return {};
    ConjuntoDados& r = *CadastroRetorno;
    qint64 conta = chave(r.valor("SEQUENCIAL_CONTA_CORRENTE"));
    if (conta <= 0) {
        // By number, company (any when 0) and bank (any when 0).
        Consulta q(QStringLiteral(
            "SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE C "
            "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
            "WHERE C.NUMERO_CONTA = :numero AND (:empresa = 0 OR C.CODIGO_EMPRESA = "
            ":empresa_conta) "
            "AND (:banco = 0 OR A.CODIGO_BANCO = :banco_conta) ORDER BY "
            "C.SEQUENCIAL_CONTA_CORRENTE"));
        const int empresa = r.valor("CODIGO_EMPRESA").toInt();
        // Each value is bound twice, once for the "any" test and once for the comparison. Company
        // 0 makes the test true and admits all companies; company 3 makes it false, so the account
        // must belong to 3. The bank works the same way.
        q.bind("numero", r.valor("NUMERO_CONTA").toLongLong())
            .bind("empresa", empresa)
            .bind("empresa_conta", empresa)
            .bind("banco", codigo_banco)
            .bind("banco_conta", codigo_banco);
        // The same number may exist in several companies or banks; the rows come ordered by key,
        // so the lowest one is taken.
        if (q.proxima()) conta = chave(q.valor(0));
        // The remaining matches are read to the end and dropped, without changing the account
        // already taken.
        while (q.proxima()) {
        }
    }
    const QVariant tipo = ConsultaValor("KORVA_FIN.CONTA_CORRENTE", "TIPO_REMESSA",
                                        "SEQUENCIAL_CONTA_CORRENTE", conta);
    return tipo.isNull() ? QString() : tipo.toString().trimmed().toUpper();
}

}  // namespace cobranca
