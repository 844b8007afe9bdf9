/*
 * Presents a dataset as a table and keeps the grid's current row and the dataset's cursor in step.
 * The model stores no cell values: it reads them from the dataset on request and turns dataset
 * signals into resets or row repaints. Columns follow the declared list, or the dataset's own
 * fields in order when none is declared. The cursor can be moved from either side, and the
 * sincronizando_ flag stops one move from echoing back as another.
 */
#include "forms/modelo_conjunto.h"

#include <QHeaderView>
#include <QLocale>

#include "frame/rotinas_banco.h"

namespace cobranca {

namespace {

// Null gives an empty text. With an English locale, 1234.5 reads 1,234.50, while integers take the
// default branch and get no decimals.
QString textoCelula(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
        // Amounts as the clerks read them: two decimals, grouped thousands.
        case QMetaType::Double:
        case QMetaType::Float:
            return QLocale().toString(v.toDouble(), 'f', 2);
        default:
            return valorComoTexto(v);
    }
}

// Decides by the stored type, not the content, so digits held as text stay left aligned.
bool ehNumero(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

}  // namespace

ModeloConjunto::ModeloConjunto(ConjuntoDados* conjunto, QObject* pai)
    : QAbstractTableModel(pai), conjunto_(conjunto) {
    connect(conjunto, &ConjuntoDados::estruturaMudou, this, &ModeloConjunto::recarrega);
    connect(conjunto, &ConjuntoDados::linhaMudou, this, [this](int linha) {
        if (linha >= 0 && linha < rowCount())
            Q_EMIT dataChanged(index(linha, 0), index(linha, columnCount() - 1));
    });
    // These two signals are handled without a row number, so the row under the dataset's cursor is
    // repainted. With no columns the right-hand index would be invalid, hence the last test.
    auto linhaAtual = [this] {
        const int linha = conjunto_ ? conjunto_->posicao() : -1;
        if (linha >= 0 && linha < rowCount() && columnCount() > 0)
            Q_EMIT dataChanged(index(linha, 0), index(linha, columnCount() - 1));
    };
    connect(conjunto, &ConjuntoDados::valorMudou, this, linhaAtual);
    connect(conjunto, &ConjuntoDados::estadoMudou, this, linhaAtual);
}

// The empty pair is enough: nothing is cached here, and the reset makes attached views ask again
// for counts, headings and cells.
void ModeloConjunto::recarrega() {
    beginResetModel();
    endResetModel();
}

void ModeloConjunto::defineColunas(const QVector<ColunaGrade>& colunas) {
    beginResetModel();
    colunas_ = colunas;
    endResetModel();
}

void ModeloConjunto::definePapel(Papel papel) {
    papel_ = std::move(papel);
    // The hook can change any cell, so the whole table is repainted; with no rows there is no
    // valid corner index to send.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Null means out of range or no declared columns at all, so callers must test the result before
// using it.
const ColunaGrade* ModeloConjunto::coluna(int c) const {
    return c >= 0 && c < colunas_.size() ? &colunas_[c] : nullptr;
}

// Maps a view column to a dataset field index, negative when there is none. With five fields and
// nothing declared, column 4 gives 4 and column 5 gives -1; with declared columns the field is
// looked up by name, so their order may differ from the dataset's.
int ModeloConjunto::campoDaColuna(int c) const {
    if (!conjunto_) return -1;
    if (colunas_.isEmpty()) return c < conjunto_->numeroCampos() ? c : -1;
    const ColunaGrade* col = coluna(c);
    return col ? conjunto_->indiceCampo(col->campo) : -1;
}

// The first match wins when two columns show the same field.
int ModeloConjunto::colunaDoCampo(const QString& campo) const {
    for (int c = 0; c < columnCount(); ++c) {
        const int i = campoDaColuna(c);
        if (i >= 0 && conjunto_->nomeCampo(i).compare(campo, Qt::CaseInsensitive) == 0) return c;
    }
    return -1;
}

// A valid parent gives zero because the table is flat. A closed dataset also has no rows, though
// its columns may still be counted.
int ModeloConjunto::rowCount(const QModelIndex& pai) const {
    if (pai.isValid() || !conjunto_ || !conjunto_->ativo()) return 0;
    return conjunto_->quantidade();
}

int ModeloConjunto::columnCount(const QModelIndex& pai) const {
    if (pai.isValid() || !conjunto_) return 0;
    return colunas_.isEmpty() ? conjunto_->numeroCampos() : colunas_.size();
}

QVariant ModeloConjunto::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || !conjunto_) return {};
    const int campo = campoDaColuna(indice.column());
    if (campo < 0) return {};
    if (papel_) {
        // The hook is asked first for every role; an invalid result means it has no opinion and
        // the standard answer below applies.
        QVariant v = papel_(*conjunto_, indice.row(), campo, papel);
        if (v.isValid()) return v;
    }
    const QVariant valor = conjunto_->valorEm(indice.row(), campo);
    const ColunaGrade* col = coluna(indice.column());
    const bool marcacao = col && col->marcacao;
    switch (papel) {
        case Qt::DisplayRole:
            // A check column shows only its box, so it gives no text.
            return marcacao ? QVariant() : QVariant(textoCelula(valor));
        case Qt::EditRole:
            return marcacao ? QVariant() : QVariant(textoCelula(valor));
        case Qt::CheckStateRole:
            if (!marcacao) return {};
            // Compared as text, so the number 1 and the string "1" both match a marked value of 1;
            // any other text shows as unchecked.
            return valor.toString() == col->marcado.toString() ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return ehNumero(valor) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case PapelValor:
            // Check columns hand out true or false here instead of the stored mark.
            if (marcacao) return valor.toString() == col->marcado.toString();
            return valor;
        case Qt::ToolTipRole: {
            // The whole value, for cells too narrow to show it.
            if (marcacao) return {};
            // Asking through data again lets a display text supplied by the hook appear in the
            // tooltip too.
            const QString texto = data(indice, Qt::DisplayRole).toString();
            return texto.isEmpty() ? QVariant() : QVariant(texto);
        }
        default:
            return {};
    }
}

// Only the box of a check column can be written, and whatever is not Checked stores the unmarked
// value. The change goes into the dataset; nothing is posted here.
bool ModeloConjunto::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
    const ColunaGrade* col = coluna(indice.column());
    if (!conjunto_ || !col || !col->marcacao || papel != Qt::CheckStateRole) return false;
    const int campo = campoDaColuna(indice.column());
    const bool marcar = valor.toInt() == Qt::Checked;
    conjunto_->defineValorEm(indice.row(), campo, marcar ? col->marcado : col->desmarcado);
    Q_EMIT dataChanged(indice, indice);
    return true;
}

QVariant ModeloConjunto::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || !conjunto_) return {};
    // A declared column without a title falls through to its field's name.
    if (const ColunaGrade* col = coluna(secao); col && !col->titulo.isEmpty()) return col->titulo;
    const int campo = campoDaColuna(secao);
    return campo >= 0 ? conjunto_->nomeCampo(campo) : QString();
}

Qt::ItemFlags ModeloConjunto::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (const ColunaGrade* col = coluna(indice.column()); col && col->marcacao)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void ModeloConjunto::sort(int coluna, Qt::SortOrder ordem) {
    if (!conjunto_ || !conjunto_->ativo()) return;
    // The dataset itself is reordered, with no proxy between, so a view row number remains the
    // dataset position that the cursor code relies on.
    conjunto_->ordena(campoDaColuna(coluna), ordem == Qt::AscendingOrder);
}

// Grids ----------------------------------------------------------------------------------------

GradeDados::GradeDados(QWidget* pai) : QTableView(pai) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell editor opens, yet check boxes still toggle, because the delegate handles those
    // clicks without an editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
}

void GradeDados::defineModelo(ModeloConjunto* modelo) {
    // Without this, the previous dataset's cursor would go on moving this grid.
    if (modelo_) disconnect(modelo_->conjunto(), nullptr, this, nullptr);
    modelo_ = modelo;
    // Qt creates a new selection model here, so the currentChanged connection below must come
    // after it.
    setModel(modelo);
    if (!modelo) return;
    connect(modelo->conjunto(), &ConjuntoDados::cursorMudou, this, &GradeDados::cursorDoConjunto);
    // A reset clears the view's current cell, so the row is restored from the dataset's cursor
    // once the widths are set.
    connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
        ajustaColunas();
        if (conjunto()) cursorDoConjunto(conjunto()->posicao());
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) {
                ConjuntoDados* cds = conjunto();
                if (sincronizando_ || !cds || !cds->ativo() || !atual.isValid()) return;
                // Moving between columns of the same row must not disturb the dataset.
                if (atual.row() == cds->posicao()) return;
                // While set, the cursor signal caused by vaiPara is ignored by cursorDoConjunto.
                sincronizando_ = true;
                try {
                    cds->vaiPara(atual.row());
                } catch (...) {
                    // A row that cannot be posted keeps the cursor where it is.
                }
                sincronizando_ = false;
                // If the dataset stayed on row 2 when row 5 was clicked, the grid goes back to row
                // 2. The flag must be cleared first, or this call would return at once.
                if (cds->posicao() != atual.row()) cursorDoConjunto(cds->posicao());
            });
}

// Follows the dataset's cursor while keeping the current column. A position outside the rows, as
// in an empty list, only clears the selection.
void GradeDados::cursorDoConjunto(int posicao) {
    if (sincronizando_ || !modelo_) return;
    sincronizando_ = true;
    if (posicao >= 0 && posicao < modelo_->rowCount()) {
        const int coluna = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(modelo_->index(posicao, std::max(0, coluna)));
    } else {
        clearSelection();
    }
    sincronizando_ = false;
}

void GradeDados::ajustaColunas() {
    if (!modelo_) return;
    const auto& colunas = modelo_->colunasDeclaradas();
    for (int c = 0; c < model()->columnCount(); ++c) {
        // Zero stands for no declared width, which also covers columns beyond the declared list.
        const int declarada = c < colunas.size() ? colunas[c].largura : 0;
        if (declarada > 0) {
            setColumnWidth(c, declarada);
        } else {
            // As wide as what it holds, within reason: a tooltip shows a longer value whole.
            resizeColumnToContents(c);
            if (columnWidth(c) > kLarguraMaxima) setColumnWidth(c, kLarguraMaxima);
        }
    }
    // Runs last, so a long heading may push a column past its declared width or the maximum.
    alargaAteOsTitulos();
}

// Only widens, never narrows; hidden columns are skipped because they report a width of zero.
void GradeDados::alargaAteOsTitulos() {
    if (!model()) return;
    QHeaderView* cab = horizontalHeader();
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        const int titulo = cab->sectionSizeHint(c);
        if (columnWidth(c) < titulo) setColumnWidth(c, titulo);
    }
}

void GradeDados::showEvent(QShowEvent* e) {
    QTableView::showEvent(e);
    // The header's font is final once the window is shown.
    alargaAteOsTitulos();
}

TDBGrid::TDBGrid(QWidget* pai) : GradeDados(pai) {}

// Moves right along the same row, skipping hidden columns and wrapping to the start. With four
// columns and column 2 hidden, column 1 leads to 3, and 3 leads to 0.
void TDBGrid::proximaColuna() {
    if (!model() || model()->columnCount() == 0) return;
    const QModelIndex atual = currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    // Starting at -1 makes the first step land on column 0 when no cell is current.
    int coluna = atual.isValid() ? atual.column() : -1;
    const int total = model()->columnCount();
    // Bounded by the column count so that the search ends even if all columns are hidden.
    for (int passo = 0; passo < total; ++passo) {
        coluna = (coluna + 1) % total;
        if (!isColumnHidden(coluna)) break;
    }
    if (model()->rowCount() == 0) return;
    setCurrentIndex(model()->index(linha, coluna));
}

}  // namespace cobranca
