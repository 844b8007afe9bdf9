#pragma once

#include <QLabel>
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
    // Columns holding a file's path: cut as elideCaminho does.
    void defineColunaCaminho(int coluna) { colunaCaminho_ = coluna; }
    // What a cell of this size is drawn with (text, colours) in the view.
    QStyleOptionViewItem opcaoDesenho(const QModelIndex& indice, const QRect& celula,
                                      const QWidget* vista) const;

  protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;

  private:
    int colunaCaminho_ = -1;
};

// A path that does not fit in largura: the folders cut in the middle, the file's name kept
// whole ("/srv/…/CB151201.RET"); only a name that alone does not fit is cut itself.
QString elideCaminho(const QFontMetrics& fm, const QString& caminho, int largura);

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

// A label for a file's path: cut in the middle when it does not fit, so that the file name
// stays in sight; the whole path in its tooltip. text() keeps the whole path.
class RotuloCaminho : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
    // The text as drawn in the label's present width.
    QString textoVisivel() const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
};

// The colours the return windows paint with.
QColor corLinhaFocada();  // RGB (10, 36, 106), with white text
QColor corTextoCinza();   // the system's grey text

}  // namespace cobranca
