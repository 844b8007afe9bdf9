#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QStyle>
#include <functional>

#include "forms/controles.h"
#include "forms/modelo_conjunto.h"
#include "forms/rotinas_janela.h"
#include "frame/conjunto_dados.h"

class QAction;
class QFrame;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace cobranca {

// A filter component a window may hold: the bases wire its locate and clear actions to
// their "Localizar" and "Limpar Filtro" entries. No window of this program has one.
class TkvFiltro : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void Localiza() = 0;
    virtual void LimpaFiltro() = 0;
};

// The rights the session's user lacks in the library's windows (true: not allowed).
struct DireitosUsuario {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
DireitosUsuario LeDireitosUsuario();

// The root of every window: toolbar strip, Enter moving through the controls (the window sees
// the keys before its controls), the window's popup menu, centred on the screen.
class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* pai = nullptr);
    ~TCF_Global_Form7() override;

    // Key fields: {pfInUpdate, pfInWhere, pfInKey}; every other field leaves pfInWhere.
    static void SetFlagKey(ConjuntoDados& conjunto, const QStringList& chaves);
    // The listed fields get exactly these flags and are not required.
    static void SetFlagField(ConjuntoDados& conjunto, const QStringList& campos, int flags);

    // Enter handling; true when the key was taken.
    virtual bool FormKeyPress(QKeyEvent* e);
    // The show handler, run each time the window is shown (derived windows call the base's
    // first). A failure propagates to whoever showed the window.
    virtual void FormShow() {}

    void setVisible(bool visivel) override;

    // Building blocks for derived windows.
    QWidget* areaCliente() const { return Panel_Client; }
    TSpeedButton* criaBotao(const QString& nome, const QString& legenda, const QString& dica,
                            QStyle::StandardPixmap icone);
    QFrame* criaDivisor(const QString& nome);
    // Puts a control on the toolbar, after the ones already there.
    void adicionaNaBarra(QWidget* controle);
    QAction* criaItem(QMenu* menu, const QString& nome, const QString& legenda,
                      const QList<QKeySequence>& atalhos, std::function<void()> acao);
    QAction* criaSeparador(QMenu* menu, const QString& nome);
    // The menu the window pops up on a right click.
    void defineMenuJanela(QMenu* menu) { menuJanela_ = menu; }
    QMenu* menuJanela() const { return menuJanela_; }
    // Finds the window's filter component and wires the two entries to it; hides both
    // entries when there is none.
    bool LocalizaFiltro(QAction* localizar, QAction* limparFiltro);
    // The two filter entries of the window's menu, looked up again when it is first shown
    // (derived windows add their components after the base is built).
    void defineEntradasFiltro(QAction* localizar, QAction* limparFiltro);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QFrame* ToolBar1;
    QWidget* Template_Separator1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;
    QWidget* Panel_Client;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QHBoxLayout* barra_;
    QMenu* menuJanela_ = nullptr;
    bool jaExibida_ = false;
    QAction* entradaLocalizar_ = nullptr;
    QAction* entradaLimpar_ = nullptr;
    bool filtroLigado_ = false;
    bool exibindo_ = false;
};

// The list window: a dataset with the user's insert/delete rights applied to its toolbar.
class TCF_EntryGrid7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_EntryGrid7(QWidget* pai = nullptr);
    ~TCF_EntryGrid7() override;

    // Rights, open the list, button states.
    void FormShow() override;
    // Reads NO_Insert, NO_Update and NO_Delete for the session's user.
    void LeDireitos();
    void AtualizaBotoes();
    void B_PrintClick();

    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    TSpeedButton* B_Novo;
    TSpeedButton* B_Altera;
    TSpeedButton* btnIgnorado;
    TSpeedButton* B_Exclui;
    QFrame* Template_Separator2;
    TSpeedButton* B_Localiza;
    TSpeedButton* B_Print;
    QFrame* Template_Separator3;
    TSpeedButton* B_Sair;

    QMenu* Main_PopupMenu;
    QAction* Novo1;
    QAction* Altera1;
    QAction* Exclui1;
    QAction* Localizar;
    QAction* LimparFiltro;
    QAction* Imprime1;
    QAction* Sair1;

    // The data chain: statement and table of Main_CDS, its model Main_DTS, the grid.
    ConjuntoDados* Main_CDS;
    ModeloConjunto* Main_DTS;
    GradeDados* Main_Grid;
    TPrintGrid* PrintGrid;
};

// The master/detail entry window.
class TCF_DetailGrid7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_DetailGrid7(QWidget* pai = nullptr);

    // Starts a new record by running the show handler again.
    void B_NovoClick();
    // Gives a detail grid the child menu (add, modify, delete) and its shortcuts.
    void usaMenuFilho(QWidget* grade);

    TSpeedButton* B_Novo;
    TSpeedButton* B_Grava;
    QFrame* Template_Separator2;
    TSpeedButton* B_Sair;

    QMenu* Detail_PopupMenu;
    QAction* Novo1;
    QAction* Grava1;
    QAction* Sair1;
    QMenu* Child_PopupMenu;
    QAction* Adiciona1;
    QAction* Modifica1;
    QAction* Exclui1;
};

// The single-record window.
class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Single_Form7(QWidget* pai = nullptr);

    TSpeedButton* B_Sair;
    QMenu* Main_PopupMenu;
    QAction* Localizar;
    QAction* LimparFiltro;
    QAction* Sair1;
};

}  // namespace cobranca
