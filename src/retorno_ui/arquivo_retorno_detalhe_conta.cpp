// The return detail window's account: typed or picked, checked against the bank and company.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>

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

namespace {

// Settles which bank account a return belongs to. ResolveConta turns a typed number or a picked
// key into an active account, then hands its number, key, layout and CobreBemX flag to the
// return's row and the window's members, and its remittance type to the panel choice. It queries
// through abreContaCorrente, empties the field with limpaConta when the number does not settle the
// account, and saves through postaRegistro. abreContaCorrente reads codigo_banco, so that member
// has to be current before the call.
const QString kTituloAtencao = QStringLiteral("Atenção");

}  // namespace

using namespace janela_detalhe;

// Stores null rather than 0 as the number, putting a row that is only being browsed into edit
// first. SEQUENCIAL_CONTA_CORRENTE is left alone, so ResolveConta nulls it separately when no
// account is found.
void TF_ArquivoRetornoDetalhe::limpaConta() {
    if (!CadastroRetorno) return;
    ConjuntoDados& r = *CadastroRetorno;
    if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
    r.defineValor("NUMERO_CONTA", QVariant());
    DBEContaCorrente->clear();
    Label6->clear();
}

// A zero numero or chaveConta switches that filter off in the query. The company comes from the
// current row, so the caller must already know that there is one. Each value is set under two
// names because the SQL tests it in one place and compares it in another.
void TF_ArquivoRetornoDetalhe::abreContaCorrente(qint64 numero, qint64 chaveConta) {
    const QVariant empresa = CadastroRetorno->valor("CODIGO_EMPRESA");
    qryContaCorrente.fecha();
    qryContaCorrente.defineParametro("BANCO", codigo_banco);
    qryContaCorrente.defineParametro("NUMERO", numero);
    qryContaCorrente.defineParametro("NUMERO_CONTA", numero);
    qryContaCorrente.defineParametro("CHAVE", chaveConta);
    qryContaCorrente.defineParametro("CHAVE_CONTA", chaveConta);
    qryContaCorrente.defineParametro("EMPRESA", empresa);
    qryContaCorrente.defineParametro("MATRIZ", empresa);
    qryContaCorrente.abre();
}

void TF_ArquivoRetornoDetalhe::ResolveConta(qint64 escolhida) {
    if (!temRegistro(CadastroRetorno)) return;
    ConjuntoDados& r = *CadastroRetorno;
    DBEContaCorrente->gravaCampo();
    const qint64 numero = SomenteDigitos(DBEContaCorrente->text()).toLongLong();
    // Leaving the field empty also ends up here through editingFinished; with nothing typed and
    // nothing picked the row stays as it is.
    if (numero == 0 && escolhida == 0) return;
    codigo_banco = CodigoBanco();
    const int empresa = r.valor("CODIGO_EMPRESA").toInt();

    // A picked key skips the number lookup: with 57 picked, the account query runs with NUMERO 0
    // and CHAVE 57, so a number shared by several accounts does no harm. A typed 1234 found under
    // key 57 is filtered by both.
    qint64 chaveConta = escolhida;
    if (chaveConta == 0) {
        // 1. The key of (company, bank, number).
        Consulta q(QStringLiteral(
            "SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE C "
            "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
            "WHERE C.NUMERO_CONTA = :numero AND (:empresa = 0 OR C.CODIGO_EMPRESA = "
            ":empresa_conta) "
            "AND (:banco = 0 OR A.CODIGO_BANCO = :banco_conta)"));
        q.bind("numero", numero)
            .bind("empresa", empresa)
            .bind("empresa_conta", empresa)
            .bind("banco", codigo_banco)
            .bind("banco_conta", codigo_banco);
        int achadas = 0;
        // Runs to the last row to count the matches but keeps the first key. This lookup ignores
        // ATIVA, so an inactive account passes here and is turned down by the account query below.
        while (q.proxima())
            if (++achadas == 1) chaveConta = chave(q.valor(0));
        if (achadas == 0) {
            CaixaMensagem(
                QStringLiteral("Não existe uma conta com esse número, por favor, verifique!"),
                kTituloAtencao, QMessageBox::Critical, QMessageBox::Ok);
            return;
        }
        if (achadas > 1) {
            // The number alone does not tell the account: the field is cleared for the search.
            limpaConta();
            DBEContaCorrente->setFocus();
            CaixaMensagem(
                QStringLiteral(
                    "Existe mais de uma conta com esse número, por favor, use a pesquisa."),
                kTituloAtencao, QMessageBox::Warning, QMessageBox::Ok);
            MostraPainel(QString());
            return;
        }
    }

    // 2. The active account of the bank, of the company or one of its branches.
    abreContaCorrente(escolhida != 0 ? 0 : numero, chaveConta);
    if (qryContaCorrente.vazio()) {
        ExibeMensagem(erro, QStringLiteral("Conta Corrente não encontrada! "));
        MostraPainel(QString());
        limpaConta();
        if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
        r.defineValor("SEQUENCIAL_CONTA_CORRENTE", QVariant());
        utiliza_cobrebemx = 0;
        return;
    }

    // 3. One account: layout, key, CobreBemX flag.
    FSequencialContaCorrente = chave(qryContaCorrente.valor("SEQUENCIAL_CONTA_CORRENTE"));
    Label6->setText(qryContaCorrente.valor("NOME").toString());
    if (qryContaCorrente.quantidade() > 1) {
        limpaConta();
        DBEContaCorrente->setFocus();
        ExibeMensagem(
            alerta,
            QStringLiteral("Existem várias contas correntes com o número informado.") +
                QStringLiteral("\r\n") +
                QStringLiteral("Informe a conta corrente desejada clicando no botão de Pesquisa!"));
        MostraPainel(QString());
        return;
    }
    // A null LAYOUT_RETORNO reads as 0 and selects the first layout. The group is then disabled
    // because the layout follows the account.
    DefineLayout(qryContaCorrente.valor("LAYOUT_RETORNO").toInt());
    rgLayoutGrupo->setEnabled(false);
    // Compared as integers, so a difference in how the number is held does not put the row into
    // edit.
    if (r.valor("NUMERO_CONTA").toLongLong() !=
        qryContaCorrente.valor("NUMERO_CONTA").toLongLong()) {
        if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
        r.defineValor("NUMERO_CONTA", qryContaCorrente.valor("NUMERO_CONTA"));
    }
    if (FSequencialContaCorrente != 0) {
        if (chave(r.valor("SEQUENCIAL_CONTA_CORRENTE")) != FSequencialContaCorrente) {
            if (r.estado() == ConjuntoDados::Estado::Navegando) r.edita();
            r.defineValor("SEQUENCIAL_CONTA_CORRENTE", FSequencialContaCorrente);
        }
        // Runs even when the key was already right, since the number alone may have changed; with
        // nothing pending it returns at once.
        postaRegistro();
    }
    utiliza_cobrebemx = qryContaCorrente.valor("UTILIZA_COBREBEMX").toInt() == 1 ? 1 : 0;

    // 4. The panel of the account's remittance type.
    MostraPainel(qryContaCorrente.valor("TIPO_REMESSA").toString());
}

// Saves the row in two steps, posting it to the dataset and then applying the pending updates to
// the database. A row that is being browsed with no pending change is skipped.
void TF_ArquivoRetornoDetalhe::postaRegistro() {
    ConjuntoDados& r = *CadastroRetorno;
    if (r.estado() == ConjuntoDados::Estado::Navegando && r.alteracoesPendentes() == 0) return;
    r.posta();
    const int erros = r.aplicaAtualizacoes(0);
    // Without a reconcile dialog nobody would hear of the failure.
    if (erros > 0 && !r.erroReconciliacao) throw ErroBanco(r.ultimoErro());
}

// The colour is worked out once per call, so this has to run again after the field's read-only
// state changes. The empty style sheet gives the field back its normal look.
void TF_ArquivoRetornoDetalhe::pintaConta() {
    // A field that takes no typing looks it.
    DBEContaCorrente->setStyleSheet(
        DBEContaCorrente->isReadOnly()
            ? QStringLiteral("background: %1;")
                  .arg(QApplication::palette().color(QPalette::Button).name())
            : QString());
}

}  // namespace cobranca
