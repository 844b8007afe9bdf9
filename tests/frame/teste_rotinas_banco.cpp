#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

#include "comum/banco_teste.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"

using namespace cobranca;

class RotinasBanco : public teste::BancoTeste {};

TEST_P(RotinasBanco, ConsultaValorDevolveTextoOuNulo) {
    executa("INSERT INTO KORVA.CONFIG_KORVA (EMPRESA_PADRAO, GERA_LOG_ALTERACAO) VALUES (42, 'S')");
    const QVariant numero = ConsultaValor("KORVA.CONFIG_KORVA", "EMPRESA_PADRAO", "GERA_LOG_ALTERACAO", "S");
    EXPECT_EQ(numero.metaType().id(), QMetaType::QString);
    EXPECT_EQ(numero.toString(), "42");

    const QVariant ausente = ConsultaValor("KORVA.CONFIG_KORVA", "EMPRESA_PADRAO", "GERA_LOG_ALTERACAO", "N");
    EXPECT_TRUE(ausente.isNull());
    EXPECT_FALSE(ausente.isValid());

    // The key is bound: a quote in it is just a value that matches nothing.
    EXPECT_TRUE(ConsultaValor("KORVA.CONFIG_KORVA", "EMPRESA_PADRAO", "GERA_LOG_ALTERACAO",
                              "S' OR '1'='1").isNull());
    // The extra condition is ANDed.
    EXPECT_TRUE(ConsultaValor("KORVA.CONFIG_KORVA", "EMPRESA_PADRAO", "GERA_LOG_ALTERACAO", "S",
                              "EMPRESA_PADRAO > 100").isNull());
}

TEST_P(RotinasBanco, ValorConfiguracao) {
    EXPECT_TRUE(ValorConfiguracao("GERA_LOG_ALTERACAO").isNull());
    executa("INSERT INTO KORVA.CONFIG_KORVA (EMPRESA_PADRAO, GERA_LOG_ALTERACAO) VALUES (5, 'S')");
    EXPECT_EQ(ValorConfiguracao("GERA_LOG_ALTERACAO").toString(), "S");
    EXPECT_EQ(ValorConfiguracao("EMPRESA_PADRAO").toInt(), 5);
}

TEST_P(RotinasBanco, ProximoSequencial) {
    EXPECT_EQ(ProximoSequencial("KORVA_FIN.SQ_ARQUIVO_RETORNO"), 1.0);
    EXPECT_EQ(ProximoSequencial("  KORVA_FIN.SQ_ARQUIVO_RETORNO "), 2.0);
    struct Caso {
        QString nome;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"  KORVA_FIN.SQ_NAO_EXISTE  ", "Sequence KORVA_FIN.SQ_NAO_EXISTE não existe!"},
        {"SQ_SEM_ESQUEMA", "Sequence SQ_SEM_ESQUEMA não existe!"},
        {"X; DROP TABLE KORVA.CONFIG_KORVA", "Sequence X; DROP TABLE KORVA.CONFIG_KORVA não existe!"},
    };
    for (const auto& c : casos) {
        try {
            ProximoSequencial(c.nome);
            ADD_FAILURE() << c.mensagem;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
    }
    EXPECT_TRUE(ValorConfiguracao("EMPRESA_PADRAO").isNull());  // table still there
}

// A sequence that exists but that the database cannot advance: the database's own reason comes
// through, the sequence is not said to be missing, and no value is lost.
TEST_P(RotinasBanco, ProximoSequencialRelataOErroDoBanco) {
    const bool pg = GetParam() == "postgresql";
    const QString sequencia = "KORVA_FIN.SQ_ARQUIVO_RETORNO";
    EXPECT_EQ(ProximoSequencial(sequencia), 1.0);
    QSqlDatabase outra = teste::conexaoDireta(servidor);
    auto naOutra = [&](const QString& sql) {
        QSqlQuery q(outra);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    };
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        std::function<void()> desfaz;
        const char* motivo;  // the database's words
    };
    const Caso casos[] = {
        {"somente leitura",
         [&] {
             executa(pg ? "SET default_transaction_read_only = on" : "PRAGMA query_only = 1");
         },
         [&] {
             executa(pg ? "SET default_transaction_read_only = off" : "PRAGMA query_only = 0");
         },
         pg ? "read-only transaction" : "attempt to write a readonly database"},
        {"bloqueado por outra sessão",
         [&] {
             // The other session holds the sequence; ours gives up at once instead of waiting.
             if (pg) {
                 naOutra("BEGIN");
                 naOutra("ALTER SEQUENCE korva_fin.sq_arquivo_retorno INCREMENT BY 1");
                 executa("SET lock_timeout = '50ms'");
             } else {
                 naOutra("BEGIN EXCLUSIVE");
                 executa("PRAGMA busy_timeout = 0");
             }
         },
         [&] {
             naOutra("ROLLBACK");
             executa(pg ? "RESET lock_timeout" : "PRAGMA busy_timeout = 10000");
         },
         pg ? "lock timeout" : "database is locked"},
    };
    double esperado = 2;
    for (const Caso& c : casos) {
        c.prepara();
        try {
            ProximoSequencial(sequencia);
            ADD_FAILURE() << c.nome << ": sem erro";
        } catch (const ErroBanco& e) {
            const QString m = e.mensagem();
            EXPECT_TRUE(m.startsWith("Não foi possível obter o próximo valor da sequence "
                                     "KORVA_FIN.SQ_ARQUIVO_RETORNO: "))
                << c.nome << ": " << m.toStdString();
            EXPECT_TRUE(m.contains(c.motivo)) << c.nome << ": " << m.toStdString();
            EXPECT_FALSE(m.contains("não existe")) << c.nome << ": " << m.toStdString();
            EXPECT_FALSE(m.contains('\n')) << c.nome << ": " << m.toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.nome << ": " << e.what();
        }
        c.desfaz();
        EXPECT_EQ(ProximoSequencial(sequencia), esperado++) << c.nome;
    }
    outra.close();
}

// A damaged page of the file that holds the sequences (SQLite): the database says so.
TEST_P(RotinasBanco, ProximoSequencialEmPaginaCorrompida) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "páginas de arquivo só no SQLite";
    EXPECT_EQ(ProximoSequencial("KORVA_FIN.SQ_ARQUIVO_RETORNO"), 1.0);
    int pagina = 0;
    int tamanho = 0;
    {
        QSqlQuery q(conexao());
        ASSERT_TRUE(q.exec("SELECT rootpage FROM KORVA_FIN.sqlite_master WHERE name = 'SEQUENCIA'"));
        ASSERT_TRUE(q.next());
        pagina = q.value(0).toInt();
        ASSERT_TRUE(q.exec("PRAGMA KORVA_FIN.page_size"));
        ASSERT_TRUE(q.next());
        tamanho = q.value(0).toInt();
    }
    ASSERT_GT(pagina, 1);
    QFile arquivo(QDir(servidor).filePath("KORVA_FIN.db"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    // The page's kind byte becomes one no b-tree page has, and the file change counter moves so
    // that the session does not answer from its cache.
    ASSERT_TRUE(arquivo.seek(qint64(pagina - 1) * tamanho));
    ASSERT_EQ(arquivo.write(QByteArray(1, '\x00')), 1);
    ASSERT_TRUE(arquivo.seek(24));
    QByteArray contador = arquivo.read(4);
    contador[3] = char(contador[3] + 1);
    ASSERT_TRUE(arquivo.seek(24));
    ASSERT_EQ(arquivo.write(contador), 4);
    arquivo.close();
    try {
        ProximoSequencial("KORVA_FIN.SQ_ARQUIVO_RETORNO");
        ADD_FAILURE() << "sem erro";
    } catch (const std::exception& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("KORVA_FIN.SQ_ARQUIVO_RETORNO: "), std::string::npos) << m;
        EXPECT_NE(m.find("malformed"), std::string::npos) << m;
        EXPECT_EQ(m.find("não existe"), std::string::npos) << m;
    }
}

TEST_P(RotinasBanco, InsereClausulaInEscolheAColunaPeloTipo) {
    struct Caso {
        QVariant valor;
        const char* coluna;  // nullptr: refused
    };
    const Caso casos[] = {
        {QVariant(static_cast<short>(3)), "NUMERO"},
        {QVariant(7), "NUMERO"},
        {QVariant(2.5), "NUMERO"},
        {QVariant(static_cast<float>(1.5)), "NUMERO"},
        {QVariant(static_cast<uchar>(9)), "NUMERO"},
        {QVariant(QDate(2026, 12, 15)), "DATA"},
        {QVariant(QString("abc")), "CARACTER"},
        {QVariant(QByteArray("xyz")), "CARACTER"},
        {QVariant(true), nullptr},
        {QVariant(static_cast<qlonglong>(1)), nullptr},
        {QVariant(), nullptr},
    };
    for (const auto& c : casos) {
        LimpaClausulaIn(1);
        if (!c.coluna) {
            try {
                InsereClausulaIn(1, c.valor);
                ADD_FAILURE() << c.valor.typeName();
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
            }
            EXPECT_TRUE(Consulta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").valorUnico().toInt() == 0);
            continue;
        }
        InsereClausulaIn(1, c.valor);
        Consulta q(QString("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 AND %1 IS NOT NULL")
                       .arg(c.coluna));
        EXPECT_EQ(q.valorUnico().toInt(), 1) << c.valor.typeName() << " -> " << c.coluna;
    }
    LimpaClausulaIn(1);
    InsereClausulaIn(1, QVariant(QDate(2026, 12, 15)));
    EXPECT_EQ(Consulta("SELECT DATA FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1").valorUnico().toDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
}

TEST_P(RotinasBanco, ListaDeChavesEhPrivadaDeCadaSessao) {
    InsereClausulaIn(1, 10);
    InsereClausulaIn(1, 11);
    InsereClausulaIn(22, 12);
    // A second session on the same database (another clerk) sees nothing of ours.
    QSqlDatabase outra = teste::conexaoDireta(servidor);
    {
        Consulta q(outra, "SELECT COUNT(*) FROM KORVA.CLAUSULA_IN_DADOS");
        EXPECT_EQ(q.valorUnico().toInt(), 3);
    }
    outra.close();
    // Reconnecting starts a new session with an empty list.
    TGlobal_Library::instancia()->conecta(servidor, "", "", "1");
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").valorUnico().toInt(), 0);
    InsereClausulaIn(1, 5);
    LimpaClausulaIn(1);
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN_DADOS").valorUnico().toInt(), 3);
}

TEST_P(RotinasBanco, DataHoraServidorEEmpresa) {
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime servidorAgora = DataHoraServidor();
    EXPECT_LT(qAbs(servidorAgora.secsTo(agora)), 120);
    EXPECT_EQ(EmpresaAtual().toInt(), 1);
}

INSTANCIA_BACKENDS(RotinasBanco);

TEST(SubstituiTexto, SubstituiSemReexaminar) {
    struct Caso {
        const char *texto, *procurado, *novo, *esperado;
    };
    const Caso casos[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abcabc", "bc", "", "aa"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"a.b.c", ".", "..", "a..b..c"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SubstituiTexto(c.texto, c.procurado, c.novo), QString(c.esperado)) << c.texto;
}
