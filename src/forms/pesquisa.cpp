/*
 * Wraps a caller's SQL text in a modal search dialog where the user narrows and orders the rows,
 * and hands back one column of the chosen row. The statement is kept as a list of lines with
 * marker comments, so a search or a header click swaps its own clause and reopens the dataset. Two
 * dialogs share this base: one searches through the database, the other can also filter rows
 * already loaded. A button with an options object opens the second one, writes the result into a
 * line edit and looks up a description when that edit loses focus. Opening the dataset comes
 * before filling the search panel, because field names and types are taken from it.
 */
#include "forms/pesquisa.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "forms/rotinas_janela.h"
#include "frame/consulta.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "frame/quadro.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

namespace {

// The markers are SQL comments, so the database ignores them. trocaWhere and trocaOrderBy find
// them by comparing whole list entries, so each must stay alone in its own entry of linhas_.
const QString kMarcaWhere = QStringLiteral("/* Clausula WHERE */");
const QString kMarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");
// Name without the colon: Predicado writes it into the SQL with one, and Localiza stores the value
// in parametros_ under the same key, so a new search replaces the value of the previous one.
const QString kParametro = QStringLiteral("kv_pesquisa");

// Hourglass while the database works; restored also on error.
struct CursorEspera {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying both to
    // one object's lifetime keeps nested waits balanced.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

// Doubling the inner quotes keeps the whole name one identifier: a"b becomes "a""b". The parameter
// is a copy because replace edits it in place.
QString aspas(QString nome) {
    return "\"" + nome.replace('"', "\"\"") + "\"";
}

// A caller's column name: a plain identifier folds like the statement's own names on every
// backend; anything else is an exact, quoted name.
QString nomeColunaChamador(const QString& nome) {
    static const QRegularExpression simples("^[A-Za-z_][A-Za-z0-9_]*$");
    return simples.match(nome).hasMatch() ? nome : aspas(nome);
}

// The ids are those of the first non-null value in a column, as collected by reabre. A type that
// neither this nor ehData accepts, unknown included, is handled as text.
bool ehNumerico(int tipo) {
    return tipo == QMetaType::Int || tipo == QMetaType::LongLong || tipo == QMetaType::Double ||
           tipo == QMetaType::UInt || tipo == QMetaType::ULongLong || tipo == QMetaType::Float;
}

bool ehData(int tipo) {
    return tipo == QMetaType::QDateTime || tipo == QMetaType::QDate;
}

// The user's locale has the first word and the C locale is only the fallback. Where the comma is
// the decimal sign, "1,5" gives 1.5 at the first attempt, and "1.234" reads as 1234 if the point
// groups thousands.
std::optional<double> numeroDe(const QString& texto) {
    bool ok = false;
    double d = QLocale().toDouble(texto, &ok);
    if (!ok) d = QLocale::c().toDouble(texto, &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QDateTime dataDe(const QString& texto) {
    // A format has to fit the whole text, so "05/03/2024" fails the first one and matches the
    // second, giving midnight of that day. Text that fits none yields an invalid QDateTime, which
    // callers must test.
    for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(texto, f);
        if (dt.isValid()) return dt;
    }
    return {};
}

TF_PesquisaGlobal7* g_pesquisaGlobal = nullptr;

// Widgets cannot exist without a QApplication, so a program running on a plain QCoreApplication
// gets null here. The object passed in is ignored and the dialog has no parent.
RegistroGlobal registroPesquisa("cobranca.pesquisa_global7", [](QObject*) -> QObject* {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return new TF_PesquisaGlobal7();
});

}  // namespace

// The order is a contract: positions 0 to 2 are pattern searches and 3 to 8 are comparisons.
// Predicado, condicaoServidor and filtraLocal all branch on these positions, so a new operator
// cannot simply be inserted in the middle.
const QStringList& operadoresPesquisa() {
    static const QStringList lista{"Iniciado", "Finalizado", "Contendo", "=", "<",
                                   "<=",       ">",          ">=",       "<>"};
    return lista;
}

// TPesquisaBase
// ------------------------------------------------------------------------------------

CondicaoPesquisa TPesquisaBase::Predicado(const QString& operador, const QString& texto,
                                          bool glob) {
    // Comparisons go straight through: "<=" with 10 gives "<= :kv_pesquisa" and the value 10. A
    // name not in the list has index -1 and ends up in the last pattern form, the one for
    // Contendo.
    const int op = operadoresPesquisa().indexOf(operador);
    if (op > 2) return {operador + " :" + kParametro, texto};
    QString e = texto;
    if (glob) {
        // GLOB has no escape character, so a wildcard is made literal by a one-character class:
        // a*b becomes a[*]b. The opening bracket must be replaced first, or the brackets added for
        // the other two would be escaped again.
        e.replace("[", "[[]").replace("*", "[*]").replace("?", "[?]");
    } else {
        // The backslash goes first, otherwise those put before % and _ would be doubled. The text
        // 10% becomes 10\%, which the ESCAPE clause below makes literal.
        e.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    }
    const QString todos = glob ? "*" : "%";
    // For the text ab under LIKE the three patterns are ab%, %ab and %ab%.
    const QString padrao = op == 0 ? e + todos : op == 1 ? todos + e : todos + e + todos;
    return {glob ? "GLOB :" + kParametro : "LIKE :" + kParametro + " ESCAPE '\\'", padrao};
}

// The derived class creates the grid without a parent and passes it in; setParent below makes the
// dialog its owner. Localiza is left to the derived dialogs and is reached only from the handlers
// wired here, after construction has finished.
TPesquisaBase::TPesquisaBase(GradeDados* grade, bool rotulos, QWidget* pai)
    : QDialog(pai), Grade(grade) {
    setModal(true);
    auto* barra = new QFrame(this);
    barra->setObjectName("Panel_ToolBar");
    barra->setAutoFillBackground(true);
    QPalette branco = barra->palette();
    branco.setColor(QPalette::Window, Qt::white);
    barra->setPalette(branco);
    barra->setStyleSheet(
        "QToolButton { color: navy; font-weight: bold; }"
        "QToolButton:disabled { color: #9a9a9a; }");
    auto* layoutBarra = new QHBoxLayout(barra);
    layoutBarra->setContentsMargins(4, 2, 4, 2);
    layoutBarra->setSpacing(0);
    auto botao = [&](const QString& nome, const QString& legenda, QStyle::StandardPixmap icone) {
        auto* b = new TSpeedButton(barra);
        b->setObjectName(nome);
        b->setText(legenda);
        b->setIcon(style()->standardIcon(icone));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(65, 40);
        layoutBarra->addWidget(b);
        return b;
    };
    B_OK = botao("B_OK", "&OK", QStyle::SP_DialogOkButton);
    B_Cancela = botao("B_Cancela", "&Cancela", QStyle::SP_DialogCancelButton);
    B_Localiza = botao("B_Localiza", "&Localizar", QStyle::SP_FileDialogContentsView);
    B_Localiza->setToolTip("Localiza um registro");
    // Stays disabled until the textChanged handler below sees some text.
    B_Localiza->setEnabled(false);
    B_Tabela = botao("B_Tabela", "&Tabela", QStyle::SP_FileDialogListView);
    B_Tabela->hide();
    layoutBarra->addStretch();

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->addItems(operadoresPesquisa());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName("Word_Search");
    RadioMaiuscula = new QRadioButton("&Maiúsculas", Panel1);
    RadioMaiuscula->setObjectName("RadioMaiuscula");
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton("Mi&núsculas", Panel1);
    RadioMinuscula->setObjectName("RadioMinuscula");
    RadioIdentico = new QRadioButton("&Idêntico", Panel1);
    RadioIdentico->setObjectName("RadioIdentico");
    auto* layoutPainel = new QGridLayout(Panel1);
    layoutPainel->setContentsMargins(6, 4, 6, 4);
    // With captions the fields move down to row 1 and the radio buttons to row 2; without them
    // they use rows 0 and 1.
    int linha = 0;
    if (rotulos) {
        layoutPainel->addWidget(new QLabel("Campo", Panel1), 0, 0);
        layoutPainel->addWidget(new QLabel("Operador", Panel1), 0, 1);
        layoutPainel->addWidget(new QLabel("Procurar por", Panel1), 0, 2);
        linha = 1;
    }
    layoutPainel->addWidget(ComboBox1, linha, 0);
    layoutPainel->addWidget(ComboBox2, linha, 1);
    layoutPainel->addWidget(Word_Search, linha, 2);
    auto* radios = new QHBoxLayout;
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    radios->addStretch();
    layoutPainel->addLayout(radios, linha + 1, 0, 1, 3);
    layoutPainel->setColumnStretch(2, 1);

    cdsPesquisa = new ConjuntoDados(this);
    cdsPesquisa->setObjectName("cdsPesquisa");
    dsPesquisa = new ModeloConjunto(cdsPesquisa, this);
    Grade->setParent(this);
    Grade->setObjectName("Grid");
    Grade->defineModelo(dsPesquisa);
    // A model reset can change which field stands in which column, so the hidden columns are
    // worked out again each time.
    connect(dsPesquisa, &QAbstractItemModel::modelReset, this, &TPesquisaBase::ocultaRowid);

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(barra);
    principal->addWidget(Panel1);
    principal->addWidget(Grade, 1);

    // Window and grid menu; the search text has its own.
    auto* menu = new QMenu(this);
    LocalizarItem = menu->addAction("&Localizar");
    LocalizarItem->setObjectName("Localizar1");
    LocalizarItem->setShortcut(Qt::Key_F3);
    LocalizarItem->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the dialog itself, and not just to the menu, is what makes F3 work
    // while the menu is closed.
    addAction(LocalizarItem);
    menu->addSeparator();
    QAction* ok = menu->addAction("OK");
    ok->setShortcut(Qt::Key_Return);
    QAction* cancela = menu->addAction("Cancela");
    cancela->setShortcut(Qt::Key_Escape);
    connect(LocalizarItem, &QAction::triggered, this,
            [this] { ExecutaProtegido([this] { Localiza(); }); });
    connect(ok, &QAction::triggered, this, &TPesquisaBase::aceita);
    connect(cancela, &QAction::triggered, this, &QDialog::reject);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->exec(mapToGlobal(p)); });
    Grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so the viewport does the
    // mapping; mapping from the grid would shift the menu by the size of the headers.
    connect(Grade, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->exec(Grade->viewport()->mapToGlobal(p)); });
    auto* menuTexto = new QMenu(this);
    QAction* localizaTexto = menuTexto->addAction("Localizar");
    localizaTexto->setShortcut(Qt::Key_Return);
    connect(localizaTexto, &QAction::triggered, this, [this] {
        ExecutaProtegido([this] { Localiza(); });
        Grade->setFocus();
    });
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this, menuTexto](const QPoint& p) { menuTexto->exec(Word_Search->mapToGlobal(p)); });

    B_OK->OnClick = [this] { aceita(); };
    B_Cancela->OnClick = [this] { reject(); };
    B_Localiza->OnClick = [this] { Localiza(); };
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& t) { B_Localiza->setEnabled(!t.isEmpty()); });
    connect(Grade, &QAbstractItemView::doubleClicked, this, &TPesquisaBase::aceita);
    Word_Search->installEventFilter(this);
}

// In word search mode Enter in the search text means search. Returning true stops the key there;
// passed on, it could reach keyPressEvent and accept the dialog instead.
bool TPesquisaBase::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == Word_Search && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && estilo_ == pgWordSearch) {
            ExecutaProtegido([this] { Localiza(); });
            // Localiza may already have accepted the dialog, as TF_PesquisaGlobal7 does on a
            // single hit; the grid takes the focus only if the user still has to choose.
            if (isVisible() && result() != QDialog::Accepted) Grade->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Enter accepts the current row when the focused child leaves the key unhandled. Alt+Enter and all
// other keys, Esc among them, keep QDialog's behaviour.
void TPesquisaBase::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        !e->modifiers().testFlag(Qt::AltModifier)) {
        aceita();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Depends on estilo_, so preparaPesquisa has to run before the dialog is shown.
void TPesquisaBase::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (estilo_ == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        Grade->setFocus();
    }
}

TPesquisaBase::Caixa TPesquisaBase::caixa() const {
    if (RadioMinuscula->isChecked()) return Caixa::Minusculas;
    if (RadioIdentico->isChecked()) return Caixa::Identico;
    return Caixa::Maiusculas;
}

QString TPesquisaBase::aplicaCaixa(const QString& texto) const {
    switch (caixa()) {
        case Caixa::Maiusculas:
            return texto.toUpper();
        case Caixa::Minusculas:
            return texto.toLower();
        case Caixa::Identico:
            return texto;
    }
    return texto;
}

// The row is copied before the dialog closes because Open closes the dataset after exec returns.
// Without an active dataset the list is empty, and reading a column from it gives an invalid
// QVariant.
void TPesquisaBase::aceita() {
    escolhida_ =
        cdsPesquisa->ativo() ? cdsPesquisa->valoresAtuais(cdsPesquisa->posicao()) : QVariantList();
    accept();
}

// The caller's SQL becomes a subquery, so later clauses can name its output columns whatever joins
// or grouping it has. reabre joins the entries with line breaks, which keeps the closing
// parenthesis out of a trailing "--" comment in that SQL.
void TPesquisaBase::montaLinhas(const QString& sql, const QString& ordem) {
    linhas_ = QStringList{"SELECT * FROM (", sql, ") PESQUISA", kMarcaWhere, kMarcaOrderBy};
    if (!ordem.trimmed().isEmpty()) linhas_ << "ORDER BY " + nomeColunaChamador(ordem.trimmed());
}

// Replaces everything from the WHERE marker up to the ORDER BY marker, so repeated searches do not
// pile up and the ordering survives. Both inserts use the same index: the condition goes in first,
// then the marker pushes it down, giving marker, condition, ORDER BY marker. A statement without
// the markers is left unchanged.
void TPesquisaBase::trocaWhere(const QString& condicao) {
    const int w = linhas_.indexOf(kMarcaWhere);
    const int o = linhas_.indexOf(kMarcaOrderBy);
    if (w < 0 || o < w) return;
    linhas_.erase(linhas_.begin() + w, linhas_.begin() + o);
    linhas_.insert(w, condicao);
    linhas_.insert(w, kMarcaWhere);
}

// Whatever follows the marker counts as the ordering, so the ORDER BY clause has to remain the
// last part of linhas_.
void TPesquisaBase::trocaOrderBy(const QString& ordem) {
    const int o = linhas_.indexOf(kMarcaOrderBy);
    if (o < 0) return;
    linhas_.erase(linhas_.begin() + o, linhas_.end());
    linhas_ << kMarcaOrderBy << ordem;
}

// Runs the current linhas_ with the current parametros_; callers change those two first and then
// call this.
void TPesquisaBase::reabre() {
    cdsPesquisa->fecha();
    cdsPesquisa->defineSql(linhas_.join('\n'));
    for (auto it = parametros_.cbegin(); it != parametros_.cend(); ++it)
        cdsPesquisa->defineParametro(it.key(), it.value());
    cdsPesquisa->abre();
    const int n = cdsPesquisa->numeroCampos();
    // Known types survive a reopening with the same number of fields, so after a search that found
    // no rows the next one still knows which columns are numbers or dates. Each Open clears the
    // list for its new statement.
    if (tipos_.size() != n) tipos_ = QVector<int>(n, QMetaType::UnknownType);
    for (int c = 0; c < n; ++c) {
        // Takes the type from the first non-null value of the column. A column with only nulls
        // stays unknown and is searched as text.
        for (int l = 0; l < cdsPesquisa->quantidade() && tipos_[c] == QMetaType::UnknownType; ++l) {
            const QVariant v = cdsPesquisa->valorEm(l, c);
            if (!v.isNull()) tipos_[c] = v.typeId();
        }
    }
    ocultaRowid();
}

// Sets the state for every column, so one that was hidden before is shown again if another field
// now stands there. A column without a field (index below 0) stays visible.
void TPesquisaBase::ocultaRowid() {
    for (int c = 0; c < dsPesquisa->columnCount(); ++c) {
        const int campo = dsPesquisa->campoDaColuna(c);
        Grade->setColumnHidden(c, campo >= 0 && cdsPesquisa->nomeCampo(campo).toUpper() == "ROWID");
    }
}

// Needs the dataset already open, since the field list comes from it. Outside word search mode the
// panel is hidden and the field list is not rebuilt.
void TPesquisaBase::preparaPesquisa(TpgStyle estilo, int operadorPadrao, int colunaPadrao,
                                    const QStringList& legendas) {
    estilo_ = estilo;
    const bool palavra = estilo == pgWordSearch;
    B_Localiza->setVisible(palavra);
    Panel1->setVisible(palavra);
    LocalizarItem->setEnabled(palavra);
    // Signals are blocked so that clearing the text does not start the local filter of
    // TF_PesquisaGlobal_kv. The handler that disables B_Localiza is silenced too, hence the
    // explicit call after it.
    Word_Search->blockSignals(true);
    Word_Search->clear();
    Word_Search->blockSignals(false);
    B_Localiza->setEnabled(false);
    if (!palavra) return;
    ComboBox1->clear();
    // campos_ runs parallel to ComboBox1: item k searches field campos_[k]. With captions given,
    // the loop ends at the shorter of the two lists.
    campos_.clear();
    const int n = cdsPesquisa->numeroCampos();
    for (int i = 0; i < n && (legendas.isEmpty() || i < legendas.size()); ++i) {
        ComboBox1->addItem(legendas.isEmpty() ? cdsPesquisa->nomeCampo(i) : legendas[i]);
        campos_ << i;
    }
    // colunaPadrao counts from 1: 2 selects index 1, and values outside the list go to the nearest
    // end. The inner max keeps the upper bound at 0 for an empty list, because std::clamp requires
    // its bounds in order.
    ComboBox1->setCurrentIndex(
        std::clamp(colunaPadrao - 1, 0, std::max(0, ComboBox1->count() - 1)));
    // Done after the default is selected, so colunaPadrao counts ROWID as a column: with ROWID and
    // NOME, 2 selects NOME and the removal leaves it selected. The entry has to leave both lists,
    // or each later item would search the wrong field.
    for (int k = 0; k < ComboBox1->count(); ++k)
        if (ComboBox1->itemText(k).toUpper() == "ROWID") {
            ComboBox1->removeItem(k);
            campos_.remove(k);
            break;
        }
    // Also counted from 1: 3 gives index 2, Contendo.
    ComboBox2->setCurrentIndex(
        std::clamp(operadorPadrao - 1, 0, int(operadoresPesquisa().size()) - 1));
}

// Builds the WHERE line for a database search. campo indexes tipos_, while coluna is the column
// name already quoted by the caller. For "NOME", the text ana, Iniciado and upper case, the result
// is WHERE UPPER("NOME") LIKE :kv_pesquisa ESCAPE '\' with the value ANA%.
CondicaoPesquisa TPesquisaBase::condicaoServidor(int campo, const QString& coluna) const {
    QString texto = Word_Search->text().trimmed();
    const int tipo = tipos_.value(campo, QMetaType::UnknownType);
    const bool numero = ehNumerico(tipo), data = ehData(tipo);
    const int op = ComboBox2->currentIndex();
    const bool semelhante = op <= 2;
    QString expressao = coluna;
    // Column and text are folded to the same case, so the match ignores how the data was typed.
    // Numbers and dates skip this, but a pattern search needs them as text, hence the CAST.
    if (!numero && !data) {
        if (caixa() == Caixa::Maiusculas) expressao = "UPPER(" + coluna + ")";
        if (caixa() == Caixa::Minusculas) expressao = "LOWER(" + coluna + ")";
        texto = aplicaCaixa(texto);
    } else if (semelhante) {
        expressao = "CAST(" + coluna + " AS VARCHAR(60))";
    }
    CondicaoPesquisa c;
    if (semelhante) {
        // SQLite's LIKE ignores the case of ASCII letters, so an identical match there needs GLOB,
        // which is case-sensitive. The property is set by Open before any search can run.
        const bool sqlite = cdsPesquisa->property("sqlite").toBool();
        c = Predicado(operadoresPesquisa()[op], texto,
                      sqlite && !numero && !data && caixa() == Caixa::Identico);
    } else {
        c = Predicado(operadoresPesquisa()[op], texto);
        // Binding a real number or date makes the database compare by value and not as text. Input
        // that cannot be converted stays bound as typed.
        if (numero) {
            if (auto n = numeroDe(texto)) c.valor = *n;
        } else if (data) {
            if (QDateTime dt = dataDe(texto); dt.isValid()) c.valor = dt;
        }
    }
    c.sql = "WHERE " + expressao + " " + c.sql;
    return c;
}

// TF_PesquisaGlobal7 ---------------------------------------------------------------------------

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* pai) : TPesquisaBase(new TDBGrid, false, pai) {
    setObjectName("F_PesquisaGlobal7");
    setWindowTitle("Pesquisa ");
    resize(506, 360);
    // The header sends sectionClicked only while its sections are clickable.
    Grade->horizontalHeader()->setSectionsClickable(true);
    connect(Grade->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { ExecutaProtegido([this, c] { ordenaPor(c); }); });
    // The first dialog built becomes the shared instance; later ones leave it alone, and the
    // destructor clears the pointer only for the one registered. instancia therefore returns null
    // before the first is built and after it is gone.
    if (!g_pesquisaGlobal) g_pesquisaGlobal = this;
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7() {
    if (g_pesquisaGlobal == this) g_pesquisaGlobal = nullptr;
}

TF_PesquisaGlobal7* TF_PesquisaGlobal7::instancia() {
    return g_pesquisaGlobal;
}

// Blocks until the user closes the dialog. resultado is the column to return, counted from 1; a
// cancelled dialog, a value below 1 or one past the last column gives an invalid QVariant.
QVariant TF_PesquisaGlobal7::Open(const QString& sql, int resultado, const QString& ordem,
                                  TpgStyle estilo, int operadorPadrao, int colunaPadrao,
                                  const QVariantMap& parametros) {
    // The dialog can be opened repeatedly, so filter, ordering, parameters and types of the
    // previous statement are reset before the new one runs.
    cdsPesquisa->fecha();
    cdsPesquisa->defineFiltro(nullptr);
    cdsPesquisa->ordena(-1);
    cdsPesquisa->setProperty("sqlite", dialeto().tipo() == Dialeto::Tipo::SQLite);
    parametros_ = parametros;
    tipos_.clear();
    montaLinhas(sql, ordem);
    reabre();
    preparaPesquisa(estilo, operadorPadrao, colunaPadrao, {});
    escolhida_.clear();
    setResult(QDialog::Rejected);
    QVariant valor;
    if (exec() == QDialog::Accepted && resultado >= 1) valor = escolhida_.value(resultado - 1);
    cdsPesquisa->fecha();
    return valor;
}

// Searches again in the database, keeping the ordering in force. One hit is accepted at once
// without asking, several put the cursor on the first, and none leaves the dialog open for another
// try.
void TF_PesquisaGlobal7::Localiza() {
    const int k = ComboBox1->currentIndex();
    if (k < 0 || k >= campos_.size()) return;
    CursorEspera espera;
    const int campo = campos_[k];
    const CondicaoPesquisa c = condicaoServidor(campo, aspas(cdsPesquisa->nomeCampoBanco(campo)));
    parametros_.insert(kParametro, c.valor);
    trocaWhere(c.sql);
    reabre();
    if (cdsPesquisa->quantidade() == 1)
        aceita();
    else if (cdsPesquisa->quantidade() > 1)
        cdsPesquisa->primeiro();
}

// The database does the ordering, and since only that clause is swapped, the last search condition
// and its parameter still apply.
void TF_PesquisaGlobal7::ordenaPor(int coluna) {
    const int campo = dsPesquisa->campoDaColuna(coluna);
    if (campo < 0) return;
    CursorEspera espera;
    trocaOrderBy("ORDER BY " + aspas(cdsPesquisa->nomeCampoBanco(campo)));
    reabre();
}

// TF_PesquisaGlobal_kv ---------------------------------------------------------------------------

TF_PesquisaGlobal_kv::TF_PesquisaGlobal_kv(QWidget* pai)
    : TPesquisaBase(new GradeDados, true, pai) {
    setObjectName("F_PesquisaGlobal_kv");
    setWindowTitle(QString());
    resize(454, 379);
    Grade->setAlternatingRowColors(true);
    QPalette p = Grade->palette();
    p.setColor(QPalette::AlternateBase, QColor(244, 244, 236));
    p.setColor(QPalette::Highlight, QColor(207, 207, 158));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(207, 207, 158));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    Grade->setPalette(p);
    connect(Word_Search, &QLineEdit::textChanged, this, [this] {
        // A pacote_ of -1 means the rows are filtered in memory, which is cheap enough to follow
        // each keystroke; otherwise a search waits for Localiza.
        if (pacote_ == -1 && cdsPesquisa->ativo()) ExecutaProtegido([this] { filtraLocal(); });
    });
    connect(Grade->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int coluna, Qt::SortOrder) {
                // In local mode the view sorts through the model, so nothing is sent to the
                // database. The check for an active dataset also covers Open, which resets the
                // indicator while the dataset is closed.
                if (pacote_ == -1 || !cdsPesquisa->ativo()) return;
                // Grid mode: the server orders, always ascending.
                const int campo = dsPesquisa->campoDaColuna(coluna);
                if (campo < 0) return;
                ExecutaProtegido([this, campo] {
                    CursorEspera espera;
                    trocaOrderBy("ORDER BY " + aspas(cdsPesquisa->nomeCampoBanco(campo)) + " ASC");
                    reabre();
                });
            });
}

// Collects the quoted names in order of first appearance and builds a copy of the SQL without
// them. SELECT COD "Codigo" FROM T gives the caption Codigo and the text SELECT COD  FROM T.
// semLegendas may be null when only the captions are wanted.
QStringList TF_PesquisaGlobal_kv::legendasDe(const QString& sql, QString* semLegendas) {
    static const QRegularExpression nome("\"([^\"]*)\"");
    QStringList legendas;
    QString copia = sql;
    for (auto it = nome.globalMatch(sql); it.hasNext();) {
        const QString n = it.next().captured(1);
        if (!legendas.contains(n)) legendas << n;
        copia.remove("\"" + n + "\"");
    }
    if (semLegendas) *semLegendas = copia;
    return legendas;
}

QVariant TF_PesquisaGlobal_kv::Open(const QString& sql, int resultado, const QString& ordem,
                                    int pacote, TpgStyle estilo, int operadorPadrao,
                                    int colunaPadrao, const QVariantMap& parametros) {
    pacote_ = pacote;
    cdsPesquisa->fecha();
    cdsPesquisa->defineFiltro(nullptr);
    cdsPesquisa->ordena(-1);
    cdsPesquisa->setProperty("sqlite", dialeto().tipo() == Dialeto::Tipo::SQLite);
    parametros_ = parametros;
    tipos_.clear();
    QString semLegendas;
    const QStringList legendas = legendasDe(sql, &semLegendas);
    // In local mode the quoted names serve only as column titles, so the statement runs without
    // them. It is a single entry with no markers, as searching and ordering never rewrite it.
    if (pacote == -1) {
        legendas_ = legendas;
        QString texto = "SELECT * FROM (" + semLegendas + ") PESQUISA";
        if (!ordem.trimmed().isEmpty()) texto += " ORDER BY " + nomeColunaChamador(ordem.trimmed());
        linhas_ = QStringList{texto};
    } else {
        legendas_.clear();
        montaLinhas(sql, ordem);
    }
    // Turning sorting on makes the view sort at once by the header's indicator. Setting the
    // indicator to no column beforehand keeps the order left by an earlier use from being applied
    // to the new rows.
    Grade->setSortingEnabled(false);
    Grade->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    reabre();
    QVector<ColunaGrade> colunas;
    // Captions match fields by position. value(i) gives an empty title past the end of the list,
    // and for the whole list outside local mode, and the grid then shows the field name.
    for (int i = 0; i < cdsPesquisa->numeroCampos(); ++i)
        colunas << ColunaGrade{cdsPesquisa->nomeCampo(i), legendas_.value(i)};
    dsPesquisa->defineColunas(colunas);
    Grade->setSortingEnabled(true);
    Grade->horizontalHeader()->setSortIndicatorShown(true);
    preparaPesquisa(estilo, operadorPadrao, colunaPadrao, legendas_);
    escolhida_.clear();
    setResult(QDialog::Rejected);
    QVariant valor;
    if (exec() == QDialog::Accepted && resultado >= 1) valor = escolhida_.value(resultado - 1);
    // The filter holds the field number and text of this search, so it is dropped before the
    // dataset is closed.
    cdsPesquisa->defineFiltro(nullptr);
    cdsPesquisa->fecha();
    return valor;
}

void TF_PesquisaGlobal_kv::Localiza() {
    if (pacote_ == -1) {
        filtraLocal();
        return;
    }
    const int k = ComboBox1->currentIndex();
    if (k < 0 || k >= campos_.size()) return;
    CursorEspera espera;
    // legendas_ is empty in this mode, so the list shows the field names and its current text can
    // serve as the column. Unlike the other dialog, a single hit is not accepted automatically.
    const CondicaoPesquisa c = condicaoServidor(campos_[k], aspas(ComboBox1->currentText()));
    parametros_.insert(kParametro, c.valor);
    trocaWhere(c.sql);
    reabre();
}

// Filters the loaded rows with the same panel that condicaoServidor reads. An empty text or no
// selected field removes the filter and shows all rows.
void TF_PesquisaGlobal_kv::filtraLocal() {
    CursorEspera espera;
    const QString texto = aplicaCaixa(Word_Search->text().trimmed());
    const int k = ComboBox1->currentIndex();
    if (texto.isEmpty() || k < 0 || k >= campos_.size()) {
        cdsPesquisa->defineFiltro(nullptr);
        return;
    }
    const int campo = campos_[k];
    const int tipo = tipos_.value(campo, QMetaType::UnknownType);
    const int op = ComboBox2->currentIndex();
    const Caixa cx = caixa();
    // Both conversions are done once here, not for each row. The filter captures everything by
    // value because it outlives this call, so changing the operator or the field has no effect
    // until the next call.
    const auto numero = numeroDe(texto);
    const QDateTime data = dataDe(texto);
    // Built in code: the typed text is only ever compared, never parsed as a filter.
    cdsPesquisa->defineFiltro([=](const ConjuntoDados& d, int linha) {
        const QVariant v = d.valorLinha(linha, campo);
        // As in SQL, a null matches no condition, not even "<>".
        if (v.isNull()) return false;
        // On numbers the three pattern operators mean equality here: 12 finds 12 but not 123.
        if (ehNumerico(tipo) && op <= 2) return numero && v.toDouble() == *numero;
        int comparacao;
        // Takes text fields with any operator, and dates with a pattern operator, which are
        // matched against their displayed text.
        if (op <= 2 || (!ehNumerico(tipo) && !ehData(tipo))) {
            QString s = ehData(tipo) ? valorComoTexto(v) : v.toString();
            // texto was folded before the filter was built, so only the row's value needs it here.
            s = cx == Caixa::Maiusculas ? s.toUpper() : cx == Caixa::Minusculas ? s.toLower() : s;
            switch (op) {
                case 0:
                    return s.startsWith(texto);
                case 1:
                    return s.endsWith(texto);
                case 2:
                    return s.contains(texto);
            }
            // Text is compared character by character, so "10" comes before "9".
            comparacao = QString::compare(s, texto);
        } else if (ehNumerico(tipo)) {
            // Input that is not a number matches no row, "<>" included; the date branch below does
            // the same.
            if (!numero) return false;
            const double n = v.toDouble();
            comparacao = n < *numero ? -1 : n > *numero ? 1 : 0;
        } else {
            if (!data.isValid()) return false;
            // A date typed without a time stands for midnight, so a value later on the same day
            // counts as greater.
            const QDateTime dt = v.toDateTime();
            comparacao = dt < data ? -1 : dt > data ? 1 : 0;
        }
        // Positions in operadoresPesquisa again; the default is the last one, "<>".
        switch (op) {
            case 3:
                return comparacao == 0;
            case 4:
                return comparacao < 0;
            case 5:
                return comparacao <= 0;
            case 6:
                return comparacao > 0;
            case 7:
                return comparacao >= 0;
            default:
                return comparacao != 0;
        }
    });
}

// TQuorvane ---------------------------------------------------------------------------------------

TQuorvane::TQuorvane(QObject* pai) : QObject(pai) {
    setObjectName("QuorvaneOptions");
}

// The old edit is read before it is replaced, because the listener needs both to move its event
// filter from one to the other.
void TQuorvane::setReturn(QLineEdit* controle) {
    QLineEdit* anterior = Return();
    retorno_ = controle;
    Q_EMIT retornoMudou(anterior, controle);
}

// Rebuilds Params from the names after each colon, so values have to be set after the SQL. A name
// ends at white space, a closing parenthesis or a comma: "A = :cod)" gives cod. A name used twice
// gets two entries.
void TQuorvane::setSQL(const QString& sql) {
    sql_ = sql;
    Params.clear();
    static const QString fim = QStringLiteral("\r\n\t ),");
    for (int i = 0; i < sql.size(); ++i) {
        if (sql[i] != ':') continue;
        int j = i + 1;
        while (j < sql.size() && !fim.contains(sql[j])) ++j;
        const QString nome = sql.mid(i + 1, j - i - 1).trimmed();
        if (!nome.isEmpty() && !nome.startsWith(QLatin1Char(':')))
            Params << TParam{nome, QMetaType::UnknownType, QVariant()};
    }
}

// Returns the first entry with that name, ignoring case, or null. The pointer leads into Params
// and is no longer valid once setSQL has rebuilt the list.
TParam* TQuorvane::ParamByName(const QString& nome) {
    for (TParam& p : Params)
        if (p.Name.compare(nome, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// Merges repeated names so that a set value wins over an unset one: cod without a value followed
// by cod with 5 gives 5. Among several set values the first stays.
QVariantMap TQuorvane::valoresParametros() const {
    QVariantMap m;
    for (const TParam& p : Params)
        if (!m.contains(p.Name) || (!m.value(p.Name).isValid() && p.Value.isValid()))
            m.insert(p.Name, p.Value);
    return m;
}

// Going through setSQL rebuilds the parameter list from the text, so the parameters start without
// values.
void TQuorvane::Assign(const TQuorvane& outra) {
    setSQL(outra.sql_);
    Connection = outra.Connection;
    Default = outra.Default;
    PacketRecords = outra.PacketRecords;
    descricao_ = outra.descricao_;
    Operator = outra.Operator;
}

// Setting it to true executes the statement once with the current parameter values; false does
// nothing and no active state is kept. The optional allows the query to be built in place with or
// without a connection of its own.
void TQuorvane::setActive(bool ativo) {
    if (!ativo) return;
    std::optional<Consulta> q;
    if (Connection.isValid())
        q.emplace(Connection, sql_);
    else
        q.emplace(sql_);
    const QVariantMap valores = valoresParametros();
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) q->bind(it.key(), it.value());
    q->executa();
    Mensagem("SQL Executado com Sucesso !", mtInformacao);
}

// TkvPesquisa ------------------------------------------------------------------------------------

TkvPesquisa::TkvPesquisa(QWidget* pai) : TSpeedButton(pai), opcoes_(new TQuorvane(this)) {
    setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    setToolTip("Pesquisar (F3)");
    // The button watches the edit it fills for F3 and focus loss. Removing the filter from the
    // previous edit keeps that one from still triggering this search.
    connect(opcoes_, &TQuorvane::retornoMudou, this, [this](QLineEdit* anterior, QLineEdit* novo) {
        if (anterior) anterior->removeEventFilter(this);
        if (novo) novo->installEventFilter(this);
    });
}

// Lets the owner fill in parameter values. It runs before each use of the SQL, in escolhe as well
// as in ConsultaDescricao, so the values are current each time.
void TkvPesquisa::Param() {
    if (OnParam) OnParam();
}

void TkvPesquisa::ValidaParam() {
    Param();
}

QSqlDatabase TkvPesquisa::conexaoConsulta() const {
    return opcoes_->Connection.isValid() ? opcoes_->Connection : conexao();
}

void TkvPesquisa::Click() {
    ExecutaProtegido([this] { escolhe(); });
    TSpeedButton::Click();
}

void TkvPesquisa::escolhe() {
    Param();
    // The dialog is kept after it closes, so its chosen row can still be read, and is replaced
    // only at the next search. Deleting null is harmless the first time.
    delete dialogo_.data();
    dialogo_ = new TF_PesquisaGlobal_kv(window());
    // Without a caption of its own the window system would show the program's name.
    dialogo_->setWindowTitle(Titulo);
    dialogo_->resize(opcoes_->Width, dialogo_->height());
    if (opcoes_->Connection.isValid()) dialogo_->defineConexao(opcoes_->Connection);
    // Operator counts from 0 but Open expects positions from 1, hence the + 1, which
    // preparaPesquisa takes off again.
    const QVariant valor = dialogo_->Open(
        opcoes_->SQL(), opcoes_->Result, QString(), opcoes_->PacketRecords, pgWordSearch,
        static_cast<int>(opcoes_->Operator) + 1, opcoes_->Default, opcoes_->valoresParametros());
    if (dialogo_->result() != QDialog::Accepted) return;
    QLineEdit* retorno = opcoes_->Return();
    auto* dbEdit = qobject_cast<TDBEdit*>(retorno);
    if (dbEdit && dbEdit->conjunto() && dbEdit->conjunto()->ativo()) {
        ConjuntoDados* ds = dbEdit->conjunto();
        // The dataset is put into edit mode only if it was just browsing; an insert or edit
        // already under way continues with the new value.
        if (ds->estado() == ConjuntoDados::Estado::Navegando) ds->edita();
        ds->defineValor(dbEdit->campo(), valor);
        dbEdit->atualiza();
    } else if (retorno) {
        retorno->setText(valorComoTexto(valor));
    }
    lembrado_ = valor;
    // ResultDesc counts from 1 and a value below that means no description; the row copied by
    // aceita is still available although the dataset is closed.
    if (QLabel* d = opcoes_->Description(); d && opcoes_->ResultDesc >= 1)
        d->setText(valorComoTexto(dialogo_->linhaEscolhida().value(opcoes_->ResultDesc - 1)));
    // The description has just been filled from the chosen row, so eventFilter skips one lookup at
    // the next focus loss that counts.
    acabouDeEscolher_ = true;
    if (retorno) {
        retorno->window()->activateWindow();
        retorno->setFocus();
    }
}

// Finds the row whose key equals the text in the edit and shows its description. An empty edit is
// not looked up and leaves the description as it is.
void TkvPesquisa::ConsultaDescricao() {
    QLineEdit* retorno = opcoes_->Return();
    if (!retorno || retorno->text().isEmpty()) return;
    Param();
    const QString s = "SELECT * FROM (" + opcoes_->SQL() + ") PESQUISA";
    const QVariantMap valores = opcoes_->valoresParametros();
    // Binds only the parameters whose :name occurs in the given text, as the list may hold names
    // the statement does not use.
    auto liga = [&](Consulta& q, const QString& texto) {
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            if (texto.contains(":" + it.key())) q.bind(it.key(), it.value());
    };
    // A condition that is never true returns no rows but still describes the columns, which is how
    // the name behind the column number in Result is found.
    Consulta estrutura(conexaoConsulta(), s + " WHERE 1 = 0");
    liga(estrutura, s);
    estrutura.executa();
    // Result counts from 1 and fieldName from 0. A number outside the record gives an empty name,
    // and the lookup ends there.
    const QString chave = estrutura.registro().fieldName(opcoes_->Result - 1);
    if (chave.isEmpty()) return;
    const QString texto = s + " WHERE " + aspas(chave) + " = :kv_campo";
    Consulta q(conexaoConsulta(), texto);
    liga(q, texto);
    q.bind("kv_campo", retorno->text());
    QLabel* descricao = opcoes_->Description();
    if (q.proxima()) {
        if (descricao && opcoes_->ResultDesc >= 1)
            descricao->setText(valorComoTexto(q.valor(opcoes_->ResultDesc - 1)));
        return;
    }
    Mensagem(opcoes_->MsgNotFound, mtErro);
    if (descricao) descricao->setText(opcoes_->MsgNotFound);
    QPointer<QLineEdit> alvo = retorno;
    // The focus is still on its way to another widget while this runs inside the FocusOut event,
    // so taking it back waits for the event loop. The QPointer covers an edit destroyed in the
    // meantime.
    QTimer::singleShot(0, this, [alvo] {
        if (alvo) alvo->setFocus();
    });
}

bool TkvPesquisa::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != opcoes_->Return()) return false;
    if (evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F3) {
        // click() goes through the button's normal press, so F3 and the mouse share one path. The
        // key is consumed and does not reach the edit.
        click();
        return true;
    }
    if (evento->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Switching windows or opening a popup does not mean the user has left the field, so
        // neither starts a lookup nor uses up the flag tested below.
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return false;
        if (acabouDeEscolher_) {
            acabouDeEscolher_ = false;
            return false;
        }
        ExecutaProtegido([this] { ConsultaDescricao(); });
    }
    // The event always goes on to the edit, which needs it for its own focus handling.
    return false;
}

}  // namespace cobranca
