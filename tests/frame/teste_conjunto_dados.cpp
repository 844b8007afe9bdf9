/*
 * Tests a dataset that keeps edits in a local log until aplicaAtualizacoes writes them. The order
 * is the same throughout: SQL, parameter and table are set, abre reads the rows, marcaChave flags
 * the fields, then each edit is closed with posta before the updates are applied. The flags decide
 * which fields are written and which locate the row. Rows the server refuses go to
 * erroReconciliacao, and the argument of aplicaAtualizacoes decides whether the good rows are
 * kept. Results are checked with separate queries, not with the dataset's own rows.
 */
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include "comum/banco_teste.h"
#include "frame/conjunto_dados.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"

using namespace cobranca;

class Conjunto : public teste::BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A table of the test's own, created by the owner and granted to the session's role.
        QSqlDatabase dono = teste::conexaoDireta(servidor);
        QSqlQuery q(dono);
        // Removes what an earlier run may have left, so the CREATE below starts from nothing.
        q.exec("DROP TABLE IF EXISTS KORVA.TESTE_CONJUNTO");
        ASSERT_TRUE(q.exec("CREATE TABLE KORVA.TESTE_CONJUNTO (ID INTEGER PRIMARY KEY, "
                           "NOME VARCHAR(40), VALOR NUMERIC(15,2), DATA DATE)"))
            << q.lastError().text().toStdString();
        // On PostgreSQL the table's owner and the session's role differ, so without this grant the
        // session could not use the table.
        if (GetParam() == "postgresql") q.exec("GRANT ALL ON korva.teste_conjunto TO korva_user");
        q.exec("INSERT INTO KORVA.TESTE_CONJUNTO VALUES (1, 'um', 10.5, '2026-01-02')");
        q.exec("INSERT INTO KORVA.TESTE_CONJUNTO VALUES (2, 'dois', 20, NULL)");
        q.exec("INSERT INTO KORVA.TESTE_CONJUNTO VALUES (3, 'tres', 30.25, NULL)");
        dono.close();
        // CALCULADO exists only in the query, not in the table, so it must never be part of a
        // write. With :minimo at 1 the three rows are read.
        cds.defineSql("SELECT ID, NOME, VALOR, DATA, NOME || '!' AS CALCULADO "
                      "FROM KORVA.TESTE_CONJUNTO WHERE ID >= :minimo ORDER BY ID");
        cds.defineParametro("minimo", 1);
        cds.defineTabela("KORVA.TESTE_CONJUNTO");
    }

    // The key and the computed column as a window marks them right after opening.
    void marcaChave() {
        for (const QString& campo : cds.nomesCampos())
            cds.defineFlags(campo, campo == "ID" ? pfInUpdate | pfInWhere | pfInKey : pfInUpdate);
        // Has to follow the loop, which gave this field pfInUpdate like the others.
        cds.defineFlags("CALCULADO", 0);
    }

    QStringList nomesNoBanco() {
        QStringList nomes;
        Consulta q("SELECT NOME FROM KORVA.TESTE_CONJUNTO ORDER BY ID");
        while (q.proxima()) nomes << q.valor(0).toString();
        return nomes;
    }

    ConjuntoDados cds;
};

TEST_P(Conjunto, AbreComTiposMapeados) {
    cds.abre();
    ASSERT_EQ(cds.quantidade(), 3);
    EXPECT_EQ(cds.nomesCampos(), QStringList({"ID", "NOME", "VALOR", "DATA", "CALCULADO"}));
    // Looked up in lower case on purpose: field names are found whatever their case.
    EXPECT_EQ(cds.valor("id").metaType().id(), QMetaType::Int);
    EXPECT_EQ(cds.valor("VALOR").metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(cds.valor("VALOR").toDouble(), 10.5);
    // A DATE column arrives as a date and time at midnight.
    EXPECT_EQ(cds.valor("DATA").toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    cds.proximo();
    EXPECT_EQ(cds.valor("CALCULADO").toString(), "dois!");
    EXPECT_TRUE(cds.valor("DATA").isNull());
    cds.proximo();
    // The third step goes past the last of the three rows, and only then is fim() true.
    cds.proximo();
    EXPECT_TRUE(cds.fim());
}

TEST_P(Conjunto, InsereAlteraExcluiEAplicaPelaChave) {
    // The event runs inside acrescenta, so its default is there before the test sets any value.
    cds.aposInserir = [](ConjuntoDados& d) { d.defineValor("VALOR", 0.0); };
    cds.abre();
    marcaChave();
    cds.acrescenta();
    EXPECT_EQ(cds.valor("VALOR").toDouble(), 0.0);  // default from the event
    cds.defineValor("ID", 4);
    cds.defineValor("NOME", "quatro");
    cds.posta();
    cds.primeiro();
    cds.edita();
    cds.defineValor("NOME", "UM");
    cds.posta();
    // Position 1 is the second row, 'dois'. With the insertion and the change to 'um' this makes
    // three pending entries, one of each kind.
    cds.vaiPara(1);
    cds.exclui();
    EXPECT_EQ(cds.alteracoesPendentes(), 3);
    EXPECT_EQ(nomesNoBanco(), QStringList({"um", "dois", "tres"}));  // nothing written yet
    EXPECT_EQ(cds.aplicaAtualizacoes(0), 0);
    EXPECT_EQ(cds.alteracoesPendentes(), 0);
    EXPECT_EQ(nomesNoBanco(), QStringList({"UM", "tres", "quatro"}));
}

TEST_P(Conjunto, SoOQueMudouEhEscritoEAChaveOriginalLocalizaALinha) {
    cds.abre();
    marcaChave();
    cds.edita();
    cds.defineValor("NOME", "novo");
    cds.posta();
    // Another clerk changes the value meanwhile: our update of the name leaves it.
    executa("UPDATE KORVA.TESTE_CONJUNTO SET VALOR = 99 WHERE ID = 1");
    EXPECT_EQ(cds.aplicaAtualizacoes(0), 0);
    Consulta q("SELECT NOME, VALOR FROM KORVA.TESTE_CONJUNTO WHERE ID = 1");
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor("NOME").toString(), "novo");
    EXPECT_DOUBLE_EQ(q.valor("VALOR").toDouble(), 99);
}

TEST_P(Conjunto, ErroDeUmaLinhaVaiParaAReconciliacaoENadaFicaAlemDoLimite) {
    cds.abre();
    marcaChave();
    cds.acrescenta();
    cds.defineValor("ID", 5);
    cds.defineValor("NOME", "cinco");
    cds.posta();
    cds.acrescenta();
    cds.defineValor("ID", 2);  // duplicate key
    cds.defineValor("NOME", "repetido");
    cds.posta();
    QStringList erros;
    cds.erroReconciliacao = [&](ConjuntoDados&, const QString& erro, TipoAtualizacao tipo) {
        EXPECT_EQ(tipo, TipoAtualizacao::Insercao);
        erros << erro;
        return AcaoReconciliacao::Pular;
    };
    // With a limit of 0 a single failure undoes the whole batch. Row 5 is valid but goes back to
    // pending too, and Pular keeps the duplicate, which makes two entries in the log.
    EXPECT_EQ(cds.aplicaAtualizacoes(0), 1);
    EXPECT_EQ(erros.size(), 1);
    EXPECT_EQ(nomesNoBanco(), QStringList({"um", "dois", "tres"}));  // row 5 undone too
    EXPECT_EQ(cds.alteracoesPendentes(), 2);
    // With room for one error the good row lands and the bad one stays in the log.
    EXPECT_EQ(cds.aplicaAtualizacoes(-1), 1);
    EXPECT_EQ(nomesNoBanco(), QStringList({"um", "dois", "tres", "cinco"}));
    EXPECT_EQ(cds.alteracoesPendentes(), 1);
}

TEST_P(Conjunto, SemChaveNaoAtualizaNemExclui) {
    cds.abre();
    cds.edita();
    cds.defineValor("NOME", "x");
    cds.posta();
    // marcaChave was not called, so no field can locate the row: the update counts as one failure
    // and the table keeps 'um'.
    EXPECT_EQ(cds.aplicaAtualizacoes(0), 1);
    EXPECT_EQ(nomesNoBanco().first(), "um");
}

TEST_P(Conjunto, FiltroLocalEObrigatorio) {
    cds.abre();
    // The filter receives the row under test, so it reads through valorLinha and not through the
    // current record. Of um, dois and tres only dois contains an "o".
    cds.defineFiltro([](const ConjuntoDados& d, int linha) {
        return d.valorLinha(linha, d.indiceCampo("NOME")).toString().contains("o");
    });
    EXPECT_EQ(cds.quantidade(), 1);
    EXPECT_EQ(cds.valor("NOME").toString(), "dois");
    cds.defineFiltro(nullptr);
    EXPECT_EQ(cds.quantidade(), 3);
    cds.defineObrigatorio("NOME", true);
    cds.acrescenta();
    cds.defineValor("ID", 9);
    // A refused posta leaves the record in insertion, so the user could still fill in NOME.
    // cancela then drops it without leaving an entry in the log.
    EXPECT_THROW(cds.posta(), Erro);
    EXPECT_EQ(cds.estado(), ConjuntoDados::Estado::Inserindo);
    cds.cancela();
    EXPECT_EQ(cds.quantidade(), 3);
    EXPECT_EQ(cds.alteracoesPendentes(), 0);
}

INSTANCIA_BACKENDS(Conjunto);

TEST_P(Conjunto, MuitasLinhasNovasGravamEmBlocosEUmaRuimSoFalhaSozinha) {
    cds.abre();
    marcaChave();
    // More new rows than one statement takes, one of them with a key that already exists.
    for (int id = 10; id < 260; ++id) {
        // 250 rows are added, ids 10 to 259. The one for 140 takes the existing key 2 but keeps
        // the name n140, by which it is recognised below.
        cds.acrescenta();
        cds.defineValor("ID", id == 140 ? 2 : id);
        cds.defineValor("NOME", QString("n%1").arg(id));
        cds.posta();
    }
    QStringList falhas;
    cds.erroReconciliacao = [&](ConjuntoDados& c, const QString&, TipoAtualizacao) {
        // falha() describes the row being reconciled; novos follows the order of the SELECT, so
        // index 1 is NOME.
        falhas << c.falha()->novos[1].toString();
        return AcaoReconciliacao::Pular;
    };
    // The limit of -1 keeps the good rows. The count of one failure shows that a bad row does not
    // take the others of its block with it.
    EXPECT_EQ(cds.aplicaAtualizacoes(-1), 1);
    EXPECT_EQ(falhas, QStringList{"n140"});
    EXPECT_EQ(cds.alteracoesPendentes(), 1);
    // ID >= 10 leaves out the three rows made in SetUp, so 250 - 1 = 249 remain.
    Consulta q("SELECT COUNT(*), MIN(ID), MAX(ID), SUM(ID) FROM KORVA.TESTE_CONJUNTO WHERE ID >= 10");
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toInt(), 249);
    EXPECT_EQ(q.valor(1).toInt(), 10);
    EXPECT_EQ(q.valor(2).toInt(), 259);
    // Every id of 10..259 but 140: (10 + 259) * 250 / 2 - 140.
    EXPECT_EQ(q.valor(3).toLongLong(), 33485);
}
