#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace cobranca {

// One sheet of a workbook: a header row and the data rows. Cells keep their native kind:
// numbers, dates, booleans and text; a null value leaves the cell empty.
struct PlanilhaXls {
    QString nome;
    QStringList titulos;
    QVector<QVariantList> linhas;
    QVector<int> larguras;  // in characters, per column; 0 or missing: the default
};

// Builds an Excel 97-2003 workbook (BIFF8 inside a compound file), as any spreadsheet
// program opens it. Rows past a sheet's limit continue on further sheets.
QByteArray montaXls(const QVector<PlanilhaXls>& planilhas);
// Writes it to arquivo; Erro with the system's message when the file cannot be written.
void EscreveXls(const QString& arquivo, const QVector<PlanilhaXls>& planilhas);

}  // namespace cobranca
