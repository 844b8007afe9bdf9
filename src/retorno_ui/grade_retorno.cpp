/*
 * Paints coloured grid cells, captions over groups of columns, and file paths shortened so that
 * the file name stays readable. The delegate and the path label both cut through elideCaminho when
 * drawing, so the model and the label keep the whole path. The band captions store no positions:
 * each paint reads them from the grid's header, and resizing, moving or scrolling columns only
 * asks for a new paint.
 */
#include "retorno_ui/grade_retorno.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QVBoxLayout>

namespace cobranca {

void DelegadoCores::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const {
    QStyledItemDelegate::initStyleOption(opcao, indice);
    // Cleared after the base class has filled the option; otherwise the style would paint its
    // highlight over the model's colours.
    opcao->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QVariant fundo = indice.data(Qt::BackgroundRole);
    if (fundo.canConvert<QBrush>()) opcao->backgroundBrush = fundo.value<QBrush>();
    const QVariant texto = indice.data(Qt::ForegroundRole);
    if (texto.canConvert<QBrush>()) {
        const QColor cor = texto.value<QBrush>().color();
        // Set for all three groups, so the text keeps its colour when the window is inactive or
        // disabled.
        for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            opcao->palette.setColor(grupo, QPalette::Text, cor);
    }
    // The default column of -1 matches no real cell. Without a width there is nothing to fit, and
    // the text stays whole.
    if (indice.column() == colunaCaminho_ && opcao->rect.width() > 0) {
        // The style's text margins on both sides.
        const QStyle* estilo = opcao->widget ? opcao->widget->style() : QApplication::style();
        // With a style metric of 2 the margin is 2 * (2 + 1) = 6, so a cell 100 pixels wide leaves
        // 94 for the path.
        const int margem = 2 * (estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                    opcao->widget) + 1);
        opcao->text = elideCaminho(opcao->fontMetrics, opcao->text, opcao->rect.width() - margem);
        // The text is already cut to fit; a second cut by the style could take away the file name.
        opcao->textElideMode = Qt::ElideNone;
    }
}

QStyleOptionViewItem DelegadoCores::opcaoDesenho(const QModelIndex& indice, const QRect& celula,
                                                 const QWidget* vista) const {
    QStyleOptionViewItem o;
    if (vista) o.initFrom(vista);
    o.widget = vista;
    o.rect = celula;
    initStyleOption(&o, indice);
    return o;
}

QString elideCaminho(const QFontMetrics& fm, const QString& caminho, int largura) {
    if (fm.horizontalAdvance(caminho) <= largura) return caminho;
    // Either kind of slash counts, whichever comes last. With none the result is -1, the name is
    // the whole text, and the plain cut in the middle below applies.
    const qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    const QString nome = caminho.mid(barra + 1);
    const int larguraNome = fm.horizontalAdvance(nome);
    const QString reticencias = QStringLiteral("…");
    if (barra < 0 || larguraNome + fm.horizontalAdvance(reticencias) > largura)
        return fm.elidedText(caminho, Qt::ElideMiddle, largura);
    // The folders, cut in the middle, then the separator and the whole name.
    const QString pastas = caminho.left(barra + 1);
    // The folders get what the name leaves: 200 pixels with a name of 120 leave 80. The check
    // above made sure that at least the ellipsis fits there.
    QString corte = fm.elidedText(pastas, Qt::ElideMiddle, largura - larguraNome);
    if (corte.isEmpty()) corte = reticencias;
    return corte + nome;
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
    // The grid may be destroyed before this widget; the guarded pointer is then null.
    if (!grade_) return;
    QPainter p(this);
    const QHeaderView* cab = grade_->horizontalHeader();
    // The header starts after the grid's frame; the bands line up with it.
    const int origem = grade_->mapTo(parentWidget(), grade_->viewport()->pos()).x() - x();
    for (const Banda& b : bandas_) {
        // Starting from reversed extremes, a band with no visible column ends with esquerda above
        // direita and is skipped.
        int esquerda = INT_MAX, direita = INT_MIN;
        for (int c = b.primeira; c <= b.ultima && c < cab->count(); ++c) {
            if (cab->isSectionHidden(c)) continue;
            const int pos = cab->sectionViewportPosition(c);
            // Taking the extremes copes with columns the user has moved. Sections at 100 and 150,
            // 50 and 80 wide, give a band from 100 to 230.
            esquerda = std::min(esquerda, pos);
            direita = std::max(direita, pos + cab->sectionSize(c));
        }
        if (esquerda > direita) continue;
        QStyleOptionHeader o;
        o.initFrom(this);
        // A band wider than the grid keeps its caption in sight.
        const QRect visivel(origem, 0, grade_->viewport()->width(), height());
        // Cutting the band to the visible area before centring keeps its caption in view while the
        // grid scrolls.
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

QSize RotuloCaminho::minimumSizeHint() const {
    // Any width will do: the path is cut to fit.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4,
            QLabel::minimumSizeHint().height()};
}

QString RotuloCaminho::textoVisivel() const {
    return elideCaminho(fontMetrics(), text(), contentsRect().width());
}

void RotuloCaminho::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), static_cast<int>(alignment()), textoVisivel());
}

bool RotuloCaminho::event(QEvent* e) {
    // The tooltip gives the whole path even when the label had room for it. An empty label falls
    // through to QLabel.
    if (e->type() == QEvent::ToolTip && !text().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(e);
}

QColor corLinhaFocada() {
    return QColor(10, 36, 106);
}

QColor corTextoCinza() {
    return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

}  // namespace cobranca
