#pragma once

#include <QObject>
#include <QPointer>
#include <QTableView>
#include <QVariant>
#include <functional>

#include "forms/planilha_xls.h"

class QWidget;
class QPrinter;
class QPrintPreviewDialog;

namespace cobranca {

// Switches a container's input controls on or off: edit boxes become read-only (their text
// can still be copied), other inputs and buttons are disabled; nested containers likewise.
void HabilitaControles(QWidget* container, bool habilita);

// Asks for a file and writes every row of the grid to it as an .xls workbook.
void ExportaGridExcel(QTableView* grade);

// The grid's visible columns and all its rows, with the values as the dataset holds them.
PlanilhaXls planilhaDaGrade(QTableView* grade);

// A text typed by the user as a value of the same kind as modelo (number with a decimal
// comma, date dd/mm/yyyy, text); empty gives null, and a text that does not convert stays text.
QVariant textoParaValor(const QString& texto, const QVariant& modelo);

// Runs an action of a user's click or key: a failure becomes an error box instead of
// crossing the event loop.
void ExecutaProtegido(const std::function<void()>& acao);

// Printing of a grid: a print preview, not modal, opened maximised.
class TPrintGrid : public QObject {
    Q_OBJECT
public:
    explicit TPrintGrid(QObject* pai = nullptr);
    void defineGrade(QTableView* grade) { grade_ = grade; }
    QTableView* grade() const { return grade_; }
    void defineTitulo(const QString& titulo) { titulo_ = titulo; }
    QPrintPreviewDialog* Preview(QWidget* pai);
    // Paints the grid on the printer's pages (the preview calls it).
    void imprime(QPrinter* impressora) const;

private:
    QPointer<QTableView> grade_;
    QString titulo_;
};

}  // namespace cobranca
