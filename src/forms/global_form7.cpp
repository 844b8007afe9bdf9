/*
 * Builds the base windows that the program's screens derive from: a common frame with toolbar,
 * menus and keyboard rules, and versions for a browsing grid, a record with detail grids and a
 * single form. Constructors create the controls and tie menu entries to buttons, so both lead to
 * the same OnClick handler. Showing a window runs FormShow first, which in the grid version reads
 * the user's rights, opens the dataset and sets the buttons. Derived windows supply the remaining
 * handlers and may add a filter, which is looked for again when the window is shown.
 */
#include "forms/global_form7.h"

#include <QSignalBlocker>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include "forms/reconcilie.h"
#include "frame/consulta.h"
#include "frame/global_library.h"

namespace cobranca {

namespace {

QFrame* painel(QWidget* pai, const QString& nome) {
    auto* p = new QFrame(pai);
    p->setObjectName(nome);
    p->setAutoFillBackground(true);
    QPalette paleta = p->palette();
    // Filling the background with the panel's own white keeps the toolbar parts white whatever the
    // window colour of the desktop theme.
    paleta.setColor(QPalette::Window, Qt::white);
    p->setPalette(paleta);
    return p;
}

}  // namespace

// TCF_Global_Form7 -----------------------------------------------------------------------------

TCF_Global_Form7::TCF_Global_Form7(QWidget* pai) : QDialog(pai) {
    setObjectName("CF_Global_Form7");
    setWindowTitle("<Inserir um Título>");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(false);

    Panel_ToolBar = painel(this, "Panel_ToolBar");
    // Of these 48 pixels the top strip takes 5, which leaves 43 for the 40-pixel buttons of
    // criaBotao and the line under them.
    Panel_ToolBar->setFixedHeight(48);
    Panel_TopToolBar = painel(Panel_ToolBar, "Panel_TopToolBar");
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = painel(Panel_ToolBar, "ToolBar1");
    ToolBar1->setStyleSheet(
        "QToolButton { color: navy; font-weight: bold; }"
        "QToolButton:disabled { color: #9a9a9a; }");
    barra_ = new QHBoxLayout(ToolBar1);
    barra_->setContentsMargins(0, 0, 0, 0);
    barra_->setSpacing(0);
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName("Template_Separator1");
    Template_Separator1->setFixedWidth(4);
    Panel_Separator_1 = painel(ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->setFixedWidth(1);
    barra_->addWidget(Template_Separator1);
    barra_->addWidget(Panel_Separator_1);
    // This stretch must stay the last item, as it pushes the controls to the left; adicionaNaBarra
    // counts on it.
    barra_->addStretch(1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName("Bevel_Panel");
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    auto* faixa = new QVBoxLayout(Panel_ToolBar);
    faixa->setContentsMargins(0, 0, 0, 0);
    faixa->setSpacing(0);
    faixa->addWidget(Panel_TopToolBar);
    faixa->addWidget(ToolBar1, 1);
    faixa->addWidget(Bevel_Panel);

    Panel_Client = new QWidget(this);
    Panel_Client->setObjectName("Panel_Client");
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(Panel_ToolBar);
    principal->addWidget(Panel_Client, 1);

    // The filter sits on the application so that the window sees a key press before the focused
    // child does. It therefore also receives the events of other windows, which eventFilter has to
    // turn away.
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7() {
    // Removed before the child widgets are destroyed, so that no event reaches this filter while
    // the window is being torn down.
    qApp->removeEventFilter(this);
}

// Key fields get exactly these three flags in place of whatever they had, while the others lose
// only pfInWhere and keep the rest. After this call only the key fields carry pfInWhere. Names
// must match in case: a key given as "id" does not match a field called "ID".
void TCF_Global_Form7::SetFlagKey(ConjuntoDados& conjunto, const QStringList& chaves) {
    for (const QString& campo : conjunto.nomesCampos()) {
        if (chaves.contains(campo, Qt::CaseSensitive))
            conjunto.defineFlags(campo, pfInUpdate | pfInWhere | pfInKey);
        else
            conjunto.defineFlags(campo, conjunto.flags(campo) & ~pfInWhere);
    }
}

// The flags replace the field's previous ones instead of being added to them, and the field also
// stops being mandatory.
void TCF_Global_Form7::SetFlagField(ConjuntoDados& conjunto, const QStringList& campos, int flags) {
    for (const QString& campo : campos) {
        conjunto.defineFlags(campo, flags);
        conjunto.defineObrigatorio(campo, false);
    }
}

// The button is created as a child of the toolbar but gets no place in its layout until
// adicionaNaBarra is called, so the order of those calls decides the order on screen.
TSpeedButton* TCF_Global_Form7::criaBotao(const QString& nome, const QString& legenda,
                                          const QString& dica, QStyle::StandardPixmap icone) {
    auto* b = new TSpeedButton(ToolBar1);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setToolTip(dica);
    b->setStatusTip(dica);
    b->setIcon(style()->standardIcon(icone));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(65, 40);
    return b;
}

QFrame* TCF_Global_Form7::criaDivisor(const QString& nome) {
    auto* d = new QFrame(ToolBar1);
    d->setObjectName(nome);
    d->setFrameShape(QFrame::VLine);
    d->setFrameShadow(QFrame::Sunken);
    d->setFixedWidth(8);
    return d;
}

void TCF_Global_Form7::adicionaNaBarra(QWidget* controle) {
    controle->setParent(ToolBar1);
    // Inserting at count - 1 lands just before the final stretch. The bar starts with three items,
    // so the first control goes in at index 2 and the stretch moves to 3.
    barra_->insertWidget(barra_->count() - 1, controle);
}

QAction* TCF_Global_Form7::criaItem(QMenu* menu, const QString& nome, const QString& legenda,
                                    const QList<QKeySequence>& atalhos,
                                    std::function<void()> acao) {
    auto* a = new QAction(legenda, menu);
    a->setObjectName(nome);
    a->setShortcuts(atalhos);
    a->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(a);
    // An action that lives only in a popup menu would not answer its shortcut, so it is added to
    // the window as well.
    if (!atalhos.isEmpty()) addAction(a);  // the shortcut works anywhere in the window
    // With an empty acao the entry is created unconnected, and whoever asked for it connects it
    // later, as LocalizaFiltro does for the two filter entries.
    if (acao) connect(a, &QAction::triggered, this, [acao] { ExecutaProtegido(acao); });
    return a;
}

QAction* TCF_Global_Form7::criaSeparador(QMenu* menu, const QString& nome) {
    QAction* s = menu->addSeparator();
    s->setObjectName(nome);
    return s;
}

// Ties the two entries to the first TkvFiltro found among the window's children. Without one, both
// are hidden and also disabled, so their shortcuts do nothing. Each successful call adds new
// connections, so calling it again after a success would run every command twice; filtroLigado_
// prevents that.
bool TCF_Global_Form7::LocalizaFiltro(QAction* localizar, QAction* limparFiltro) {
    const auto filtros = findChildren<TkvFiltro*>();
    TkvFiltro* filtro = filtros.isEmpty() ? nullptr : filtros.first();
    for (QAction* a : {localizar, limparFiltro}) {
        a->setVisible(filtro != nullptr);
        a->setEnabled(filtro != nullptr);
    }
    if (!filtro) return false;
    // The filter is the context object of the connection, so the connection goes away with it and
    // the captured pointer is not used afterwards.
    connect(localizar, &QAction::triggered, filtro,
            [filtro] { ExecutaProtegido([filtro] { filtro->Localiza(); }); });
    connect(limparFiltro, &QAction::triggered, filtro,
            [filtro] { ExecutaProtegido([filtro] { filtro->LimpaFiltro(); }); });
    return true;
}

void TCF_Global_Form7::defineEntradasFiltro(QAction* localizar, QAction* limparFiltro) {
    entradaLocalizar_ = localizar;
    entradaLimpar_ = limparFiltro;
    filtroLigado_ = LocalizaFiltro(localizar, limparFiltro);
}

// Enter works like Tab and is consumed. With Ctrl, Alt or Meta held it is left alone, so shortcuts
// such as Alt+Enter still work. In a TDBGrid it moves to the next column instead of the next
// control.
bool TCF_Global_Form7::FormKeyPress(QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    QWidget* ativo = QApplication::focusWidget();
    if (auto* grade = qobject_cast<TDBGrid*>(ativo)) {
        grade->proximaColuna();
        return false;  // the grid still gets the key
    }
    focusNextChild();
    return true;
}

bool TCF_Global_Form7::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(objeto);
    // Only the key's first receiver, in this window (not the parents it propagates to).
    if (w->window() != this) return false;
    QWidget* foco = QApplication::focusWidget();
    // A key the focused widget does not accept is offered to its parents, and this filter sees
    // each offer. As FormKeyPress returns false for a grid, without this test every parent would
    // move the grid one more column. When nothing has focus, the window itself is the receiver.
    if (foco ? w != foco : w != this) return false;
    return FormKeyPress(static_cast<QKeyEvent*>(evento));
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent* e) {
    // Neither Esc nor Enter has a dialog's meaning here.
    QWidget::keyPressEvent(e);
}

void TCF_Global_Form7::contextMenuEvent(QContextMenuEvent* e) {
    if (menuJanela_) menuJanela_->exec(e->globalPos());
}

// FormShow runs before the window appears, so an exception from it leaves the window hidden and
// goes on to the caller. The exibindo_ flag keeps FormShow from being started again from inside
// itself, which could happen when it processes pending events.
void TCF_Global_Form7::setVisible(bool visivel) {
    if (visivel && !isVisible() && !exibindo_) {
        // A derived window creates its filter after the base constructor has already looked for
        // one, so the search is repeated here until it succeeds.
        if (entradaLocalizar_ && !filtroLigado_)
            filtroLigado_ = LocalizaFiltro(entradaLocalizar_, entradaLimpar_);
        exibindo_ = true;
        try {
            FormShow();
        } catch (...) {
            exibindo_ = false;
            throw;
        }
        exibindo_ = false;
    }
    QDialog::setVisible(visivel);
}

void TCF_Global_Form7::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Size and position are settled only on the first showing; later ones leave the window where
    // the user put it.
    if (jaExibida_) return;
    jaExibida_ = true;
    setFixedSize(size());
    if (QScreen* tela = screen()) {
        // The frame geometry includes the title bar, so it is the whole window that gets centred
        // and not just its contents.
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}

// TCF_EntryGrid7 -----------------------------------------------------------------------------

TCF_EntryGrid7::TCF_EntryGrid7(QWidget* pai) : TCF_Global_Form7(pai) {
    setObjectName("CF_EntryGrid7");
    B_Novo = criaBotao("B_Novo", "&Novo", "Cria um novo registro", QStyle::SP_FileIcon);
    B_Altera = criaBotao("B_Altera", "&Altera", "Altera o registro corrente",
                         QStyle::SP_FileDialogDetailedView);
    btnIgnorado = criaBotao("btnIgnorado", "&Ignorado", "Exclui o registro corrente",
                            QStyle::SP_DialogDiscardButton);
    btnIgnorado->hide();
    B_Exclui = criaBotao("B_Exclui", "&Exclui", "Exclui o registro corrente", QStyle::SP_TrashIcon);
    Template_Separator2 = criaDivisor("Template_Separator2");
    B_Localiza = criaBotao("B_Localiza", "&Localiza", "Localiza um registro",
                           QStyle::SP_FileDialogContentsView);
    B_Print = criaBotao("B_Print", "&Imprime", "Imprime relatório de conferência",
                        QStyle::SP_FileDialogListView);
    Template_Separator3 = criaDivisor("Template_Separator3");
    B_Sair = criaBotao("B_Sair", "&Sair", "Fechar a janela", QStyle::SP_DialogCloseButton);
    // The list gives the order on the bar from left to right. The hidden btnIgnorado already has
    // its place between B_Altera and B_Exclui, ready for a window that shows it.
    for (QWidget* w : std::initializer_list<QWidget*>{B_Novo, B_Altera, btnIgnorado, B_Exclui,
                                                      Template_Separator2, B_Localiza, B_Print,
                                                      Template_Separator3, B_Sair})
        adicionaNaBarra(w);

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName("Main_PopupMenu");
    // The entry clicks the button instead of calling a handler. It thus follows whatever OnClick
    // holds at that moment, and does nothing while the button is disabled.
    Novo1 =
        criaItem(Main_PopupMenu, "Novo1", "&Novo", {Qt::Key_Insert}, [this] { B_Novo->click(); });
    Altera1 =
        criaItem(Main_PopupMenu, "Altera1", "&Altera",
                 {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)},
                 [this] { B_Altera->click(); });
    Exclui1 = criaItem(Main_PopupMenu, "Exclui1", "&Exclui",
                       {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, [this] { B_Exclui->click(); });
    criaSeparador(Main_PopupMenu, "N3");
    Localizar = criaItem(Main_PopupMenu, "Localizar", "Localizar", {Qt::Key_F9}, nullptr);
    LimparFiltro =
        criaItem(Main_PopupMenu, "LimparFiltro", "Limpar Filtro", {Qt::Key_F10}, nullptr);
    criaSeparador(Main_PopupMenu, "N1");
    Imprime1 = criaItem(Main_PopupMenu, "Imprime1", "&Imprime",
                        {QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { B_Print->click(); });
    criaSeparador(Main_PopupMenu, "N2");
    Sair1 = criaItem(Main_PopupMenu, "Sair1", "&Sair", {QKeySequence(Qt::CTRL | Qt::Key_F4)},
                     [this] { B_Sair->click(); });
    defineMenuJanela(Main_PopupMenu);
    defineEntradasFiltro(Localizar, LimparFiltro);

    Main_CDS = new ConjuntoDados(this);
    Main_CDS->setObjectName("Main_CDS");
    // HandleReconcileError takes the kind of update before the message, the reverse of the order
    // in which the dataset passes them.
    Main_CDS->erroReconciliacao = [](ConjuntoDados& ds, const QString& erro, TipoAtualizacao tipo) {
        return HandleReconcileError(ds, tipo, erro);
    };
    Main_DTS = new ModeloConjunto(Main_CDS, this);
    Main_DTS->setObjectName("Main_DTS");
    Main_Grid = new GradeDados(Panel_Client);
    Main_Grid->setObjectName("Main_Grid");
    Main_Grid->defineModelo(Main_DTS);
    auto* layout = new QVBoxLayout(Panel_Client);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Main_Grid);
    PrintGrid = new TPrintGrid(this);
    PrintGrid->defineGrade(Main_Grid);

    // Only printing and closing are assigned here. B_Novo, B_Altera and B_Exclui have no handler
    // yet, and a click on them does nothing until OnClick is set.
    B_Print->OnClick = [this] { B_PrintClick(); };
    B_Sair->OnClick = [this] { close(); };
    connect(Main_CDS, &ConjuntoDados::estruturaMudou, this, &TCF_EntryGrid7::AtualizaBotoes);
    AtualizaBotoes();
}

TCF_EntryGrid7::~TCF_EntryGrid7() {
    // The derived window's slots are gone by now: closing must not call them.
    const QSignalBlocker bloqueio(Main_CDS);
    Main_CDS->fecha();
}

// The rights are negative: a 1 from the database forbids the operation, and a null counts as 0,
// which allows it. The values are read by position, so the order of the columns in the SELECT must
// match the indexes below. The dialect supplies the routine names as the database in use expects
// them.
DireitosUsuario LeDireitosUsuario() {
    const Dialeto& d = dialeto();
    Consulta q(QString("SELECT COALESCE(%1(), 0) AS NO_INSERT, COALESCE(%2(), 0) AS NO_UPDATE, "
                       "COALESCE(%3(), 0) AS NO_DELETE")
                   .arg(d.rotina("korva.pkg_korva.get_NO_INSERT"),
                        d.rotina("korva.pkg_korva.get_NO_UPDATE"),
                        d.rotina("korva.pkg_korva.get_NO_DELETE")));
    DireitosUsuario r;
    if (q.proxima()) {
        r.NO_Insert = q.valor(0).toInt() == 1;
        r.NO_Update = q.valor(1).toInt() == 1;
        r.NO_Delete = q.valor(2).toInt() == 1;
    }
    return r;
}

void TCF_EntryGrid7::LeDireitos() {
    const DireitosUsuario r = LeDireitosUsuario();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
}

void TCF_EntryGrid7::FormShow() {
    QApplication::processEvents();
    // The rights are read before the dataset opens, because a structure change calls
    // AtualizaBotoes, which would otherwise use old rights. The call at the end settles the
    // buttons once the rows are there.
    LeDireitos();
    Main_CDS->abre();
    AtualizaBotoes();
}

// Insertion depends only on the user's right, while the other buttons also need an open dataset
// with at least one row. An empty table thus leaves B_Novo as the only one of the four that can be
// enabled.
void TCF_EntryGrid7::AtualizaBotoes() {
    B_Novo->setEnabled(!NO_Insert);
    const bool temLinhas = Main_CDS->ativo() && Main_CDS->quantidade() > 0;
    if (temLinhas) {
        // isHidden() tells whether the button itself was hidden, so it works before the window is
        // on screen, when isVisible() would be false for every button. A button hidden by a
        // derived window keeps its state.
        if (!B_Altera->isHidden()) B_Altera->setEnabled(true);
        if (!B_Print->isHidden()) B_Print->setEnabled(true);
        if (!B_Exclui->isHidden()) B_Exclui->setEnabled(!NO_Delete);
    } else {
        for (TSpeedButton* b : {B_Altera, B_Exclui, B_Print})
            if (!b->isHidden()) b->setEnabled(false);
    }
    // The entries copy the state of their buttons at the end, so a shortcut is refused whenever
    // its button is.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TCF_EntryGrid7::B_PrintClick() {
    // The title is taken at each print, so it follows a caption changed after construction.
    PrintGrid->defineTitulo(windowTitle());
    PrintGrid->Preview(this);
}

// TCF_DetailGrid7 -----------------------------------------------------------------------------

TCF_DetailGrid7::TCF_DetailGrid7(QWidget* pai) : TCF_Global_Form7(pai) {
    setObjectName("CF_DetailGrid7");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    B_Novo = criaBotao("B_Novo", "&Novo", "Gravar e inserir um registro", QStyle::SP_FileIcon);
    B_Grava = criaBotao("B_Grava", "&Grava", "Gravar e fechar a tela", QStyle::SP_DialogSaveButton);
    Template_Separator2 = criaDivisor("Template_Separator2");
    B_Sair = criaBotao("B_Sair", "&Sair", "Fechar a janela", QStyle::SP_DialogCloseButton);
    for (QWidget* w : std::initializer_list<QWidget*>{B_Novo, B_Grava, Template_Separator2, B_Sair})
        adicionaNaBarra(w);

    Detail_PopupMenu = new QMenu(this);
    Detail_PopupMenu->setObjectName("Detail_PopupMenu");
    Novo1 =
        criaItem(Detail_PopupMenu, "Novo1", "&Novo", {Qt::Key_Insert}, [this] { B_Novo->click(); });
    Grava1 = criaItem(Detail_PopupMenu, "Grava1", "&Grava", {QKeySequence(Qt::CTRL | Qt::Key_S)},
                      [this] { B_Grava->click(); });
    criaSeparador(Detail_PopupMenu, "N1");
    Sair1 = criaItem(Detail_PopupMenu, "Sair1", "&Sair", {QKeySequence(Qt::CTRL | Qt::Key_F4)},
                     nullptr);
    defineMenuJanela(Detail_PopupMenu);

    Child_PopupMenu = new QMenu(this);
    Child_PopupMenu->setObjectName("Child_PopupMenu");
    // Unlike the entries made by criaItem, these are not added to the window. Their shortcuts
    // answer only while the focus is in a widget that received them through usaMenuFilho, or in
    // one of its children.
    auto itemFilho = [this](const QString& nome, const QString& legenda, QKeySequence atalho) {
        auto* a = new QAction(legenda, Child_PopupMenu);
        a->setObjectName(nome);
        a->setShortcut(atalho);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Child_PopupMenu->addAction(a);
        return a;
    };
    Adiciona1 = itemFilho("Adiciona1", "&Adiciona", QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Modifica1 = itemFilho("Modifica1", "&Modifica", QKeySequence(Qt::CTRL | Qt::Key_Return));
    Exclui1 = itemFilho("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // B_Grava is given no handler here, so neither it nor Grava1 does anything until a derived
    // window sets OnClick.
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Sair->OnClick = [this] { close(); };
}

void TCF_DetailGrid7::B_NovoClick() {
    // Prepares the window again in the same way as before it is shown. No write is requested here,
    // so a window that must save the current record has to do it before this runs.
    FormShow();
}

// Call this once per grid, since each call adds another connection and the menu would open again
// for the same click. The actions are shared by the grids that use them, and adding them to the
// grid is what makes their shortcuts work there.
void TCF_DetailGrid7::usaMenuFilho(QWidget* grade) {
    grade->addActions(Child_PopupMenu->actions());
    // With this policy the grid emits a signal for a right click and the event does not go on to
    // the window, whose own menu would otherwise open. The position arrives in the grid's
    // coordinates and has to be mapped to the screen.
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grade, &QWidget::customContextMenuRequested, this,
            [this, grade](const QPoint& p) { Child_PopupMenu->exec(grade->mapToGlobal(p)); });
}

// TCF_Single_Form7 -----------------------------------------------------------------------------

TCF_Single_Form7::TCF_Single_Form7(QWidget* pai) : TCF_Global_Form7(pai) {
    setObjectName("CF_Single_Form7");
    setWindowTitle("<coloque um título aqui>");
    B_Sair = criaBotao("B_Sair", "&Sair", "Fechar a janela", QStyle::SP_DialogCloseButton);
    adicionaNaBarra(B_Sair);
    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName("Main_PopupMenu");
    Localizar = criaItem(Main_PopupMenu, "Localizar", "Localizar", {Qt::Key_F9}, nullptr);
    LimparFiltro =
        criaItem(Main_PopupMenu, "LimparFiltro", "Limpar Filtro", {Qt::Key_F10}, nullptr);
    criaSeparador(Main_PopupMenu, "N2");
    // A window that only shows a record closes with Esc too.
    Sair1 = criaItem(Main_PopupMenu, "Sair1", "&Sair",
                     {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::Key_Escape)},
                     [this] { B_Sair->click(); });
    defineMenuJanela(Main_PopupMenu);
    // Usually finds no filter yet and hides both entries; setVisible looks again before the window
    // appears.
    defineEntradasFiltro(Localizar, LimparFiltro);
    B_Sair->OnClick = [this] { close(); };
}

}  // namespace cobranca
