// The server, not the file, gets in the way of a clerk's import or processing run: a conflict
// with another transaction is run again unseen, a lost connection ends the command with one
// line and nothing kept, another clerk's lock gives a refusal or a told wait, never a hang.
// On PostgreSQL only: the faults are the server's own, made to happen by triggers.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "host/host_teste.h"

namespace {

using teste::Execucao;

// A trigger on a ledger table that runs FAZ at its first row only (a sequence counts the rows).
constexpr const char* kFuncao = "public.teste_falha_servidor";
constexpr const char* kContagem = "public.teste_falha_servidor_vezes";

class HostFalhasServidor : public teste::HostBanco {
  protected:
    void SetUp() override {
        if (GetParam() != "postgresql") GTEST_SKIP() << "falhas de um servidor";
        HostBanco::SetUp();
    }
    void TearDown() override {
        if (GetParam() == "postgresql") removeGatilho();
        HostBanco::TearDown();
    }

    void removeGatilho() {
        if (tabela_.isEmpty()) return;
        altera(QString("DROP TRIGGER IF EXISTS teste_falha_servidor ON %1").arg(tabela_));
        altera(QString("DROP FUNCTION IF EXISTS %1()").arg(kFuncao));
        altera(QString("DROP SEQUENCE IF EXISTS %1").arg(kContagem));
        tabela_.clear();
    }

    // faz: PL/pgSQL run before the first row goes into tabela.
    void gatilho(const QString& tabela, const QString& faz) {
        removeGatilho();
        tabela_ = tabela;
        altera(QString("CREATE SEQUENCE %1").arg(kContagem));
        // Security definer: the clerk's role may neither count nor end a session.
        altera(QString("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                       "AS $$ BEGIN IF nextval('%2') = 1 THEN %3 END IF; RETURN NEW; END $$")
                   .arg(kFuncao, kContagem, faz));
        altera(QString("CREATE TRIGGER teste_falha_servidor BEFORE INSERT ON %1 FOR EACH ROW "
                       "EXECUTE FUNCTION %2()")
                   .arg(tabela, kFuncao));
    }
    // Rows the trigger saw, the failed one included.
    qlonglong vezes() {
        return numero(QString("SELECT last_value FROM %1").arg(kContagem));
    }

    Execucao importa(const QString& retorno, const QString& arquivo) {
        return executa({"retorno", "importar", "--retorno", retorno, "--arquivo", arquivo});
    }
    Execucao processa(const QString& retorno, const QStringList& ambiente = {}) {
        return executaCom({"retorno", "processar", "--retorno", retorno}, ambiente);
    }
    Execucao executaCom(const QStringList& argumentos, const QStringList& ambiente) {
        for (const QString& a : ambiente)
            qputenv(a.section('=', 0, 0).toLatin1().constData(), a.section('=', 1).toUtf8());
        Execucao e = executa(argumentos);
        for (const QString& a : ambiente) qunsetenv(a.section('=', 0, 0).toLatin1().constData());
        return e;
    }
    // Log items and instructions the return's run wrote.
    qlonglong lancadosDe(const QString& retorno) {
        return itensDe(retorno) +
               numero("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_RETORNO = " +
                      retorno);
    }
    qlonglong itensDe(const QString& retorno) {
        return numero(
            "SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ITEM I JOIN KORVA_FIN.LOG_RETORNO L"
            " ON L.ID_LOG_RETORNO = I.ID_LOG_RETORNO WHERE L.SEQUENCIAL_RETORNO = " + retorno);
    }
    // The demo made anew: the next case finds the titles its return settles open again.
    void demoDeNovo() {
        removeGatilho();
        if (direta.isValid()) direta.close();
        HostBanco::SetUp();
    }
    qlonglong recebimentos() { return numero("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"); }
    qlonglong linhas(const QString& retorno) {
        return numero("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = " +
                      retorno);
    }

    // The demo's return: seven lines, three of them settlements.
    static constexpr int kLinhasDemo = 7;
    static constexpr int kLiquidacoesDemo = 3;

  private:
    QString tabela_;
};

TEST_P(HostFalhasServidor, ConflitoComOutraTransacaoERepetidoSemAparecer) {
    const struct {
        const char* estado;
        const char* tabela;  // where the conflict strikes: the import's or the run's writes
    } casos[] = {
        {"40001", "KORVA_FIN.ARQUIVO_RETORNO"},
        {"40P01", "KORVA_FIN.ARQUIVO_RETORNO"},
        {"40001", "KORVA_FIN.RECEBIMENTO_TITULO"},
        {"40P01", "KORVA_FIN.RECEBIMENTO_TITULO"},
    };
    int n = 0;
    for (const auto& c : casos) {
        const std::string caso = std::string(c.estado) + " em " + c.tabela;
        if (n > 0) demoDeNovo();
        QString arquivo;
        const QString retorno = registraCopia(QString("conflito%1").arg(++n), arquivo);
        const qlonglong antes = recebimentos();
        gatilho(c.tabela, QString("RAISE EXCEPTION 'conflito provocado' USING ERRCODE = '%1';")
                              .arg(c.estado));

        const Execucao i = importa(retorno, arquivo);
        EXPECT_EQ(i.saida, 0) << caso << ": " << i.err.toStdString();
        EXPECT_EQ(linhas(retorno), kLinhasDemo) << caso;
        const Execucao p = processa(retorno);
        EXPECT_EQ(p.saida, 0) << caso << ": " << p.err.toStdString();
        EXPECT_FALSE(p.err.contains("conflito provocado")) << caso << ": " << p.err.toStdString();
        EXPECT_FALSE(i.err.contains("conflito provocado")) << caso << ": " << i.err.toStdString();
        EXPECT_EQ(recebimentos() - antes, kLiquidacoesDemo) << caso;
        EXPECT_EQ(itensDe(retorno), kLinhasDemo) << caso;
        // The transaction met the conflict and ran again: the trigger saw more than one row.
        EXPECT_GT(vezes(), 1) << caso;
        EXPECT_TRUE(QFile::exists(QFileInfo(arquivo).dir().filePath("CB151201.BAK"))) << caso;
        removeGatilho();
    }
}

TEST_P(HostFalhasServidor, ConexaoQueCaiTerminaComUmaLinhaENadaGuardado) {
    const struct {
        const char* tabela;
        bool naImportacao;
        const char* mensagem;
    } casos[] = {
        {"KORVA_FIN.ARQUIVO_RETORNO", true,
         "cobranca: A conexão com o servidor caiu durante a importação; nenhuma linha foi "
         "gravada.\n"},
        {"KORVA_FIN.RECEBIMENTO_TITULO", false,
         "cobranca: A conexão com o servidor caiu durante o processamento; nada foi lançado.\n"},
    };
    int n = 0;
    for (const auto& c : casos) {
        if (n > 0) demoDeNovo();
        QString arquivo;
        const QString retorno = registraCopia(QString("queda%1").arg(++n), arquivo);
        const qlonglong antes = recebimentos();
        // The server ends the clerk's own session, as pg_terminate_backend from outside does.
        gatilho(c.tabela,
                "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5);");
        if (!c.naImportacao) {
            const Execucao i = importa(retorno, arquivo);
            ASSERT_EQ(i.saida, 0) << i.err.toStdString();
        }
        const Execucao e = c.naImportacao ? importa(retorno, arquivo) : processa(retorno);
        EXPECT_EQ(e.saida, 1) << c.tabela;
        EXPECT_EQ(e.err, QString::fromUtf8(c.mensagem)) << c.tabela;
        // Nothing half-staged or half-booked; the file keeps its name.
        EXPECT_EQ(linhas(retorno), c.naImportacao ? 0 : kLinhasDemo) << c.tabela;
        EXPECT_EQ(lancadosDe(retorno), 0) << c.tabela;
        EXPECT_EQ(recebimentos(), antes) << c.tabela;
        EXPECT_TRUE(QFile::exists(arquivo)) << c.tabela;

        // The same command again, the server well, completes.
        removeGatilho();
        if (c.naImportacao) {
            const Execucao i = importa(retorno, arquivo);
            EXPECT_EQ(i.saida, 0) << i.err.toStdString();
        }
        const Execucao p = processa(retorno);
        EXPECT_EQ(p.saida, 0) << c.tabela << ": " << p.err.toStdString();
        EXPECT_EQ(recebimentos() - antes, kLiquidacoesDemo) << c.tabela;
    }
}

TEST_P(HostFalhasServidor, RetornoPresoPorOutroERecusadoSemEspera) {
    QString arquivo;
    const QString retorno = registraCopia("preso", arquivo);
    ASSERT_EQ(importa(retorno, arquivo).saida, 0);
    // Another clerk's run holds the return.
    altera("BEGIN");
    altera("SELECT 1 FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = " + retorno + " FOR UPDATE");

    const Execucao e = processa(retorno, {"COBRANCA_BANCO_ESPERA_TRAVA=1"});
    EXPECT_EQ(e.saida, 1);
    EXPECT_EQ(e.err, "cobranca: O retorno " + retorno +
                         " está sendo processado ou importado por outro usuário; nada foi "
                         "lançado. Tente de novo quando ele terminar.\n");
    EXPECT_TRUE(QFile::exists(arquivo));

    altera("COMMIT");
    EXPECT_EQ(lancadosDe(retorno), 0);
    const Execucao p = processa(retorno);
    EXPECT_EQ(p.saida, 0) << p.err.toStdString();
    EXPECT_EQ(itensDe(retorno), kLinhasDemo);
}

TEST_P(HostFalhasServidor, TitulosPresosPorOutroProcessamento) {
    QString arquivo;
    const QString retorno = registraCopia("titulos", arquivo);
    ASSERT_EQ(importa(retorno, arquivo).saida, 0);
    auto aviso = [&](int segundos) {
        return QString("O retorno %1 espera outro processamento que prende os mesmos títulos "
                       "(até %2 s).\n")
            .arg(retorno)
            .arg(segundos);
    };

    // Held past the wait allowed: refused, nothing booked.
    altera("BEGIN");
    altera("SELECT 1 FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5 FOR UPDATE");
    const Execucao e = processa(retorno, {"COBRANCA_BANCO_ESPERA_TITULOS=1"});
    EXPECT_EQ(e.saida, 1);
    EXPECT_EQ(e.err, aviso(1) + "cobranca: Outro processamento ainda prende títulos do retorno " +
                         retorno +
                         " depois de 1 s; nada foi lançado. Tente de novo quando ele terminar.\n");
    EXPECT_EQ(lancadosDe(retorno), 0);

    // Let go while the run waits: it is told first, then done.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("COBRANCA_LIB", COBRANCA_LIB);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("COBRANCA_DB", servidor);
    p.setProcessEnvironment(env);
    p.start(COBRANCA_HOST, {"retorno", "processar", "--retorno", retorno});
    QByteArray dito;
    QDeadlineTimer prazo(60000);
    while (!dito.contains('\n') && !prazo.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        dito += p.readAllStandardError();
    }
    EXPECT_EQ(QString::fromUtf8(dito), aviso(120));
    altera("COMMIT");
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(itensDe(retorno), kLinhasDemo);
}

INSTANTIATE_TEST_SUITE_P(Backends, HostFalhasServidor, ::testing::ValuesIn(::teste::backends()),
                         ::teste::nomeBackend);

// The import run again after its commit went through (the clerk never heard): the same file finds
// its lines there and leaves them; another file still needs --sobrepor.
class HostImportarDeNovo : public teste::HostBanco {};

TEST_P(HostImportarDeNovo, MesmoArquivoJaImportadoEstaFeito) {
    const QDir dir(arquivos.path());
    const QString arquivo = dir.filePath("CB151201.RET");
    const Execucao novo = executa({"retorno", "novo", "--banco", "237", "--conta", "12345"});
    ASSERT_EQ(novo.saida, 0) << novo.err.toStdString();
    const QString retorno = novo.out.trimmed();
    const QStringList importar{"retorno", "importar", "--retorno", retorno, "--arquivo", arquivo};
    ASSERT_EQ(executa(importar).saida, 0);
    const qlonglong chaves = numero(
        "SELECT SUM(ID_ARQUIVO_RETORNO) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = " +
        retorno);

    const Execucao deNovo = executa(importar);
    EXPECT_EQ(deNovo.saida, 0) << deNovo.err.toStdString();
    EXPECT_EQ(deNovo.out, "Retorno " + retorno + ": as 7 linha(s) de " + arquivo +
                              " já estavam importadas.\n");
    // The very rows: nothing was replaced.
    EXPECT_EQ(numero("SELECT SUM(ID_ARQUIVO_RETORNO) FROM KORVA_FIN.ARQUIVO_RETORNO"
                     " WHERE SEQUENCIAL_RETORNO = " + retorno),
              chaves);

    const QString outro = dir.filePath("CB151202.RET");
    const Execucao diferente =
        executa({"retorno", "importar", "--retorno", retorno, "--arquivo", outro});
    EXPECT_EQ(diferente.saida, 1);
    EXPECT_TRUE(diferente.err.contains("use --sobrepor")) << diferente.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, HostImportarDeNovo, ::testing::ValuesIn(::teste::backends()),
                         ::teste::nomeBackend);

}  // namespace
