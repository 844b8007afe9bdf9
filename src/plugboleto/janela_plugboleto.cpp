// The billing service in the return detail window: "Importar Arquivo" of web-service accounts
// sends the file, "Consultar" turns the service's outcome into the return's lines.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "forms/controles.h"
#include "frame/erro.h"
#include "frame/mensagem.h"
#include "plugboleto/cliente_plugboleto.h"
#include "plugboleto/consulta_plugboleto.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"

namespace cobranca {

namespace {

// Asked by consulta only when the window already shows lines, since the retrieval replaces them
// all.
const QString kSobrepor =
    QStringLiteral("Deseja realmente sobrepor os registros já carregados?") +
    QStringLiteral("\r\n\r\n") +
    QStringLiteral("OBS: TODOS OS REGISTROS DESSE RETORNO SERÃO APAGADOS!");
const QString kProcessado = QStringLiteral("Processado");

// The request waits in a local event loop: the window must not close under it.
class SemFechar : public QObject {
  public:
    // Both steps count: returning true keeps the event from the window, and ignore() refuses the
    // close. A close event starts out accepted, so swallowing it alone would still let the window
    // go.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Close) return false;
        e->ignore();
        return true;
    }
};

// While a request runs nothing may start another: "Consultar" and "Importar Arquivo" are off,
// and a click that still gets through finds the window busy. Whatever way the work ends,
// the buttons (and the waiting label, when asked) come back.
class Ocupacao {
  public:
    explicit Ocupacao(TF_ArquivoRetornoDetalhe& j) : j_(j) {
        j.installEventFilter(&semFechar_);
        ocupadas().append(&j);
        // The states are read before the buttons go off. Read afterwards they would both be false,
        // and the destructor would have nothing to give back.
        consultar_ = j.B_ConsultaRetornoPlugBoleto->isEnabled();
        importar_ = j.B_ImportarArquivo->isEnabled();
        j.B_ConsultaRetornoPlugBoleto->setEnabled(false);
        j.B_ImportarArquivo->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Runs on a throw as well. The filter, the cursor and the busy mark are undone in either case;
    // the buttons are touched only while concluida is false.
    ~Ocupacao() {
        j_.removeEventFilter(&semFechar_);
        QApplication::restoreOverrideCursor();
        ocupadas().removeAll(&j_);
        if (concluida) return;
        // After a failed retrieval, which sets escondeRotulo, "Consultar" comes back on whatever
        // it was before, so that it can be tried again. After an upload it returns to its earlier
        // state.
        j_.B_ConsultaRetornoPlugBoleto->setEnabled(escondeRotulo || consultar_);
        j_.B_ImportarArquivo->setEnabled(importar_);
        if (escondeRotulo) j_.LBL_SituacaoProcessamento->hide();
    }
    Ocupacao(const Ocupacao&) = delete;
    Ocupacao& operator=(const Ocupacao&) = delete;

    // The cast serves the pointer comparison only, because the list holds non-const pointers; the
    // window is not changed.
    static bool ocupada(const TF_ArquivoRetornoDetalhe& j) {
        return ocupadas().contains(const_cast<TF_ArquivoRetornoDetalhe*>(&j));
    }

    // Set once the retrieval has succeeded. From then on the caller owns the buttons' states, and
    // the destructor must not overwrite them.
    bool concluida = false;
    bool escondeRotulo = false;
    bool importar() const { return importar_; }

  private:
    // One list shared by all the windows, so a request in one leaves the others usable. It has no
    // lock and belongs to the interface thread.
    static QList<TF_ArquivoRetornoDetalhe*>& ocupadas() {
        static QList<TF_ArquivoRetornoDetalhe*> lista;
        return lista;
    }
    TF_ArquivoRetornoDetalhe& j_;
    SemFechar semFechar_;
    bool consultar_ = false;
    bool importar_ = false;
};

// The retrieval replaces the lines in the database, not through this dataset, which therefore has
// to be closed and opened again to show them.
void reabreLinhasServico(TF_ArquivoRetornoDetalhe& j) {
    j.CDS_RetornoPlugBoleto.fecha();
    j.CDS_RetornoPlugBoleto.defineParametro("SEQUENCIAL_RETORNO", j.SequencialRetorno());
    j.CDS_RetornoPlugBoleto.abre();
}

// The registry row carries the protocol too, so that its next post writes the same value.
void protocoloNoRegistro(ConjuntoDados& r, const QString& protocolo) {
    if (!r.ativo() || r.vazio()) return;
    // A row already being edited only receives the value and stays open for its own later post. A
    // row at rest is edited, posted and applied here at once, and a count above zero from the
    // apply becomes ErroBanco.
    const bool navegando = r.estado() == ConjuntoDados::Estado::Navegando;
    if (navegando) r.edita();
    r.defineValor("TOKEN_RETORNO_PLUGBOLETO", protocolo);
    if (navegando) {
        r.posta();
        if (r.aplicaAtualizacoes(0) > 0) throw ErroBanco(r.ultimoErro());
    }
}

void envia(TF_ArquivoRetornoDetalhe& j, const QString& texto) {
    if (Ocupacao::ocupada(j) || !j.CadastroRetorno) return;
    // Taken before the request, whose event loop keeps the window alive: the protocol is then
    // stored for the return the upload started with.
    const qint64 retorno = j.SequencialRetorno();
    QString protocolo;
    {
        // The block ends the busy state before the success box opens, so the box appears with the
        // normal cursor. concluida stays false here, and the destructor restores both buttons.
        Ocupacao ocupacao(j);
        ClientePlugBoleto cliente(ConfiguracaoPlugBoleto::le());
        // A refusal names the service, the status and what to do.
        protocolo = cliente.enviaRetorno(texto);
        // Reached only when the service accepted the file; a refusal throws and leaves the earlier
        // protocol in place. The database is written before the registry row.
        plugboleto::gravaProtocolo(retorno, protocolo);
        protocoloNoRegistro(*j.CadastroRetorno, protocolo);
    }
    // The upload is what "Consultar" reads.
    j.B_ConsultaRetornoPlugBoleto->setEnabled(true);
    CaixaMensagem(QStringLiteral("Arquivo de Retorno Importado com sucesso."),
                  QStringLiteral("PlugBoleto"), QMessageBox::Information, QMessageBox::Ok);
}

// The steps run in order and a later one overrides an earlier one: a button ends in the state
// given by the last step that touches it.
void estadosAposConsulta(TF_ArquivoRetornoDetalhe& j, const QString& protocolo) {
    ConjuntoDados& r = *j.CadastroRetorno;
    if (r.valor("SITUACAO_PLUGBOLETO").toString() == kProcessado) {
        for (QWidget* w : {static_cast<QWidget*>(j.B_ProcessarRetorno),
                           static_cast<QWidget*>(j.B_ImportarArquivo),
                           static_cast<QWidget*>(j.B_ConsultaRetornoPlugBoleto),
                           static_cast<QWidget*>(j.B_ExcluirRegistroPlugBoleto)})
            w->setEnabled(false);
    } else if (j.CDS_RetornoPlugBoleto.vazio()) {
        for (QWidget* w : {static_cast<QWidget*>(j.B_ExcluirRegistroPlugBoleto),
                           static_cast<QWidget*>(j.B_ProcessarRetorno),
                           static_cast<QWidget*>(j.B_ConsultaRetornoPlugBoleto)})
            w->setEnabled(false);
    }
    // The stored protocol is read again and compared with the one consulta started from. When they
    // differ, the lines shown belong to another upload and "Consultar" goes off.
    if (plugboleto::protocoloRetorno(j.SequencialRetorno()) == protocolo) {
        j.B_ConsultaRetornoPlugBoleto->setEnabled(true);
        j.B_ProcessarRetorno->setEnabled(true);
        j.B_ExcluirRegistroPlugBoleto->setEnabled(true);
    } else {
        j.B_ConsultaRetornoPlugBoleto->setEnabled(false);
    }
    if (!j.B_ProcessarRetorno->isEnabled()) j.B_ProcessarRetorno->setEnabled(true);
}

// Everything that can stop the retrieval without an error, a busy window, a declined question or a
// missing protocol, is settled before Ocupacao exists, so those exits have nothing to restore.
void consulta(TF_ArquivoRetornoDetalhe& j) {
    if (Ocupacao::ocupada(j) || !j.CadastroRetorno) return;
    ConjuntoDados& r = *j.CadastroRetorno;
    // 1, 2.
    if (j.CDS_RetornoPlugBoleto.ativo() && !j.CDS_RetornoPlugBoleto.vazio() &&
        j.ExibeMensagem(ContratoImportador::confirmacao, kSobrepor) != kRespostaSim)
        return;
    QString protocolo = r.valor("TOKEN_RETORNO_PLUGBOLETO").toString().trimmed();
    if (protocolo.isEmpty()) protocolo = plugboleto::protocoloRetorno(j.SequencialRetorno());
    if (protocolo.isEmpty()) {
        j.ExibeMensagem(ContratoImportador::alerta,
                        QStringLiteral("Arquivo de Retorno não foi Importado, Verifique!"));
        return;
    }

    // 3, 4.
    Ocupacao ocupacao(j);
    // Set before the label is shown, so that any throw from here on hides it again.
    ocupacao.escondeRotulo = true;
    QLabel* rotulo = j.LBL_SituacaoProcessamento;
    rotulo->setText(QStringLiteral("Processo de Consulta de Títulos Iniciado... Aguarde!!"));
    rotulo->show();
    ClientePlugBoleto cliente(ConfiguracaoPlugBoleto::le());
    ConsultaPlugBoleto consulta(cliente, j.SequencialRetorno());
    const ResultadoConsultaPlugBoleto resultado = consulta.executa(j.ArquivoImportado);

    // 5. The lines, the log row and errors of the window read again.
    reabreLinhasServico(j);
    j.AbreRetorno();
    rotulo->setText(QStringLiteral("Processo de Consulta de Títulos Concluido!"));
    // The end text stays four seconds. The window may be gone by then: the label as context
    // cancels the call when it is destroyed, and the QPointer guards it again.
    QTimer::singleShot(4000, rotulo, [rotulo = QPointer<QLabel>(rotulo)] {
        if (rotulo) rotulo->hide();
    });
    ocupacao.concluida = true;
    // With concluida set the destructor skips this button, so its earlier state is given back by
    // hand; estadosAposConsulta below then decides on the others.
    j.B_ImportarArquivo->setEnabled(ocupacao.importar());
    QString fim = QStringLiteral("Processo de Consulta de títulos no Plug Boleto concluído!");
    if (!resultado.titulosIgnorados.isEmpty())
        fim += QStringLiteral("\r\n\r\n%1 título(s) não puderam ser consultados e ficaram sem "
                              "linha: %2")
                   .arg(resultado.titulosIgnorados.size())
                   .arg(resultado.titulosIgnorados.join(QStringLiteral(", ")));
    j.ExibeMensagem(ContratoImportador::informacao, fim);

    // 6, 7.
    estadosAposConsulta(j, protocolo);
    if (r.estado() != ConjuntoDados::Estado::Navegando || r.alteracoesPendentes() > 0) {
        // Remembered before the post, which ends the edit: the row is put back in edit afterwards
        // and the user can carry on. Changes posted earlier but not yet applied go to the database
        // here too.
        const bool editando = r.estado() != ConjuntoDados::Estado::Navegando;
        if (editando) r.posta();
        if (r.aplicaAtualizacoes(0) > 0) throw ErroBanco(r.ultimoErro());
        if (editando) r.edita();
    }
}

// The window is below this subsystem: it offers the hooks, this file fills them.
[[maybe_unused]] const bool instalados = [] {
    // The constant's value is not read; its initialiser runs for the effect of filling the two
    // hooks, through which the window reaches envia and consulta.
    auto& g = TF_ArquivoRetornoDetalhe::ganchos();
    g.enviaPlugBoleto = envia;
    g.consultaPlugBoleto = consulta;
    return true;
}();

}  // namespace

}  // namespace cobranca
