/*
 * Runs the list, detail and single-form windows against each database backend, with one keyboard
 * test on memory data. The fixture creates a two-row table, and a test then gives the list window
 * its query, shows it and drives it through buttons, menu shortcuts and the data control. Results
 * are read back from the database with a separate query, so a change that stayed in the client
 * dataset does not pass for a saved one. Message boxes are answered by a script object that must
 * exist before the action that raises them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPrintPreviewDialog>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "apoio.h"
#include "forms/global_form7.h"
#include "forms/kv_data_control.h"
#include "forms/reconcilie.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"

using namespace cobranca;

// Parameterized by backend name. The CHECK on VALOR and the primary key are enforced by the
// server, not by the dataset.
class Janelas : public teste::BancoTeste {
  protected:
    void SetUp() override {
        BancoTeste::SetUp();
        teste::criaTabela(
            servidor, GetParam() == "postgresql", "KORVA.TESTE_JANELA",
            "ID INTEGER PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2) CHECK (VALOR >= 0)",
            {"1, 'um', 10.5", "2, 'dois', 20"});
    }

    // The flags are denials: 1 takes the right away. Old rows are removed first, so the single row
    // inserted here decides. The user comes from the dialect as SQL text placed in the SELECT,
    // while the flags are bound as parameters.
    void direitos(int noInsert, int noDelete) {
        Consulta(QString("DELETE FROM KORVA.PERMISSAO_USUARIO")).executa();
        Consulta(
            QString(
                "INSERT INTO KORVA.PERMISSAO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
                "SELECT %1, :i, 0, :d")
                .arg(dialeto().usuario()))
            .bind("i", noInsert)
            .bind("d", noDelete)
            .executa();
    }

    // Must run before the window is shown, because showing it is what opens the dataset.
    void preparaLista(TCF_EntryGrid7& w) {
        w.Main_CDS->defineSql("SELECT ID, NOME, VALOR FROM KORVA.TESTE_JANELA ORDER BY ID");
        w.Main_CDS->defineTabela("KORVA.TESTE_JANELA");
        // Set in the hook so that the key is marked again after each opening, when the fields are
        // known.
        w.Main_CDS->aposAbrir = [](ConjuntoDados& d) { TCF_Global_Form7::SetFlagKey(d, {"ID"}); };
    }

    // Goes to the server and not through the dataset, so pending changes are not seen here.
    QStringList nomesNoBanco() {
        QStringList nomes;
        Consulta q("SELECT NOME FROM KORVA.TESTE_JANELA ORDER BY ID");
        while (q.proxima()) nomes << q.valor(0).toString();
        return nomes;
    }
};

// New depends on the insert right alone, edit and print on there being rows, and delete on rows
// and the delete right together. Without the delete right, for instance, a filled list still
// offers edit and print.
TEST_P(Janelas, BotoesConformeLinhasEDireitos) {
    struct Caso {
        const char* nome;
        bool linhas;
        int noInsert, noDelete;
        bool novo, altera, exclui, imprime;
    } casos[] = {
        {"vazia", false, 0, 0, true, false, false, false},
        {"com linhas", true, 0, 0, true, true, true, true},
        {"sem direito de excluir", true, 0, 1, true, true, false, true},
        {"sem direito de incluir", false, 1, 0, false, false, false, false},
    };
    for (const auto& c : casos) {
        direitos(c.noInsert, c.noDelete);
        executa("DELETE FROM KORVA.TESTE_JANELA");
        if (c.linhas) executa("INSERT INTO KORVA.TESTE_JANELA VALUES (1, 'um', 10.5)");
        // A new window for each case, created after the rights and rows are in place, so its
        // buttons are worked out from them.
        TCF_EntryGrid7 w;
        preparaLista(w);
        w.show();
        EXPECT_EQ(w.B_Novo->isEnabled(), c.novo) << c.nome;
        EXPECT_EQ(w.B_Altera->isEnabled(), c.altera) << c.nome;
        EXPECT_EQ(w.B_Exclui->isEnabled(), c.exclui) << c.nome;
        EXPECT_EQ(w.B_Print->isEnabled(), c.imprime) << c.nome;
        EXPECT_TRUE(w.B_Sair->isEnabled());
        // The menu entries must agree with the buttons, since both lead to the same action.
        EXPECT_EQ(w.Novo1->isEnabled(), c.novo);
        EXPECT_EQ(w.Altera1->isEnabled(), c.altera);
        EXPECT_EQ(w.Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(w.Imprime1->isEnabled(), c.imprime);
        // No filter component: neither entry is offered.
        EXPECT_FALSE(w.Localizar->isVisible());
        EXPECT_FALSE(w.LimparFiltro->isVisible());
        // True for the first case alone: the last one has no rows either, but no right to insert.
        if (!c.linhas && c.novo) {
            // After the first post the edit, delete and print buttons come on.
            w.Main_CDS->acrescenta();
            w.Main_CDS->defineValor("ID", 9);
            w.Main_CDS->defineValor("NOME", "nove");
            w.Main_CDS->posta();
            EXPECT_TRUE(w.B_Altera->isEnabled());
            EXPECT_TRUE(w.B_Exclui->isEnabled());
            EXPECT_TRUE(w.B_Print->isEnabled());
        }
        w.close();
    }
}

TEST_P(Janelas, LegendasEAtalhos) {
    TCF_EntryGrid7 w;
    preparaLista(w);
    EXPECT_EQ(w.windowTitle(), "<Inserir um Título>");
    EXPECT_EQ(w.B_Novo->text(), "&Novo");
    EXPECT_EQ(w.B_Novo->toolTip(), "Cria um novo registro");
    EXPECT_EQ(w.B_Exclui->toolTip(), "Exclui o registro corrente");
    EXPECT_TRUE(w.btnIgnorado->isHidden());
    EXPECT_EQ(w.Altera1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
    EXPECT_EQ(w.Exclui1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(w.Sair1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    int novos = 0, alteracoes = 0;
    w.B_Novo->OnClick = [&] { ++novos; };
    w.B_Altera->OnClick = [&] { ++alteracoes; };
    w.show();
    // Qt delivers shortcuts to the active window, so the keys below would be lost without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Main_Grid->setFocus();
    QTest::keyClick(w.Main_Grid, Qt::Key_Insert);
    // Edit is disabled on an empty list, so this relies on the two rows made in SetUp. Alt+Enter
    // must reach the menu and not be taken by the grid as a plain Enter.
    QTest::keyClick(w.Main_Grid, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(novos, 1);
    EXPECT_EQ(alteracoes, 1);
    QTest::keyClick(w.Main_Grid, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());

    TCF_DetailGrid7 d;
    EXPECT_EQ(d.B_Grava->toolTip(), "Gravar e fechar a tela");
    EXPECT_EQ(d.Grava1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    TCF_Single_Form7 s;
    EXPECT_EQ(s.windowTitle(), "<coloque um título aqui>");
    EXPECT_FALSE(s.Localizar->isVisible());
}

// The click has to return while the preview is still open. A modal preview would hold the test
// inside click().
TEST_P(Janelas, ImpressaoAbrePreviaSemBloquear) {
    TCF_EntryGrid7 w;
    preparaLista(w);
    w.show();
    w.B_Print->click();
    // Found as a child of the list window, which therefore owns it.
    auto* previa = w.findChild<QPrintPreviewDialog*>();
    ASSERT_NE(previa, nullptr);
    EXPECT_TRUE(previa->isVisible());
    EXPECT_FALSE(previa->isModal());
    EXPECT_TRUE(previa->windowState() & Qt::WindowMaximized);
    previa->close();
}

TEST(JanelaTeclado, EnterNaGradeENoEdit) {
    // Declared before the window, so it is destroyed after the window and the model that reads it.
    ConjuntoDados dados;
    teste::preenche(dados, {"A", "B", "C"}, {{1, 2, 3}, {4, 5, 6}});
    TCF_Single_Form7 w;
    auto* l = new QVBoxLayout(w.areaCliente());
    auto* e1 = new QLineEdit;
    auto* e2 = new QLineEdit;
    auto* grade = new TDBGrid;
    auto* modelo = new ModeloConjunto(&dados, &w);
    grade->defineModelo(modelo);
    l->addWidget(e1);
    l->addWidget(e2);
    l->addWidget(grade);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    QSignalSpy enter(e1, &QLineEdit::returnPressed);
    e1->setFocus();
    // Enter works as Tab here: the window takes the key and moves to the next edit.
    QTest::keyClick(e1, Qt::Key_Return);
    EXPECT_TRUE(e2->hasFocus());
    EXPECT_EQ(enter.count(), 0);  // the edit never sees it

    grade->setFocus();
    grade->setCurrentIndex(modelo->index(0, 1));
    // In the grid Enter moves across the columns: from 1 to 2, then from 2 back to 0, without the
    // focus leaving the grid.
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(grade->currentIndex().column(), 2);
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(grade->currentIndex().column(), 0);  // from the last back to the first
    EXPECT_TRUE(grade->hasFocus());
}

// A delete sends the other pending changes along in one transaction. Here the rename of row 2
// could succeed, but row 1 is already gone from the server, so its delete affects nothing,
// ErroBanco is thrown and the rename is rolled back with it.
TEST_P(Janelas, ExclusaoDesfeitaPorInteiroQuandoFalha) {
    ConjuntoDados cds;
    cds.defineSql("SELECT ID, NOME, VALOR FROM KORVA.TESTE_JANELA ORDER BY ID");
    cds.defineTabela("KORVA.TESTE_JANELA");
    cds.abre();
    // This dataset has no aposAbrir hook, so the key is marked by hand after opening.
    TCF_Global_Form7::SetFlagKey(cds, {"ID"});
    cds.vaiPara(1);
    cds.edita();
    cds.defineValor("NOME", "mudado");  // pending, applied with the delete
    cds.posta();
    executa("DELETE FROM KORVA.TESTE_JANELA WHERE ID = 1");  // another clerk was faster
    // Back to ID 1, the row that exists in the dataset but no longer on the server.
    cds.primeiro();

    TkvDataControl controle;
    controle.MainTable = &cds;
    RoteiroMensagens mensagens;
    EXPECT_THROW(controle.Delete(), ErroBanco);
    EXPECT_EQ(mensagens.conta(mtConfirmacao, "Deseja excluir registro?"), 1);
    EXPECT_FALSE(TGlobal_Library::instancia()->emTransacao());
    EXPECT_EQ(nomesNoBanco(), QStringList({"dois"}));  // the name change was undone too
    // The client side is reset as well: the rename is dropped and the deleted row returns, so
    // nothing is left to be sent by a later apply.
    EXPECT_EQ(cds.alteracoesPendentes(), 0);
    EXPECT_EQ(cds.quantidade(), 2);
    QStringList nomes;
    for (int i = 0; i < cds.quantidade(); ++i) nomes << cds.valorEm(i, 1).toString();
    // Sorted because the restored row need not return to its old position.
    nomes.sort();
    EXPECT_EQ(nomes, QStringList({"dois", "um"}));  // both rows, as read

    // Through the button: the error reaches the user in a box.
    TSpeedButton exclui;
    controle.setButtonDelete(&exclui);
    cds.atualiza();
    executa("DELETE FROM KORVA.TESTE_JANELA");
    exclui.click();
    // The count is still 1 after both failures: the direct call threw without showing a box, and
    // the click showed one without throwing.
    EXPECT_EQ(mensagens.conta(mtErro), 1);

    // Answered No: nothing happens; Yes on a sound row: deleted for good.
    executa("INSERT INTO KORVA.TESTE_JANELA VALUES (3, 'tres', 1)");
    cds.atualiza();
    // The No serves one question. The second Delete finds no scripted answer left and goes ahead.
    mensagens.responde(kRespostaNao);
    controle.Delete();
    EXPECT_EQ(nomesNoBanco(), QStringList({"tres"}));
    controle.Delete();
    EXPECT_TRUE(nomesNoBanco().isEmpty());
    EXPECT_EQ(cds.quantidade(), 0);
}

TEST_P(Janelas, ControleDeDadosComJanelaDeDetalhe) {
    TCF_EntryGrid7 w;
    preparaLista(w);
    w.show();
    TkvDataControl controle(&w);
    controle.MainTable = w.Main_CDS;
    TDBEdit* nome = nullptr;
    TSpeedButton* grava = nullptr;
    // The control calls this to build its detail window. The pointers are kept so that the scripts
    // below can type and click inside it.
    controle.FormDetail = [&](QWidget* dono) -> QDialog* {
        auto* d = new TCF_DetailGrid7(dono);
        nome = new TDBEdit(d->areaCliente());
        nome->defineCampo(w.Main_CDS, "NOME");
        grava = d->B_Grava;
        return d;
    };
    controle.setButtonInsert(w.B_Novo);
    controle.setButtonEdit(w.B_Altera);
    RoteiroMensagens mensagens;

    // Insert, type, close: the save question, answered Yes.
    teste::quandoModal<QDialog>([&](QDialog*) {
        // The click on B_Novo has already begun the insert when this runs, so the values go into
        // the new row.
        w.Main_CDS->defineValor("ID", 5);
        nome->setText("cinco");
        // Moves the text from the edit to the dataset field, so the closing check finds a changed
        // record.
        nome->gravaCampo();
        controle.janelaDetalhe()->close();
    });
    // Blocks until the detail window closes, which is why the script was registered beforehand.
    w.B_Novo->click();
    EXPECT_EQ(mensagens.conta(-1, "Deseja gravar os dados alterados ?"), 1);
    EXPECT_EQ(nomesNoBanco(), QStringList({"um", "dois", "cinco"}));
    EXPECT_FALSE(controle.janelaDetalhe()->isVisible());

    // Edit through the bound post button: no question, the change lands.
    controle.setButtonPost(grava);
    w.Main_CDS->atualiza();
    // The re-read is followed by a move to the first row, so the edit falls on ID 1 and um becomes
    // UM.
    w.Main_CDS->primeiro();
    teste::quandoModal<QDialog>([&](QDialog*) {
        nome->setText("UM");
        nome->gravaCampo();
        grava->click();
    });
    w.B_Altera->click();
    EXPECT_EQ(nomesNoBanco(), QStringList({"UM", "dois", "cinco"}));
    // Still the one from the insert: saving through the button asks nothing.
    EXPECT_EQ(mensagens.conta(-1, "Deseja gravar os dados alterados ?"), 1);
}

INSTANCIA_BACKENDS(Janelas);
