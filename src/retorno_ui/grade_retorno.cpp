#include "retorno_ui/grade_retorno.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

namespace cobranca {

void DelegadoCores::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const {
    QStyledItemDelegate::initStyleOption(opcao, indice);
    opcao->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QVariant fundo = indice.data(Qt::BackgroundRole);
    if (fundo.canConvert<QBrush>()) opcao->backgroundBrush = fundo.value<QBrush>();
    const QVariant texto = indice.data(Qt::ForegroundRole);
    if (texto.canConvert<QBrush>()) {
        const QColor cor = texto.value<QBrush>().color();
        for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            opcao->palette.setColor(grupo, QPalette::Text, cor);
    }
}

CabecalhoBandas::CabecalhoBandas(QTableView* grade, QWidget* pai) : QWidget(pai), grade_(grade) {
    setObjectName(grade->objectName() + "_Bandas");
    QHeaderView* cab = grade->horizontalHeader();
    auto redesenha = [this] { update(); };
    connect(cab, &QHeaderView::sectionResized, this, redesenha);
    connect(cab, &QHeaderView::sectionMoved, this, redesenha);
    connect(cab, &QHeaderView::geometriesChanged, this, redesenha);
    connect(grade->horizontalScrollBar(), &QScrollBar::valueChanged, this, redesenha);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CabecalhoBandas::defineBandas(const QVector<Banda>& bandas) {
    bandas_ = bandas;
    update();
}

QSize CabecalhoBandas::sizeHint() const {
    return {100, fontMetrics().height() + 8};
}

void CabecalhoBandas::paintEvent(QPaintEvent*) {
    if (!grade_) return;
    QPainter p(this);
    const QHeaderView* cab = grade_->horizontalHeader();
    // The header starts after the grid's frame; the bands line up with it.
    const int origem = grade_->mapTo(parentWidget(), grade_->viewport()->pos()).x() - x();
    for (const Banda& b : bandas_) {
        int esquerda = INT_MAX, direita = INT_MIN;
        for (int c = b.primeira; c <= b.ultima && c < cab->count(); ++c) {
            if (cab->isSectionHidden(c)) continue;
            const int pos = cab->sectionViewportPosition(c);
            esquerda = std::min(esquerda, pos);
            direita = std::max(direita, pos + cab->sectionSize(c));
        }
        if (esquerda > direita) continue;
        QStyleOptionHeader o;
        o.initFrom(this);
        // A band wider than the grid keeps its caption in sight.
        const QRect visivel(origem, 0, grade_->viewport()->width(), height());
        o.rect = QRect(origem + esquerda, 0, direita - esquerda, height()).intersected(visivel);
        if (o.rect.isEmpty()) continue;
        o.text = b.titulo;
        o.textAlignment = Qt::AlignCenter;
        o.position = QStyleOptionHeader::Middle;
        QFont negrito = font();
        negrito.setBold(true);
        p.setFont(negrito);
        style()->drawControl(QStyle::CE_Header, &o, &p, this);
    }
}

QWidget* gradeComBandas(QTableView* grade, CabecalhoBandas** bandas, QWidget* pai) {
    auto* caixa = new QWidget(pai);
    caixa->setObjectName(grade->objectName() + "_Caixa");
    auto* l = new QVBoxLayout(caixa);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* b = new CabecalhoBandas(grade, caixa);
    l->addWidget(b);
    l->addWidget(grade, 1);
    if (bandas) *bandas = b;
    return caixa;
}

QColor corLinhaFocada() {
    return QColor(10, 36, 106);
}

QColor corTextoCinza() {
    return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

}  // namespace cobranca
