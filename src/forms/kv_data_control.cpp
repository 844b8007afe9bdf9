/*
 * Ties toolbar buttons to a table's editing cycle, with one detail dialog that is built on first
 * need and then reused. Each button's earlier click handler is wrapped, so its own work runs
 * before or after the insert, edit, delete or post added here. Inserting and editing meet in a
 * modal run of the dialog, and saving by button or by the close question goes through Post.
 * Closing the dialog with a row still in edit asks whether to save, discard or stay. Failures
 * travel as exceptions, so the steps after a failed one are skipped.
 */
#include "forms/kv_data_control.h"

#include <QCloseEvent>

#include "forms/rotinas_janela.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"

namespace cobranca {

TkvDataControl::TkvDataControl(QObject* pai) : QObject(pai) {}

TkvDataControl::~TkvDataControl() {
    // The pointer turns null when the dialog's owner has already destroyed it, and deleting null
    // does nothing.
    delete detalhe_.data();
}

void TkvDataControl::liga(TSpeedButton* b,
                          std::function<void(const std::function<void()>& anterior)> novo) {
    if (!b) return;
    // The old handler is copied before being replaced, so binding one button twice chains both
    // actions.
    std::function<void()> anterior = b->OnClick;
    b->OnClick = [anterior, novo] { novo(anterior); };
}

void TkvDataControl::setButtonInsert(TSpeedButton* b) {
    liga(b, [this](const auto& anterior) {
        if (anterior) anterior();
        Insert(true);
    });
}

void TkvDataControl::setButtonEdit(TSpeedButton* b) {
    liga(b, [this](const auto& anterior) {
        // The dialog is modal, so the earlier handler runs only after it closes, or at once when
        // there is no row to edit.
        Edit();
        if (anterior) anterior();
    });
}

void TkvDataControl::setButtonDelete(TSpeedButton* b) {
    liga(b, [this](const auto& anterior) {
        Delete();
        if (anterior) anterior();
    });
}

void TkvDataControl::setButtonPost(TSpeedButton* b) {
    liga(b, [this](const auto& anterior) {
        if (anterior) anterior();
        Post();
        // Not reached when Post throws, which leaves the window open on the unsaved row.
        if (detalhe_) detalhe_->close();
    });
}

void TkvDataControl::setButtonPostInsert(TSpeedButton* b) {
    liga(b, [this](const auto& anterior) {
        if (editando()) Post();
        Insert(false);
        if (anterior) anterior();
    });
}

bool TkvDataControl::editando() const {
    return MainTable && (MainTable->estado() == ConjuntoDados::Estado::Inserindo ||
                         MainTable->estado() == ConjuntoDados::Estado::Editando);
}

QDialog* TkvDataControl::detalhe() {
    if (!detalhe_ && FormDetail) {
        detalhe_ = FormDetail(qobject_cast<QWidget*>(parent()));
        if (detalhe_) detalhe_->installEventFilter(this);
    }
    return detalhe_;
}

void TkvDataControl::mostraDetalhe() {
    QDialog* d = detalhe();
    if (!d) return;
    if (primeiroCampo_ && d->focusWidget()) primeiroCampo_->setFocus();
    // Hides the dialog on each way out of exec, exceptions included; the guarded pointer covers a
    // dialog destroyed while it ran.
    struct Esconde {
        QPointer<QDialog> d;
        ~Esconde() {
            if (d) d->hide();
        }
    } esconde{d};
    d->exec();
}

void TkvDataControl::Insert(bool mostraJanela) {
    if (!MainTable) return;
    if (!MainTable->ativo()) MainTable->abre();
    MainTable->insere();
    if (mostraJanela)
        mostraDetalhe();
    else if (primeiroCampo_)
        primeiroCampo_->setFocus();
}

void TkvDataControl::Edit() {
    if (MainTable && MainTable->ativo() && MainTable->quantidade() > 0) mostraDetalhe();
}

void TkvDataControl::Delete() {
    if (!MainTable) return;
    if (Mensagem("Deseja excluir registro?", mtConfirmacao) != kRespostaSim) return;
    try {
        Transacao transacao;
        MainTable->exclui();
        // Throwing before confirma leaves the transaction unconfirmed, and its destructor runs
        // before the catch block cancels the table's pending changes.
        if (MainTable->aplicaAtualizacoes(0) > 0) throw ErroBanco(MainTable->ultimoErro());
        transacao.confirma();
    } catch (...) {
        MainTable->cancelaAtualizacoes();
        throw;
    }
}

void TkvDataControl::Post() {
    if (!editando()) return;
    MainTable->posta();
    const int erros = MainTable->aplicaAtualizacoes(0);
    // Without a reconcile dialog nobody would hear of the failure.
    if (erros > 0 && !MainTable->erroReconciliacao) throw ErroBanco(MainTable->ultimoErro());
}

bool TkvDataControl::eventFilter(QObject* objeto, QEvent* evento) {
    // Type first: a widget being destroyed still sends events, and is no QDialog any more.
    if (evento->type() != QEvent::Close || objeto != detalhe_ || !editando()) return false;
    const int resposta = CaixaMensagem("Deseja gravar os dados alterados ?", kTituloConfirmacao,
                                       QMessageBox::Question,
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (resposta == QMessageBox::Cancel) {
        // Ignoring the event keeps the window open, and returning true keeps the dialog from
        // handling it.
        evento->ignore();
        return true;
    }
    if (resposta == QMessageBox::Yes) {
        // Becomes true only once Post has returned, so a failed save keeps the window open with
        // the row still there to correct.
        bool gravou = false;
        ExecutaProtegido([&] {
            Post();
            gravou = true;
        });
        if (!gravou) {
            evento->ignore();
            return true;
        }
    } else {
        MainTable->cancela();
    }
    return false;
}

}  // namespace cobranca
