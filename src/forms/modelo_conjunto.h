#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <functional>

#include "frame/conjunto_dados.h"

namespace cobranca {

// A grid column over a field of the dataset.
struct ColunaGrade {
    QString campo;
    QString titulo;         // empty: the field name
    int largura = 0;        // pixels; 0: the view decides
    bool marcacao = false;  // a check box that writes marcado / desmarcado into the field
    QVariant marcado = QStringLiteral("S");
    QVariant desmarcado = QStringLiteral("N");
};

// The data source: a table model over a ConjuntoDados, one row per visible row of the
// dataset. Cell colours, fonts and the like come from one role callback.
class ModeloConjunto : public QAbstractTableModel {
    Q_OBJECT
public:
    // The field's value as the dataset holds it (exports and copies use it).
    static constexpr int PapelValor = Qt::UserRole + 1;

    // Answer for (row, field, role) or an invalid QVariant to keep the default.
    using Papel = std::function<QVariant(const ConjuntoDados&, int linha, int campo, int papel)>;

    explicit ModeloConjunto(ConjuntoDados* conjunto, QObject* pai = nullptr);

    ConjuntoDados* conjunto() const { return conjunto_; }
    // No columns declared: one per field, as the dataset opens.
    void defineColunas(const QVector<ColunaGrade>& colunas);
    const QVector<ColunaGrade>& colunasDeclaradas() const { return colunas_; }
    int campoDaColuna(int coluna) const;
    int colunaDoCampo(const QString& campo) const;
    void definePapel(Papel papel);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    void sort(int coluna, Qt::SortOrder ordem) override;

private:
    void recarrega();
    const ColunaGrade* coluna(int c) const;

    QPointer<ConjuntoDados> conjunto_;
    QVector<ColunaGrade> colunas_;
    Papel papel_;
};

// A grid over a data source: the current row follows the dataset's cursor both ways.
class GradeDados : public QTableView {
    Q_OBJECT
public:
    explicit GradeDados(QWidget* pai = nullptr);
    void defineModelo(ModeloConjunto* modelo);
    ModeloConjunto* modelo() const { return modelo_; }
    ConjuntoDados* conjunto() const { return modelo_ ? modelo_->conjunto() : nullptr; }
    // Applies the declared widths (columns without one fit their contents) and hides nothing;
    // no column is left narrower than its title. Call after the dataset opens.
    void ajustaColunas();
    // Widens the shown columns narrower than their titles.
    void alargaAteOsTitulos();
    static constexpr int kLarguraMaxima = 320;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void cursorDoConjunto(int posicao);
    QPointer<ModeloConjunto> modelo_;
    bool sincronizando_ = false;
};

// The standard data grid: in a base window Enter steps through its columns.
class TDBGrid : public GradeDados {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* pai = nullptr);
    // Moves the selected column one to the right, from the last back to the first.
    void proximaColuna();
};

}  // namespace cobranca
