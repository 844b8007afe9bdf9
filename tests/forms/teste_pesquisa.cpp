/*
 * Tests the search dialogs and the search button on a table whose names contain quotes and LIKE
 * wildcards. The global dialog sends its condition to the server, while the one opened by the
 * button filters rows already loaded. Dialogs are modal, so a test registers a script, opens the
 * dialog and compares after it returns what the script collected. The last two tests check the SQL
 * helpers with no database: removing captions from a command and building a condition whose text
 * travels as a parameter.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include "apoio.h"
#include "forms/pesquisa.h"
#include "frame/consulta.h"
#include "frame/mensagem.h"

using namespace cobranca;

// The names come in pairs that tell a literal search from a wildcard one. An unescaped % would
// match every row and not just 50% OFF, and an unescaped _ would find XZY along with X_Y.
class Pesquisa : public teste::BancoTeste {
  protected:
    void SetUp() override {
        BancoTeste::SetUp();
        teste::criaTabela(servidor, GetParam() == "postgresql", "KORVA.TESTE_PESQUISA",
                          "CODIGO INTEGER, NOME VARCHAR(40)",
                          {"1, 'O''NEIL'", "2, 'ONEIL'", "3, '50% OFF'", "4, '500 OFF'", "5, 'X_Y'",
                           "6, 'XZY'", "7, 'Zeca'"});
    }
    // Column 1 is NOME in the queries used here. It reads the dialog's current rows, so it has to
    // be called before the next search or sort.
    static QStringList nomes(TPesquisaBase* d) {
        QStringList l;
        for (int i = 0; i < d->cdsPesquisa->quantidade(); ++i)
            l << d->cdsPesquisa->valorEm(i, 1).toString();
        return l;
    }
    static const QString kSql;
};

const QString Pesquisa::kSql = "SELECT CODIGO, NOME FROM KORVA.TESTE_PESQUISA";

// Typed text is matched literally and reaches the server as a bound value. The upper-case option
// ignores case, so off finds both OFF rows; the identical option does not, so zeca finds nothing
// while Zec finds Zeca as a prefix.
TEST_P(Pesquisa, GlobalCondicaoComAspasEPorcentoNoTexto) {
    struct Caso {
        const char* texto;
        int operador;  // 0-based in the operator list
        // A pointer to member, so that each row can name the radio button to check on whichever
        // dialog opens.
        QRadioButton* TPesquisaBase::*caixa;
        QStringList achados;
    } casos[] = {
        {"'", 2, &TPesquisaBase::RadioMaiuscula, {"O'NEIL"}},
        {"%", 2, &TPesquisaBase::RadioMaiuscula, {"50% OFF"}},
        {"_", 2, &TPesquisaBase::RadioMaiuscula, {"X_Y"}},
        {"off", 1, &TPesquisaBase::RadioMaiuscula, {"50% OFF", "500 OFF"}},
        {"oneil", 0, &TPesquisaBase::RadioMaiuscula, {"ONEIL"}},
        {"zeca", 2, &TPesquisaBase::RadioIdentico, {}},
        {"Zec", 0, &TPesquisaBase::RadioIdentico, {"Zeca"}},
        {"ZECA", 3, &TPesquisaBase::RadioMaiuscula, {"Zeca"}},
        {"x'; DROP TABLE KORVA.TESTE_PESQUISA; --", 3, &TPesquisaBase::RadioIdentico, {}},
    };
    // One shared dialog is reused for all the cases, so each script sets the option and operator
    // again.
    TF_PesquisaGlobal7* dialogo = TF_PesquisaGlobal7::instancia();
    ASSERT_NE(dialogo, nullptr);  // created with the application
    for (const auto& c : casos) {
        QStringList vistos;
        QString sql;
        teste::quandoModal<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
            // On every opening the focus must be in the search text and the name column chosen,
            // whatever the previous case left.
            EXPECT_EQ(d->focusWidget(), d->Word_Search);
            EXPECT_EQ(d->ComboBox1->currentText(), "NOME");
            (d->*c.caixa)->setChecked(true);
            d->ComboBox2->setCurrentIndex(c.operador);
            QTest::keyClicks(d->Word_Search, QString::fromUtf8(c.texto));
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            const QStringList linhas = d->cdsPesquisa->sql().split('\n');
            // The condition is the line after this marker. It is read before the early return
            // below, so that it is also there for a search accepted at once.
            sql = linhas.value(linhas.indexOf("/* Clausula WHERE */") + 1);
            // With a single hit the dialog has already closed itself, and the row is identified
            // later from the value Open returns. With none or several it stays open and has to be
            // rejected here.
            if (!d->isVisible()) return;  // one row: accepted at once
            vistos = nomes(d);
            d->reject();
        });
        const QVariant r = dialogo->Open(kSql, 1, QString(), pgWordSearch, 3, 2);
        if (c.achados.size() == 1) {
            EXPECT_FALSE(r.isNull()) << c.texto;
            // Turns the returned code back into a name, so both kinds of case compare against the
            // same list.
            vistos = QStringList{Consulta("SELECT NOME FROM KORVA.TESTE_PESQUISA WHERE CODIGO = :c")
                                     .bind("c", r)
                                     .valorUnico()
                                     .toString()};
        } else {
            EXPECT_TRUE(r.isNull()) << c.texto;
        }
        EXPECT_EQ(vistos, c.achados) << c.texto;
        // The condition line holds the column and the parameter, never the text.
        static const QRegularExpression condicao(
            R"re(^WHERE (UPPER\()?"[A-Za-z]+"\)? (LIKE|GLOB|=) :kv_pesquisa( ESCAPE '\\')?$)re");
        // Checked for each case, including the one that holds an SQL command: the typed text may
        // not appear in the condition.
        EXPECT_TRUE(condicao.match(sql).hasMatch()) << sql.toStdString();
    }
    // Nothing was pasted anywhere.
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KORVA.TESTE_PESQUISA").valorUnico().toInt(), 7);
}

TEST_P(Pesquisa, GlobalOrdenaPeloTituloDaColuna) {
    TF_PesquisaGlobal7* dialogo = TF_PesquisaGlobal7::instancia();
    QStringList porNome, porCodigo;
    bool rowidOculto = false;
    teste::quandoModal<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
        QHeaderView* cab = d->Grade->horizontalHeader();
        // The click goes to the viewport, where a header view receives its mouse events, five
        // pixels into the name column and halfway down.
        QTest::mouseClick(cab->viewport(), Qt::LeftButton, {},
                          QPoint(cab->sectionViewportPosition(1) + 5, cab->height() / 2));
        porNome = nomes(d);
        // The backends differ in the case of column names, so the expected name is asked of the
        // dataset.
        EXPECT_TRUE(d->cdsPesquisa->sql().endsWith(
            "ORDER BY " + QString("\"%1\"").arg(d->cdsPesquisa->nomeCampoBanco(1))));
        d->ordenaPor(0);
        porCodigo = nomes(d);
        // The query also returns a column named ROWID, which the grid must keep hidden from the
        // user.
        rowidOculto = d->Grade->isColumnHidden(2);
        d->reject();
    });
    const QVariant r =
        dialogo->Open("SELECT CODIGO, NOME, CODIGO AS ROWID FROM KORVA.TESTE_PESQUISA", 1, "CODIGO",
                      pgSingle, 3, 2);
    EXPECT_TRUE(r.isNull());
    // The server's own order of the names (collations differ in punctuation).
    QStringList esperado;
    Consulta q("SELECT NOME FROM KORVA.TESTE_PESQUISA ORDER BY NOME");
    while (q.proxima()) esperado << q.valor(0).toString();
    EXPECT_EQ(porNome, esperado);
    EXPECT_EQ(porCodigo,
              QStringList({"O'NEIL", "ONEIL", "50% OFF", "500 OFF", "X_Y", "XZY", "Zeca"}));
    EXPECT_TRUE(rowidOculto);
}

// Adds a window with a search button tied to a code edit and a description label. It has its own
// instantiation, and the tests written for Pesquisa are not repeated for it.
class BotaoPesquisa : public Pesquisa {
  protected:
    void SetUp() override {
        Pesquisa::SetUp();
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(codigo = new QLineEdit);
        l->addWidget(botao = new TkvPesquisa);
        l->addWidget(descricao = new QLabel);
        l->addWidget(outro = new QLineEdit);
        TQuorvane* o = botao->QuorvaneOptions();
        // Setting the command also fills Params from its placeholders, so minimo exists by the
        // time OnParam looks it up. The quoted aliases are the captions the user sees.
        o->setSQL(
            "SELECT CODIGO \"Código\", NOME \"Nome\" FROM KORVA.TESTE_PESQUISA WHERE CODIGO >= "
            ":minimo");
        // Column numbers count from 1: column 1 goes to the code edit, column 2 to the label, and
        // column 2 is also the one searched at first.
        o->Result = 1;
        o->ResultDesc = 2;
        o->Default = 2;
        o->setReturn(codigo);
        o->setDescription(descricao);
        // The lowest code in the table is 1, so this value lets all seven rows through.
        botao->OnParam = [this] { botao->QuorvaneOptions()->ParamByName("minimo")->Value = 1; };
        botao->OnClick = [this] { ++cliques; };
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    QWidget janela;
    QLineEdit* codigo;
    QLineEdit* outro;
    QLabel* descricao;
    TkvPesquisa* botao;
    int cliques = 0;
};

// Here the rows narrow as the keys are typed, with no Enter needed, and clearing the text brings
// all seven back.
TEST_P(BotaoPesquisa, EscolheComFiltroLocalDeAspasEPorcento) {
    ASSERT_EQ(botao->QuorvaneOptions()->Params.size(), 1);
    QStringList legendas, comAspas, comPorcento, todos;
    teste::quandoModal<TF_PesquisaGlobal_kv>([&](TF_PesquisaGlobal_kv* d) {
        legendas << d->ComboBox1->itemText(0) << d->ComboBox1->itemText(1)
                 << d->Grade->model()->headerData(0, Qt::Horizontal).toString();
        EXPECT_EQ(d->ComboBox1->currentText(), "Nome");
        EXPECT_EQ(d->ComboBox2->currentText(), "Contendo");
        QTest::keyClicks(d->Word_Search, "'");
        comAspas = nomes(d);
        d->Word_Search->clear();
        QTest::keyClicks(d->Word_Search, "%");
        comPorcento = nomes(d);
        d->Word_Search->clear();
        todos = nomes(d);
        QTest::keyClicks(d->Word_Search, "zec");
        d->B_OK->click();
    });
    // The key is pressed in the code edit, not on the button: setReturn has linked the two.
    QTest::keyClick(codigo, Qt::Key_F3);
    // Captions are shown without their quotes, both in the combo box and in the grid header.
    EXPECT_EQ(legendas, QStringList({"Código", "Nome", "Código"}));
    EXPECT_EQ(comAspas, QStringList({"O'NEIL"}));
    EXPECT_EQ(comPorcento, QStringList({"50% OFF"}));
    EXPECT_EQ(todos.size(), 7);
    EXPECT_EQ(codigo->text(), "7");
    EXPECT_EQ(descricao->text(), "Zeca");
    // The button's own handler also runs when the search was started from the edit.
    EXPECT_EQ(cliques, 1);
    // The focus comes back through the event loop, so it is polled for up to about a second.
    for (int i = 0; i < 100 && !codigo->hasFocus(); ++i) QTest::qWait(10);
    EXPECT_TRUE(codigo->hasFocus());

    // Cancelled: the edit and the label stay, the button's own click still runs.
    teste::quandoModal<TF_PesquisaGlobal_kv>(
        [&](TF_PesquisaGlobal_kv* d) { d->B_Cancela->click(); });
    botao->click();
    EXPECT_EQ(codigo->text(), "7");
    EXPECT_EQ(descricao->text(), "Zeca");
    EXPECT_EQ(cliques, 2);
}

// A known code fills the label and lets the focus go. An unknown one puts the notice in the label,
// shows one error box and brings the focus back to the code.
TEST_P(BotaoPesquisa, CodigoDigitadoNaoEncontrado) {
    struct Caso {
        const char* codigo;
        const char* descricao;
        bool aviso;
    } casos[] = {{"3", "50% OFF", false}, {"99", "...Não Encontrado", true}};
    for (const auto& c : casos) {
        RoteiroMensagens mensagens;
        codigo->setFocus();
        codigo->setText(c.codigo);
        outro->setFocus();  // leaving the edit looks the code up
        QApplication::processEvents();
        // A second round, for the return of the focus that the first may have queued.
        QApplication::processEvents();
        EXPECT_EQ(descricao->text(), QString::fromUtf8(c.descricao)) << c.codigo;
        EXPECT_EQ(mensagens.conta(mtErro, "...Não Encontrado"), c.aviso ? 1 : 0) << c.codigo;
        EXPECT_EQ(codigo->hasFocus(), c.aviso) << c.codigo;
    }
}

TEST_P(BotaoPesquisa, TesteDoComando) {
    RoteiroMensagens mensagens;
    // Works as a trial run of the command: success is reported in a box and the property falls
    // back to false instead of staying on.
    botao->QuorvaneOptions()->setActive(true);
    EXPECT_EQ(mensagens.conta(mtInformacao, "SQL Executado com Sucesso !"), 1);
    EXPECT_FALSE(botao->QuorvaneOptions()->Active());
    botao->QuorvaneOptions()->setSQL("SELECT NADA FROM KORVA.NAO_EXISTE");
    // A failing command reaches the caller as an exception, and the property must not be left on.
    EXPECT_ANY_THROW(botao->QuorvaneOptions()->setActive(true));
    EXPECT_FALSE(botao->QuorvaneOptions()->Active());
}

// Both halves of the UNION repeat the same captions, yet each is listed once, in order of
// appearance.
TEST(PesquisaLegendas, UmaVezCadaEComandoSemElas) {
    QString sem;
    const QStringList l = TF_PesquisaGlobal_kv::legendasDe(
        "SELECT A \"Código\", B \"Nome\" FROM T UNION SELECT C \"Código\", D \"Nome\" FROM U",
        &sem);
    EXPECT_EQ(l, QStringList({"Código", "Nome"}));
    // Just the quoted text is cut. The blanks around it remain, hence the space before the comma
    // and the two before FROM.
    EXPECT_EQ(sem, "SELECT A , B  FROM T UNION SELECT C , D  FROM U");
}

// LIKE wildcards in the text are escaped with a backslash, and so is the backslash itself: 50%
// becomes 50\% between the two added wildcards. GLOB has no escape character, so *, ? and [ are
// each put in brackets. A comparison such as <= passes the text unchanged.
TEST(PesquisaPredicado, ValorSoComoParametro) {
    struct Caso {
        const char* operador;
        const char* texto;
        // Chooses GLOB syntax over LIKE, which changes both the operator and the way the value is
        // escaped.
        bool glob;
        const char* sql;
        const char* valor;
    } casos[] = {
        {"Contendo", "50%", false, "LIKE :kv_pesquisa ESCAPE '\\'", "%50\\%%"},
        {"Iniciado", "a_b", false, "LIKE :kv_pesquisa ESCAPE '\\'", "a\\_b%"},
        {"Finalizado", "x\\", false, "LIKE :kv_pesquisa ESCAPE '\\'", "%x\\\\"},
        {"Contendo", "a*?[", true, "GLOB :kv_pesquisa", "*a[*][?][[]*"},
        {"<=", "O'Neil", false, "<= :kv_pesquisa", "O'Neil"},
    };
    for (const auto& c : casos) {
        const CondicaoPesquisa p = TPesquisaBase::Predicado(c.operador, c.texto, c.glob);
        EXPECT_EQ(p.sql, QString(c.sql)) << c.operador;
        EXPECT_EQ(p.valor.toString(), QString(c.valor)) << c.operador;
    }
}

// TEST_P bodies run only for the parameters given by an instantiation, so each fixture needs its
// own line.
INSTANCIA_BACKENDS(Pesquisa);
INSTANCIA_BACKENDS(BotaoPesquisa);
