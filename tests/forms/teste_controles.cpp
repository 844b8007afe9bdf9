/*
 * Exercises the input controls and the grid model without a database. Validation, key handling and
 * field flags are tested by direct calls or simulated keys. The rules that depend on leaving a
 * field need a real window: the fixture shows and activates it, the test moves the focus, and the
 * event loop then delivers the consequences. Several tests walk a table of cases, each row giving
 * the starting state and the expected outcome.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "apoio.h"
#include "forms/controles.h"
#include "forms/global_form7.h"
#include "forms/modelo_conjunto.h"
#include "forms/rotinas_janela.h"
#include "frame/mensagem.h"

using namespace cobranca;

// Check digits worked out by hand from the public modulus-11 rules:
// CNPJ 11.222.333/0001-?? : 1·6+1·7+2·8+2·9+2·2+3·3+3·4+3·5+0+0+0+1·9 = 96, 96 mod 11 = 8;
//   1·5+1·6+2·7+2·8+2·9+3·2+3·3+3·4+0+0+0+1·8+8·9 = 166, 166 mod 11 = 1  -> 81.
// CPF 111.444.777-?? : 1+2+3+16+20+24+49+56+63 = 234, mod 11 = 3;
//   1+2+12+16+20+42+49+56+9·3 = 225, mod 11 = 5  -> 35.
struct CasoDocumento {
    // Kept as UTF-8 bytes and converted with fromUtf8 at each call.
    const char* texto;
    // Two separate expectations, because a text can pass both checks, as " .-" does, or just one
    // of them.
    bool cpf, cnpj;
};

TEST(Documentos, CpfECnpjPelosDigitosVerificadores) {
    const CasoDocumento casos[] = {
        {"11.222.333/0001-81", false, true},
        {"11222333000181", false, true},
        {"11222333000182", false, false},      // last digit changed
        {"11.222.333/0001-8a", false, false},  // a letter
        {"", true, true},                      // nothing typed
        {" ./-", false, true},                 // only separators ("/" is no CPF separator)
        {" .-", true, true},
        {"00000000000000", false, true},
        {"111.444.777-35", true, false},
        {"11144477735", true, false},
        {"111.444.777-36", false, false},
        {"111/444.777-35", false, false},  // "/" fails the CPF's character test
        {"00000000000", true, false},
        {"1234567890", false, false},  // too short
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ValidaCPF(QString::fromUtf8(c.texto)), c.cpf) << c.texto;
        EXPECT_EQ(ValidaCNPJ(QString::fromUtf8(c.texto)), c.cnpj) << c.texto;
    }
}

// A window with two edits, so that focus has somewhere to go. Adding a widget to the window's
// layout makes the window its parent, so the raw pointers are never deleted by the tests.
class ComJanela : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(primeiro = new QLineEdit);
        l->addWidget(segundo = new QLineEdit);
    }
    // Focus is only really given inside an active window, hence the wait before setFocus. Events
    // are processed at the end so that the focus change is complete before the caller goes on to
    // move it away.
    void ativa(QWidget* foco) {
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        foco->setFocus();
        QApplication::processEvents();
    }
    QWidget janela;
    QLineEdit* primeiro;
    QLineEdit* segundo;
};

// The check runs when the edit loses the focus. A wrong number gives one warning box and the focus
// returns; a right one lets the focus stay on the second edit. The digits for 111.444.777 are 35,
// so 36 fails on the last one.
TEST_F(ComJanela, DocumentoInvalidoAvisaEVoltaAoCampo) {
    struct Caso {
        TTipo tipo;
        const char* texto;
        const char* aviso;  // null: no box
    } casos[] = {
        {TTipo::Cpf, "111.444.777-36", "O CPF Informado é Inválido !"},
        {TTipo::Cpf, "111.444.777-35", nullptr},
        {TTipo::Cnpj, "11.222.333/0001-80", "O CNPJ Informado é Inválido !"},
        {TTipo::Cnpj, "11.222.333/0001-81", nullptr},
    };
    auto* edit = new TkvDBEdit;
    janela.layout()->addWidget(edit);
    edit->QuorvaneOptions()->Validate = true;
    for (const auto& c : casos) {
        // A new script for each case, so the boxes counted below belong to this case alone.
        RoteiroMensagens roteiro;
        edit->QuorvaneOptions()->Types = c.tipo;
        edit->setText(QString::fromUtf8(c.texto));
        ativa(edit);
        segundo->setFocus();
        QApplication::processEvents();
        // The second round delivers what the first may have queued, such as the focus being handed
        // back.
        QApplication::processEvents();
        if (c.aviso) {
            // Fatal on purpose: the next lines index the first box, which must exist.
            ASSERT_EQ(roteiro.caixas().size(), 1) << c.texto;
            EXPECT_EQ(roteiro.caixas()[0].texto, QString::fromUtf8(c.aviso));
            EXPECT_EQ(roteiro.caixas()[0].tipo, mtAdvertencia);
            EXPECT_TRUE(edit->hasFocus()) << c.texto;
        } else {
            EXPECT_TRUE(roteiro.caixas().isEmpty()) << c.texto;
            EXPECT_TRUE(segundo->hasFocus()) << c.texto;
        }
    }
}

TEST(Controles, EditNumericoSoAceitaDigitosEUmSeparador) {
    TkvDBEdit edit;
    edit.QuorvaneOptions()->Number = true;
    // Traced key by key: 1 stays, a is dropped, 2, the comma and 3 stay, the dot is dropped
    // because a separator is already there, 4 stays, and the minus and x are dropped.
    QTest::keyClicks(&edit, "1a2,3.4-x");
    EXPECT_EQ(edit.text(), "12,34");
}

TEST(Controles, NumEditTeclas) {
    // One key against one starting state. In the row with 12345 and the caret at 1, the comma goes
    // in after the 1, the two decimals keep 2 and 3, and 45 is cut, giving 1,23. A refused key
    // leaves the text as it was and beeps, but an unchanged text is not always a refusal: the
    // ignored sign on 0,00 is silent.
    struct Caso {
        const char* texto;
        int cursor;  // -1: whole text selected
        int decimais;
        char tecla;
        const char* resultado;
        bool bipe;
    } casos[] = {
        {"12,34", 5, 2, '5', "12,34", true},    // decimal part full, caret at the end
        {"12,34", 4, 2, '5', "12,35", false},   // the new digit takes the last one's place
        {"0,00", 2, 2, '-', "0,00", false},     // zero has no sign
        {"0,00", -1, 2, '-', "-", false},       // whole text selected: replaced
        {"12,34", 2, 2, '-', "-12,34", false},  // sign toggles
        {"-12,34", 3, 2, '-', "12,34", false},
        {"-12,34", 0, 2, '1', "-12,34", true},  // nothing in front of the sign
        {"12", 2, 0, ',', "12", true},          // no decimals
        {"12,34", 0, 2, '.', "12,34", false},   // caret goes behind the existing comma
        {"12345", 1, 2, ',', "1,23", false},    // text cut two places after the caret
        {"12", 2, 2, 'a', "12", true},
    };
    for (const auto& c : casos) {
        TNumEdit e;
        e.setDecimals(c.decimais);
        e.setText(c.texto);
        // Comes after setText, which clears the selection and moves the caret to the end.
        if (c.cursor < 0)
            e.selectAll();
        else
            e.setCursorPosition(c.cursor);
        // Connected after the setup, so just the key under test can be counted.
        QSignalSpy bipes(&e, &TNumEdit::bipe);
        QTest::keyClick(&e, c.tecla);
        EXPECT_EQ(e.text(), QString(c.resultado)) << c.texto << " " << c.tecla;
        EXPECT_EQ(bipes.count() > 0, c.bipe) << c.texto << " " << c.tecla;
    }
    TNumEdit e;
    e.setText("-");
    // A sign with no digits yet reads as zero, so a half-typed number has a value.
    EXPECT_EQ(e.Value(), 0.0);
    e.setText("-1.234,5");
    // On reading, the dot is a thousands separator and the comma is the decimal one.
    EXPECT_DOUBLE_EQ(e.Value(), -1234.5);
    e.setValue(1234.5);
    // The edit's own text carries no thousands separator; grouping appears in the displayed text
    // alone, and ShowSeparator switches it. No setDecimals call was made here, so the two places
    // are the default.
    EXPECT_EQ(e.text(), "1234,50");
    EXPECT_EQ(e.textoExibido(), "1.234,50");
    e.ShowSeparator = false;
    EXPECT_EQ(e.textoExibido(), "1234,50");
}

// With limits 0 and 100, 150 and -1 keep the focus and beep, while 50 lets it go.
TEST_F(ComJanela, NumEditForaDoLimiteNaoPerdeOFoco) {
    auto* n = new TNumEdit;
    janela.layout()->addWidget(n);
    n->MinValue = 0;
    n->MaxValue = 100;
    for (double v : {150.0, -1.0, 50.0}) {
        n->setValue(v);
        ativa(n);
        // Created once the edit already has the focus, so that beeps from the preparation do not
        // count.
        QSignalSpy bipes(n, &TNumEdit::bipe);
        segundo->setFocus();
        QApplication::processEvents();
        QApplication::processEvents();
        const bool fora = v != 50.0;
        EXPECT_EQ(n->hasFocus(), fora) << v;
        // Exactly one beep for a refused exit, even after two rounds of events.
        EXPECT_EQ(bipes.count(), fora ? 1 : 0) << v;
    }
}

// Disabling works by kind of control. Edits stay enabled but become read-only, buttons and check
// boxes are really disabled, and labels, grids and panels are left alone. The button sits two
// frames deep to show that nested containers are searched.
TEST(Controles, HabilitaControlesDeixaEditsSomenteLeitura) {
    QWidget raiz;
    auto* edit = new QLineEdit(&raiz);
    auto* num = new TNumEdit(&raiz);
    auto* painel = new QFrame(&raiz);
    auto* interno = new QFrame(painel);
    auto* botao = new QPushButton("ok", interno);
    auto* marca = new QCheckBox(&raiz);
    auto* rotulo = new QLabel("x", &raiz);
    auto* grade = new QTableView(&raiz);
    HabilitaControles(&raiz, false);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(num->isReadOnly());
    EXPECT_FALSE(botao->isEnabled());
    EXPECT_FALSE(marca->isEnabled());
    EXPECT_TRUE(rotulo->isEnabled());
    EXPECT_TRUE(grade->isEnabled());
    // Qt reports a child as disabled when its parent is, so a disabled panel would have switched
    // off everything inside it.
    EXPECT_TRUE(painel->isEnabled());
    HabilitaControles(&raiz, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_TRUE(marca->isEnabled());
}

// SetFlagKey makes the named field the sole one used to find a row, and leaves the others as
// fields to update. SetFlagField with 0 takes a field out of both roles.
TEST(Controles, SetFlagKeyESetFlagField) {
    ConjuntoDados d;
    d.defineCampos({"ID", "NOME", "VALOR"});
    d.defineObrigatorio("VALOR", true);
    TCF_Global_Form7::SetFlagKey(d, {"ID"});
    EXPECT_EQ(d.flags("ID"), pfInUpdate | pfInWhere | pfInKey);
    int comWhere = 0;
    // Counted over all the fields, so one that wrongly kept pfInWhere would show up whatever its
    // name.
    for (const QString& c : d.nomesCampos()) comWhere += (d.flags(c) & pfInWhere) ? 1 : 0;
    EXPECT_EQ(comWhere, 1);
    EXPECT_EQ(d.flags("NOME"), pfInUpdate);
    TCF_Global_Form7::SetFlagField(d, {"VALOR"}, 0);
    EXPECT_EQ(d.flags("VALOR"), 0);
    // VALOR was made mandatory above; clearing its flags also lifts that, so a post is not held up
    // by a field that is never written.
    EXPECT_FALSE(d.obrigatorio("VALOR"));

    ConjuntoDados outro;
    outro.defineCampos({"ID", "NOME"});
    TCF_Global_Form7::SetFlagKey(outro, {"id"});  // names compare exactly
    EXPECT_EQ(outro.flags("ID") & pfInKey, 0);
}

TEST(Controles, ModeloDaGradeOrdenaMarcaEColore) {
    ConjuntoDados d;
    teste::preenche(d, {"ID", "NOME", "SEL"}, {{1, "b", "N"}, {2, "c", "S"}, {3, "a", "N"}});
    ModeloConjunto m(&d);
    // Model columns are numbered on their own: NOME is column 0 here but field 1 in the dataset.
    // The SEL column is shown as a check mark, with S as checked.
    m.defineColunas({{"NOME", "Nome"}, {"SEL", "Sel", 0, true}});
    m.definePapel([](const ConjuntoDados& c, int linha, int, int papel) -> QVariant {
        // Field 0 is the dataset's ID, not the first grid column, so the colour follows the row
        // with ID 2 wherever sorting puts it.
        if (papel == Qt::BackgroundRole && c.valorEm(linha, 0).toInt() == 2)
            return QColor(Qt::yellow);
        return {};
    });
    d.vaiPara(1);  // "c"
    // Sorting reorders the dataset itself, so model row and dataset row stay the same number. The
    // names go from b, c, a to a, b, c, and the row with ID 2 moves from 1 to 2.
    m.sort(0, Qt::AscendingOrder);
    QStringList nomes;
    for (int r = 0; r < m.rowCount(); ++r) nomes << m.index(r, 0).data().toString();
    EXPECT_EQ(nomes, QStringList({"a", "b", "c"}));
    EXPECT_EQ(d.valor("NOME").toString(), "c");  // the cursor stays on its row
    EXPECT_EQ(m.index(2, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m.index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(m.index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(m.setData(m.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    // Checking the mark in the grid writes S to field 2 of the same dataset row.
    EXPECT_EQ(d.valorEm(0, 2).toString(), "S");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Sel");
}
