#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "forms/controles.h"
#include "frame/conjunto_dados.h"

namespace cobranca {

// Binds a list window's buttons to its dataset and detail window: insert, edit, delete in a
// transaction, post, post-and-insert, and the save question when the detail window closes.
class TkvDataControl : public QObject {
    Q_OBJECT
public:
    explicit TkvDataControl(QObject* pai = nullptr);
    ~TkvDataControl() override;

    QPointer<ConjuntoDados> MainTable;
    // Builds the detail window (created on first use, then hidden and reused).
    std::function<QDialog*(QWidget* dono)> FormDetail;

    // Binding a button keeps its click handler and adds the component's own.
    void setButtonInsert(TSpeedButton* b);
    void setButtonEdit(TSpeedButton* b);
    void setButtonDelete(TSpeedButton* b);
    void setButtonPost(TSpeedButton* b);
    void setButtonPostInsert(TSpeedButton* b);
    void setFirstTabField(QWidget* w) { primeiroCampo_ = w; }
    QWidget* FirstTabField() const { return primeiroCampo_; }

    // Opens the table when closed, inserts a row, shows the detail window when asked.
    void Insert(bool mostraJanela = true);
    // Shows the detail window on the current row, when there is one.
    void Edit();
    // Asks, then deletes the current row and applies in one transaction; on any error the
    // transaction is undone, the table's pending changes cancelled and the error raised.
    void Delete();
    // Posts the row being edited or inserted and applies every pending change.
    void Post();

    QDialog* janelaDetalhe() const { return detalhe_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QDialog* detalhe();
    void mostraDetalhe();
    bool editando() const;
    void liga(TSpeedButton* b, std::function<void(const std::function<void()>& anterior)> novo);

    QPointer<QDialog> detalhe_;
    QPointer<QWidget> primeiroCampo_;
};

}  // namespace cobranca
