/*
 * Helpers for windows: they lock a form's inputs, turn a grid into a spreadsheet or printed pages,
 * convert typed text and show failures as message boxes. Export and printing both walk the grid's
 * header in visual order and skip hidden columns. ExportaGridExcel asks for the file, has
 * planilhaDaGrade collect the cells and writes them. Preview opens a dialog whose paint requests
 * call imprime, which reads the grid afresh each time.
 */
#include "forms/rotinas_janela.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextEdit>

#include "forms/dialogo_arquivo.h"
#include "forms/modelo_conjunto.h"
#include "frame/erro.h"
#include "frame/mensagem.h"

namespace cobranca {

void HabilitaControles(QWidget* container, bool habilita) {
    if (!container) return;
    // Direct children are enough because the function recurses into panels itself; a deeper search
    // would also reach the edit box inside a spin box or combo box, which has to follow its owner.
    // Grids match no branch and stay enabled, so they can still be scrolled.
    const auto filhos = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : filhos) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setReadOnly(!habilita);
        } else if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QAbstractButton*>(w) || qobject_cast<QTextEdit*>(w) ||
                   qobject_cast<QPlainTextEdit*>(w)) {
            w->setEnabled(habilita);
        } else if (!qobject_cast<QAbstractItemView*>(w)) {
            // Panels, group boxes and the like: their own controls.
            HabilitaControles(w, habilita);
        }
    }
}

PlanilhaXls planilhaDaGrade(QTableView* grade) {
    PlanilhaXls p;
    QAbstractItemModel* m = grade ? grade->model() : nullptr;
    if (!m) return p;
    p.nome = grade->window() ? grade->window()->windowTitle() : QString();
    QVector<int> colunas;
    const QHeaderView* cab = grade->horizontalHeader();
    // v is the place on screen and c the model's column, so a column the user dragged is exported
    // where it stands. Widths go from pixels to characters, at least 8: 210 px with 7 px
    // characters gives 30, while 35 px gives 5 and so 8.
    for (int v = 0; v < cab->count(); ++v) {
        const int c = cab->logicalIndex(v);
        if (grade->isColumnHidden(c)) continue;
        colunas << c;
        p.titulos << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        p.larguras << std::max(
            8, grade->columnWidth(c) / std::max(1, grade->fontMetrics().averageCharWidth()));
    }
    // A ModeloConjunto gives its values through PapelValor. Another model is asked for its edit
    // value, then its display text, and a checkable cell becomes true or false from its check
    // state.
    const bool temValor = qobject_cast<ModeloConjunto*>(m) != nullptr;
    for (int l = 0; l < m->rowCount(); ++l) {
        QVariantList linha;
        for (int c : colunas) {
            const QModelIndex i = m->index(l, c);
            QVariant v =
                temValor ? m->data(i, ModeloConjunto::PapelValor) : m->data(i, Qt::EditRole);
            if (!temValor && !v.isValid()) v = m->data(i, Qt::DisplayRole);
            if (!temValor && m->flags(i).testFlag(Qt::ItemIsUserCheckable))
                v = m->data(i, Qt::CheckStateRole).toInt() == Qt::Checked;
            linha << v;
        }
        p.linhas << linha;
    }
    return p;
}

void ExportaGridExcel(QTableView* grade) {
    PedidoArquivo pedido;
    pedido.modo = ModoArquivo::Salvar;
    pedido.titulo = "Exportar dados do grid";
    pedido.filtro = "Excel (*.xls)";
    pedido.extensaoPadrao = "xls";
    const QString arquivo = EscolheArquivo(pedido, grade ? grade->window() : nullptr);
    if (arquivo.isEmpty()) return;
    if (QFileInfo::exists(arquivo) &&
        Mensagem("Arquivo já existe. Deseja substituí-lo?", mtConfirmacao) != kRespostaSim)
        return;
    // Compared in upper case, so dados.XLS passes while dados.xlsx stops here, before anything is
    // written.
    if (QFileInfo(arquivo).suffix().toUpper() != "XLS")
        throw Erro("Extensão de arquivo não suportada!");
    EscreveXls(arquivo, {planilhaDaGrade(grade)});
    Mensagem("Exportação do grid concluída.", mtInformacao);
}

// Only the type of modelo is used, so a null of a known type will do. Whole numbers come back as
// qlonglong and dates as QDateTime, even when modelo is an int or a QDate.
QVariant textoParaValor(const QString& texto, const QVariant& modelo) {
    if (texto.isEmpty()) return QVariant();
    bool ok = false;
    switch (modelo.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            // The default locale goes first, then the C locale: under Brazilian settings 12,5 is
            // read by the first and 12.5 by the second, while 1.234 is already taken by the first
            // as 1234.
            double d = QLocale().toDouble(texto, &ok);
            if (!ok) d = QLocale::c().toDouble(texto, &ok);
            return ok ? QVariant(d) : QVariant(texto);
        }
        case QMetaType::Int:
        case QMetaType::LongLong: {
            const qlonglong n = texto.toLongLong(&ok);
            return ok ? QVariant(n) : QVariant(texto);
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            // The whole text must match a format: 31/12/2024 fails the first for lack of a time
            // and matches the second, giving midnight.
            for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "yyyy-MM-dd"}) {
                const QDateTime dt = QDateTime::fromString(texto, f);
                if (dt.isValid()) return dt;
            }
            return texto;
        }
        default:
            return texto;
    }
}

// Erro is caught first for its QString message; what() of other exceptions is read as UTF-8.
// Something thrown that is neither still leaves this function.
void ExecutaProtegido(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Erro& e) {
        Mensagem(e.mensagem(), mtErro);
    } catch (const std::exception& e) {
        Mensagem(QString::fromUtf8(e.what()), mtErro);
    }
}

// Printing ---------------------------------------------------------------------------------------

TPrintGrid::TPrintGrid(QObject* pai) : QObject(pai) {
    setObjectName("PrintGrid");
}

// Returns at once with the dialog on screen. The dialog deletes itself on closing, so the plain
// pointer must not be used after that; if this object goes first, the connection ends and imprime
// is no longer called.
QPrintPreviewDialog* TPrintGrid::Preview(QWidget* pai) {
    auto* previa = new QPrintPreviewDialog(pai);
    previa->setAttribute(Qt::WA_DeleteOnClose);
    previa->setObjectName("PrintGridPreview");
    connect(previa, &QPrintPreviewDialog::paintRequested, this, &TPrintGrid::imprime);
    previa->showMaximized();
    return previa;
}

void TPrintGrid::imprime(QPrinter* impressora) const {
    QPainter p(impressora);
    const QRectF pagina = impressora->pageLayout().paintRectPixels(impressora->resolution());
    const QRectF area(0, 0, pagina.width(), pagina.height());
    QTableView* g = grade_;
    QAbstractItemModel* m = g ? g->model() : nullptr;
    QFont fonte("Arial", 8);
    p.setFont(fonte);
    const qreal alturaLinha = QFontMetricsF(fonte, impressora).height() * 1.4;
    const QString titulo = !titulo_.isEmpty() ? titulo_
                           : g                ? g->window()->windowTitle()
                                              : QString();

    QVector<int> colunas;
    qreal larguraTotal = 0;
    if (m) {
        const QHeaderView* cab = g->horizontalHeader();
        for (int v = 0; v < cab->count(); ++v) {
            const int c = cab->logicalIndex(v);
            if (g->isColumnHidden(c)) continue;
            colunas << c;
            larguraTotal += std::max(20, g->columnWidth(c));
        }
    }
    // Stretches or shrinks the columns to fill the page width. Widths 100, 10 and 280 count as 100
    // + 20 + 280 = 400; on an area 2000 wide the scale is 5, giving 500, 100 and 1400. The minimum
    // of 20 must match the one in desenhaLinha.
    const qreal escala = larguraTotal > 0 ? area.width() / larguraTotal : 1;
    const int linhas = m ? m->rowCount() : 0;
    int linha = 0, folha = 1;
    // Runs at least once, so a grid without rows still gives a page with title and headings. linha
    // carries on from page to page, and a row is drawn only where its full height fits.
    do {
        if (folha > 1) impressora->newPage();
        qreal y = 0;
        QFont negrito = fonte;
        negrito.setBold(true);
        p.setFont(negrito);
        p.drawText(QRectF(0, y, area.width(), alturaLinha), Qt::AlignLeft | Qt::AlignVCenter,
                   titulo);
        p.drawText(QRectF(0, y, area.width(), alturaLinha), Qt::AlignRight | Qt::AlignVCenter,
                   QString("Página %1").arg(folha));
        y += alturaLinha * 1.5;
        auto desenhaLinha = [&](auto textoDe, auto alinhamentoDe) {
            qreal x = 0;
            for (int c : colunas) {
                const qreal w = std::max(20, g->columnWidth(c)) * escala;
                p.drawText(QRectF(x + 2, y, w - 4, alturaLinha),
                           alinhamentoDe(c) | Qt::AlignVCenter | Qt::TextSingleLine, textoDe(c));
                x += w;
            }
            y += alturaLinha;
        };
        if (m) {
            desenhaLinha([&](int c) { return m->headerData(c, Qt::Horizontal).toString(); },
                         [](int) { return Qt::AlignLeft; });
            p.drawLine(QPointF(0, y), QPointF(area.width(), y));
            p.setFont(fonte);
            while (linha < linhas && y + alturaLinha <= area.height()) {
                desenhaLinha(
                    [&](int c) {
                        const QModelIndex i = m->index(linha, c);
                        if (m->flags(i).testFlag(Qt::ItemIsUserCheckable))
                            return QString(m->data(i, Qt::CheckStateRole).toInt() == Qt::Checked
                                               ? "[X]"
                                               : "[ ]");
                        return m->data(i, Qt::DisplayRole).toString();
                    },
                    [&](int c) {
                        return Qt::Alignment(
                                   m->data(m->index(linha, c), Qt::TextAlignmentRole).toInt()) &
                               Qt::AlignHorizontal_Mask;
                    });
                ++linha;
            }
        }
        ++folha;
    } while (linha < linhas);
}

}  // namespace cobranca
