#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>
#include <QWidget>

// Pieces the return windows share on top of the framework's grids.
namespace cobranca {

// Draws every cell with the colours its model gives (text and background roles), ignoring
// the view's own selection highlight: the windows colour the focused row themselves.
class DelegadoCores : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;
};

// Captions spanning groups of columns, drawn over a grid's header (a banded grid).
class CabecalhoBandas : public QWidget {
    Q_OBJECT
  public:
    struct Banda {
        QString titulo;
        int primeira;  // first and last logical column
        int ultima;
    };

    CabecalhoBandas(QTableView* grade, QWidget* pai = nullptr);
    void defineBandas(const QVector<Banda>& bandas);
    const QVector<Banda>& bandas() const { return bandas_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QPointer<QTableView> grade_;
    QVector<Banda> bandas_;
};

// A grid with its band captions above it, as one widget.
QWidget* gradeComBandas(QTableView* grade, CabecalhoBandas** bandas, QWidget* pai);

// The colours the return windows paint with.
QColor corLinhaFocada();  // RGB (10, 36, 106), with white text
QColor corTextoCinza();   // the system's grey text

}  // namespace cobranca
