#pragma once

#include <QHash>
#include <QString>

#include "cobranca/remessa.h"

namespace cobranca {

// Reads the current row of a request dataset by column name, the way the layouts read it.
// A missing column, or a value that is no number where a number is read, raises Erro naming
// the dataset, the column and the row. Past the last row every column reads null (empty text,
// zero), so an empty dataset still gives a header and a trailer.
class LeitorConjunto {
  public:
    LeitorConjunto(const TabelaMemoria& dados, QString nome);

    const TabelaMemoria& dados() const { return dados_; }
    const QString& nome() const { return nome_; }
    // 1-based number of the current row.
    qsizetype numeroLinha() const { return dados_.atual + 1; }

    const QVariant& valor(const QString& coluna) const;
    QString texto(const QString& coluna) const;
    // Null and blank read as zero; text takes a decimal comma or point, no grouping.
    double numero(const QString& coluna) const;
    qint64 inteiro(const QString& coluna) const;

    // How a value reads as text: numbers in shortest form with the decimal comma.
    static QString textoDe(const QVariant& v);

  private:
    qsizetype indice(const QString& coluna) const;
    [[noreturn]] void falha(const QString& motivo) const;

    const TabelaMemoria& dados_;
    QString nome_;
    mutable QHash<QString, qsizetype> indices_;
};

// Shortest decimal text of a number, decimal comma (1500, 12,5).
QString TextoDecimal(double valor);

}  // namespace cobranca
