/*
 * Tests the dialog that lets the user settle a change the database refused. The first two tests
 * feed it failures built by hand and check its columns, actions, filters and corrections. The
 * others provoke real failures: aplicaAtualizacoes calls erroReconciliacao, which goes through
 * HandleReconcileError to the dialog, and the chosen action decides whether the change stays
 * pending. Since the dialog is modal, its answer has to be arranged with responde before the
 * updates are applied.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTableWidget>

#include "apoio.h"
#include "forms/global_form7.h"
#include "forms/reconcilie.h"
#include "frame/consulta.h"

using namespace cobranca;

namespace {

// The position in this list is the field index used by the value vectors, the flag vectors and the
// corrections: 0 is ID, 1 NOME, 2 VALOR.
const QStringList kCampos{"ID", "NOME", "VALOR"};

// The vectors run in parallel, one entry per field. novoAtribuido marks the fields the user
// changed and conflito, stored as servidorAtribuido, those whose server value is in conflict; a
// value without its flag does not count as changed or conflicting.
FalhaAplicacao falha(TipoAtualizacao tipo, QVariantList novos, QVector<bool> novoAtribuido,
                     QVariantList originais, QVariantList servidor, QVector<bool> conflito) {
    FalhaAplicacao f;
    f.tipo = tipo;
    f.erro = "violação";
    f.novos = novos;
    f.novoAtribuido = novoAtribuido;
    f.originais = originais;
    f.servidor = servidor;
    f.servidorAtribuido = conflito;
    return f;
}

// A cell without an item counts as empty text, so the list is as long as the grid has rows.
QStringList coluna(QTableWidget* g, int c) {
    QStringList l;
    for (int r = 0; r < g->rowCount(); ++r)
        l << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return l;
}

}  // namespace

// The kind of failure decides the columns, and a conflict adds the server's value together with
// the actions Atualizar and Juntar. A deletion has no column for new values, so Corrigir is
// offered there but makes no cell editable.
TEST(Reconcilia, ColunasEAcoesPorTipoDeFalha) {
    const QVector<bool> nenhum(3, false);
    struct Caso {
        const char* nome;
        FalhaAplicacao f;
        QStringList colunas, acoes;
        bool editavel;
    } casos[] = {
        {"inclusão",
         falha(TipoAtualizacao::Insercao, {5, "cinco", QVariant()}, {true, true, true}, {}, {},
               nenhum),
         {"Nome do Campo", "Inclusão do Valor"},
         {"Pular", "Cancelar", "Corrigir"},
         true},
        {"alteração com conflito",
         falha(TipoAtualizacao::Modificacao, {1, "UM", 10.5}, {false, true, false}, {1, "um", 10.5},
               {1, "um", 99.0}, {false, false, true}),
         {"Nome do Campo", "Alteração do Valor", "Valor Conflitante", "Valor Original"},
         {"Pular", "Cancelar", "Corrigir", "Atualizar", "Juntar"},
         true},
        {"exclusão",
         falha(TipoAtualizacao::Exclusao, {}, nenhum, {1, "um", 10.5}, {}, nenhum),
         {"Nome do Campo", "Valor Original"},
         {"Pular", "Cancelar", "Corrigir"},
         false},
        {"exclusão com conflito",
         falha(TipoAtualizacao::Exclusao, {}, nenhum, {1, "um", 10.5}, {1, "outro", 10.5},
               {false, true, false}),
         {"Nome do Campo", "Valor Original", "Valor Conflitante"},
         {"Pular", "Cancelar", "Corrigir", "Atualizar", "Juntar"},
         false},
    };
    for (const auto& c : casos) {
        TReconcileErrorForm d("Main_CDS", kCampos, c.f);
        EXPECT_EQ(d.windowTitle(), "Erro na Atualização - Main_CDS");
        EXPECT_EQ(d.titulosColunas(), c.colunas) << c.nome;
        EXPECT_EQ(d.acoesOferecidas(), c.acoes) << c.nome;
        d.show();
        d.escolheAcao("Corrigir");
        bool algumaEditavel = false;
        for (int r = 0; r < d.grade()->rowCount(); ++r)
            for (int k = 0; k < d.grade()->columnCount(); ++k)
                if (auto* i = d.grade()->item(r, k); i && (i->flags() & Qt::ItemIsEditable))
                    algumaEditavel = true;
        EXPECT_EQ(algumaEditavel, c.editavel) << c.nome;
        // Closing by reject must give Abortar even though Corrigir was selected just before.
        d.reject();
        EXPECT_EQ(d.acaoEscolhida(), AcaoReconciliacao::Abortar);
    }
}

// Grid columns for a modification: 0 field name, 1 new value, 2 conflicting value, 3 original
// value. NOME is the only changed field and VALOR the only one in conflict, which lets each filter
// be told from the other.
TEST(Reconcilia, ValoresFiltrosECorrecao) {
    TReconcileErrorForm d("cds", kCampos,
                          falha(TipoAtualizacao::Modificacao, {1, "UM", 10.5}, {false, true, false},
                                {1, "um", 10.5}, {1, "um", 99.0}, {false, false, true}));
    d.show();
    QTableWidget* g = d.grade();
    // Only the conflicting field at first.
    EXPECT_EQ(coluna(g, 0), QStringList({"VALOR"}));
    EXPECT_EQ(coluna(g, 2), QStringList({"99"}));
    auto* conflitantes = d.findChild<QCheckBox*>("ConflictsOnly");
    auto* alterados = d.findChild<QCheckBox*>("ChangedOnly");
    // The conflict filter starts switched on, so this first click turns it off and brings up the
    // three fields.
    conflitantes->click();
    EXPECT_EQ(coluna(g, 0), kCampos);
    // ID and VALOR have values in novos, but their flags are false, so they show as unchanged.
    EXPECT_EQ(coluna(g, 1), QStringList({"<Inalterado>", "UM", "<Inalterado>"}));
    EXPECT_EQ(coluna(g, 3), QStringList({"1", "um", "10,5"}));
    d.escolheAcao("Juntar");  // the original column shows the server's value where it changed
    EXPECT_EQ(coluna(g, 3), QStringList({"1", "um", "99"}));
    d.escolheAcao("Cancelar");
    EXPECT_EQ(coluna(g, 1), QStringList(3, "<Inalterado>"));
    conflitantes->click();
    alterados->click();  // nothing both changed and conflicting
    EXPECT_EQ(coluna(g, 0), QStringList({"<Sem Registros>"}));
    // Both filters end up off again, so rows 1 and 2 below are NOME and VALOR.
    alterados->click();
    conflitantes->click();

    d.escolheAcao("Corrigir");
    g->item(1, 1)->setText("Um Corrigido");
    // Typed with a decimal comma; the correction must come back as the number 12.75, not as text.
    // ID was left alone and so is not among the corrections.
    g->item(2, 1)->setText("12,75");
    d.accept();
    EXPECT_EQ(d.acaoEscolhida(), AcaoReconciliacao::Corrigir);
    const auto correcoes = d.correcoes();
    ASSERT_EQ(correcoes.size(), 2);
    EXPECT_EQ(correcoes[0].first, 1);
    EXPECT_EQ(correcoes[0].second.toString(), "Um Corrigido");
    EXPECT_EQ(correcoes[1].first, 2);
    EXPECT_EQ(correcoes[1].second, QVariant(12.75));
}

// The dialog on a real failed apply, answered as a clerk would.
class ReconciliaNoBanco : public teste::BancoTeste {
  protected:
    // The table must exist before cds.abre(), and the key is marked after it, once the fields are
    // known. The primary key and the CHECK against negative values give the tests two ways to make
    // the server refuse a row.
    void SetUp() override {
        BancoTeste::SetUp();
        teste::criaTabela(
            servidor, GetParam() == "postgresql", "KORVA.TESTE_RECONCILIA",
            "ID INTEGER PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2) CHECK (VALOR >= 0)",
            {"1, 'um', 10.5", "2, 'dois', 20"});
        cds.setObjectName("Main_CDS");
        cds.defineSql("SELECT ID, NOME, VALOR FROM KORVA.TESTE_RECONCILIA ORDER BY ID");
        cds.defineTabela("KORVA.TESTE_RECONCILIA");
        cds.erroReconciliacao = [](ConjuntoDados& d, const QString& e, TipoAtualizacao t) {
            return HandleReconcileError(d, t, e);
        };
        cds.abre();
        TCF_Global_Form7::SetFlagKey(cds, {"ID"});
    }
    // Answers the next reconcile dialog with an action; returns what it showed.
    void responde(const QString& acao, std::function<void(TReconcileErrorForm*)> antes = nullptr) {
        // The callback runs later, inside the modal dialog, so it captures the action and antes by
        // copy. The action is chosen before antes runs, because cells can be edited only under
        // Corrigir.
        teste::quandoModal<TReconcileErrorForm>([=, this](TReconcileErrorForm* d) {
            colunas = d->titulosColunas();
            acoes = d->acoesOferecidas();
            d->escolheAcao(acao);
            if (antes) antes(d);
            d->accept();
        });
    }
    // Asks the database directly, so the result does not include changes still pending in cds. The
    // column name is joined into the text because a bind parameter can only stand for a value.
    QVariant noBanco(const QString& coluna, int id) {
        return Consulta("SELECT " + coluna + " FROM KORVA.TESTE_RECONCILIA WHERE ID = :id")
            .bind("id", id)
            .valorUnico();
    }
    ConjuntoDados cds;
    QStringList colunas, acoes;
};

TEST_P(ReconciliaNoBanco, InclusaoCorrigida) {
    cds.acrescenta();
    cds.defineValor("ID", 2);  // taken
    cds.defineValor("NOME", "novo");
    cds.posta();
    responde("Corrigir", [](TReconcileErrorForm* d) {
        QTableWidget* g = d->grade();
        // With the filter off the fields are listed from the first one, which makes row 0 the ID.
        d->findChild<QCheckBox*>("ChangedOnly")->setChecked(false);
        g->item(0, 1)->setText("7");  // ID
    });
    // The return value is the number of rows that failed. Corrigir changes the pending row but
    // does not write it, hence the second call below.
    EXPECT_EQ(cds.aplicaAtualizacoes(0), 1);
    EXPECT_EQ(colunas, QStringList({"Nome do Campo", "Inclusão do Valor"}));
    EXPECT_EQ(acoes, QStringList({"Pular", "Cancelar", "Corrigir"}));
    EXPECT_EQ(cds.alteracoesPendentes(), 1);  // corrected, still to be written
    EXPECT_EQ(cds.aplicaAtualizacoes(0), 0);
    EXPECT_EQ(noBanco("NOME", 7).toString(), "novo");
}

TEST_P(ReconciliaNoBanco, AlteracaoComConflitoAtualizada) {
    cds.edita();
    cds.defineValor("VALOR", -1.0);  // refused by the table
    cds.posta();
    // This change must come after the rows were read: cds still holds 'um' as the original, so the
    // dialog finds NOME in conflict while the CHECK refuses the -1.
    executa("UPDATE KORVA.TESTE_RECONCILIA SET NOME = 'outro' WHERE ID = 1");
    responde("Atualizar");
    EXPECT_EQ(cds.aplicaAtualizacoes(0), 1);
    EXPECT_EQ(colunas, QStringList({"Nome do Campo", "Alteração do Valor", "Valor Conflitante",
                                    "Valor Original"}));
    EXPECT_EQ(acoes, QStringList({"Pular", "Cancelar", "Corrigir", "Atualizar", "Juntar"}));
    // Atualizar gives up the user's change and takes the server's row, so nothing is left to write
    // and VALOR is 10.5 again.
    EXPECT_EQ(cds.alteracoesPendentes(), 0);
    cds.primeiro();
    EXPECT_EQ(cds.valor("NOME").toString(), "outro");  // read again from the server
    EXPECT_DOUBLE_EQ(cds.valor("VALOR").toDouble(), 10.5);
}

TEST_P(ReconciliaNoBanco, ExclusaoCancelada) {
    executa("DELETE FROM KORVA.TESTE_RECONCILIA WHERE ID = 2");  // gone already
    // Positions count from 0, so this is the row with ID 2.
    cds.vaiPara(1);
    cds.exclui();
    responde("Cancelar");
    // Deleting a row that no longer exists counts as a failure. There is no server row to compare
    // with, so no conflict column appears.
    EXPECT_EQ(cds.aplicaAtualizacoes(0), 1);
    EXPECT_EQ(colunas, QStringList({"Nome do Campo", "Valor Original"}));
    EXPECT_EQ(cds.alteracoesPendentes(), 0);
    EXPECT_EQ(cds.quantidade(), 2);  // the row is back in the list
}

INSTANCIA_BACKENDS(ReconciliaNoBanco);
