#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <iterator>

#include "cobranca/remessa.h"

namespace cobranca {

// Reads the current row of a request dataset by column name, the way the layouts read it.
// A missing column, or a value that is no number where a number is read, raises Erro naming
// the dataset, the column and the row. Past the last row every column reads null (empty text,
// zero), so an empty dataset still gives a header and a trailer.
// A value of the titles vocabulary that does not belong in its column, met as the generator
// reads it: the remittance is refused as a rule refuses a row.
struct TituloRecusado {
    QString motivo;
};

class LeitorConjunto {
  public:
    LeitorConjunto(const TabelaMemoria& dados, QString nome);

    // From now on each value of a column of the vocabulary given is checked the first time it
    // is read on its row (TituloRecusado): the columns the layout reads, and only those, in the
    // forms their readers take. A field of the table reads the vocabulary's form; a rule that
    // reads a number (numero, inteiro) takes any number; a code of digits a rule reads as text
    // is the rule's to tell (Fibra's wallet letter, Pine's empty company code), while amounts,
    // dates and flags are checked whoever reads them.
    // larguraPelosCampos (by the vocabulary's index): columns whose width is left to the fields
    // that write them.
    void confereVocabulario(QList<ColunaTitulo> vocabulario = QList<ColunaTitulo>(
                                std::begin(kColunasTitulo), std::end(kColunasTitulo)),
                            QList<bool> larguraPelosCampos = {});

    const TabelaMemoria& dados() const { return dados_; }
    const QString& nome() const { return nome_; }
    // 1-based number of the current row.
    qsizetype numeroLinha() const { return dados_.atual + 1; }

    const QVariant& valor(const QString& coluna) const;
    QString texto(const QString& coluna) const;
    // The text of a column a field of the layout's table writes.
    QString textoDoCampo(const QString& coluna) const;
    // Null and blank read as zero; text takes a decimal comma or point, no grouping.
    double numero(const QString& coluna) const;
    qint64 inteiro(const QString& coluna) const;

    // How a value reads as text: numbers in shortest form with the decimal comma.
    static QString textoDe(const QVariant& v);

  private:
    qsizetype indice(const QString& coluna) const;
    [[noreturn]] void falha(const QString& motivo) const;

    enum class Leitura { Campo, Regra, Numero };
    const QVariant& lido(const QString& coluna, Leitura leitura) const;
    void confere(qsizetype coluna, const QVariant& valor, Leitura leitura) const;

    const TabelaMemoria& dados_;
    QString nome_;
    mutable QHash<QString, qsizetype> indices_;
    // By column index: its entry in conhecidas_ (-1: not checked), and the row it was last
    // checked on, in full and as a number.
    QList<ColunaTitulo> conhecidas_;
    QList<bool> larguraPelosCampos_;
    QList<qsizetype> vocabulario_;
    mutable QList<qsizetype> conferida_;
    mutable QList<qsizetype> conferidaComoNumero_;
};

// The titles vocabulary with each number's width as its use takes it: the widest numeric field
// the layout named writes it whole into; for a column it writes no such field of (a rule reads
// it), the widest of any registered layout, when wider than the vocabulary says. pelosCampos,
// by the same index: the columns whose width the layout's own fields check as they write them
// (naming the field and its positions).
QList<ColunaTitulo> ColunasDoTituloNoUso(const QString& leiaute,
                                         QList<bool>* pelosCampos = nullptr);

// Shortest decimal text of a number, decimal comma (1500, 12,5).
QString TextoDecimal(double valor);

}  // namespace cobranca
