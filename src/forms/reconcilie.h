#pragma once

#include <QDialog>
#include <QStringList>
#include <QVector>

#include "frame/conjunto_dados.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace cobranca {

// Shows a row whose apply failed, field by field, and lets the user choose what the dataset
// does with it.
class TReconcileErrorForm : public QDialog {
    Q_OBJECT
public:
    // campos: the dataset's field names, in the order of the failure's values.
    TReconcileErrorForm(const QString& nomeConjunto, const QStringList& campos,
                        const FalhaAplicacao& falha, const QString& contexto = QString(),
                        QWidget* pai = nullptr);

    // The chosen action (after exec): Abortar when closed other than with OK.
    AcaoReconciliacao acaoEscolhida() const;
    // Corrigir: the fields typed into, with their new values converted to the field's kind.
    QVector<QPair<int, QVariant>> correcoes() const;

    // Grid columns (titles) and the actions offered (captions), as built.
    QStringList titulosColunas() const;
    QStringList acoesOferecidas() const;
    void escolheAcao(const QString& legenda);
    QTableWidget* grade() const { return UpdateData; }

    static QString textoValor(const QVariant& valor, bool atribuido);

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Registro {
        int campo;
        QString nome;
        QString novo, original, conflito;
        QString editado;
        bool foiEditado = false;
    };
    AcaoReconciliacao acaoAtual() const;
    void mostraValores();
    void celulaAtual(int linha, int coluna);
    void celulaEditada(QTableWidgetItem* item);

    FalhaAplicacao falha_;
    QVector<Registro> registros_;
    int colNovo_ = -1, colConflito_ = -1, colOriginal_ = -1;
    bool atualizandoGrade_ = false;

    QLabel* UpdateType;
    QPlainTextEdit* ErrorMsg;
    QGroupBox* ActionGroup;
    QButtonGroup* acoes_;
    QTableWidget* UpdateData;
    QCheckBox* ConflictsOnly;
    QCheckBox* ChangedOnly;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// The reconcile entry point: shows the dialog for the dataset's failing row and returns the
// action; for Corrigir the typed values become the row's new values first.
AcaoReconciliacao HandleReconcileError(ConjuntoDados& conjunto, TipoAtualizacao tipo,
                                       const QString& erro, const QString& contexto = QString());

}  // namespace cobranca
