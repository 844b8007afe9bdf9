// cobranca retorno enviar / consultar as a user runs them: the built program over the built
// library, talking to the stand-in that runs in this test's process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "comum/programa.h"
#include "servidor_simulado.h"

namespace {

using teste::Execucao;

class HostServico : public ::testing::Test {
  protected:
    // The service has to be up before the first roda, because roda puts its address into the
    // child's environment. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        ASSERT_TRUE(servico.inicia());
        // The demo run fills the folder and leaves the bank's return file there, which the uploads
        // below send.
        const Execucao demo = roda({"demo", pasta.path()});
        ASSERT_EQ(demo.saida, 0) << demo.err.toStdString();
        arquivo = pasta.filePath("CB151201.RET");
        ASSERT_TRUE(QFile::exists(arquivo));
    }

    // The program runs while this process keeps serving the stand-in.
    Execucao roda(const QStringList& argumentos) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("COBRANCA_LIB", COBRANCA_LIB);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("COBRANCA_DB", pasta.path());
        // The fixture does not create this file; the service settings come from the variables set
        // below.
        env.insert("COBRANCA_CONFIG", pasta.filePath("sem-configuracao.ini"));
        env.insert("COBRANCA_PLUGBOLETO_ENDERECO", servico.endereco());
        env.insert("COBRANCA_PLUGBOLETO_CNPJ_SH", QString::fromLatin1(servico.cnpjSh));
        env.insert("COBRANCA_PLUGBOLETO_TOKEN_SH", QString::fromLatin1(servico.tokenSh));
        env.insert("COBRANCA_PLUGBOLETO_CNPJ_CEDENTE", QString::fromLatin1(servico.cnpjCedente));
        env.insert("COBRANCA_PLUGBOLETO_PRAZO", "10");
        p.setProcessEnvironment(env);
        p.start(COBRANCA_HOST, argumentos);
        QElapsedTimer relogio;
        relogio.start();
        while (p.state() != QProcess::NotRunning && relogio.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p.waitForFinished(20);
        }
        EXPECT_EQ(p.state(), QProcess::NotRunning) << "o programa não terminou";
        // A crash becomes -1, which cannot be mistaken for the exit codes 0 to 3 that the tests
        // expect.
        Execucao e{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                   QString::fromUtf8(p.readAllStandardOutput()),
                   QString::fromUtf8(p.readAllStandardError())};
        // The credential never reaches the user's screen.
        EXPECT_FALSE(e.out.contains(QString::fromLatin1(servico.tokenSh)));
        // Because the check sits in roda, it covers both streams of each run, failures and help
        // included.
        EXPECT_FALSE(e.err.contains(QString::fromLatin1(servico.tokenSh)));
        return e;
    }

    // A return of the demo's web-service account (bank 237, account 770700).
    QString novoRetorno(const QString& conta = "770700") {
        const Execucao e = roda({"retorno", "novo", "--banco", "237", "--conta", conta});
        // EXPECT and not ASSERT, since gtest's ASSERT can only return from a void function. The
        // trimmed output is the return number that callers pass on as --retorno.
        EXPECT_EQ(e.saida, 0) << e.err.toStdString();
        return e.out.trimmed();
    }

    QTemporaryDir pasta;
    teste::ServidorSimulado servico;
    QString arquivo;
};

}  // namespace

// Creates, uploads, queries, lists and queries again, each step in a new process.
TEST_F(HostServico, EnviaEConsultaDePontaAPonta) {
    const QString retorno = novoRetorno();
    ASSERT_FALSE(retorno.isEmpty());
    const Execucao envia = roda({"retorno", "enviar", "--retorno", retorno, "--arquivo", arquivo});
    ASSERT_EQ(envia.saida, 0) << envia.err.toStdString();
    EXPECT_TRUE(envia.out.contains("protocolo PROTO-0001")) << envia.out.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte, so a change of encoding or line ends during the upload would fail here.
    EXPECT_EQ(servico.arquivoRecebido, f.readAll());

    ASSERT_TRUE(servico.roteiro("conciliado"));
    const Execucao consulta =
        roda({"retorno", "consultar", "--retorno", retorno, "--formato", "json"});
    ASSERT_EQ(consulta.saida, 0) << consulta.err.toStdString();
    const QJsonObject r = QJsonDocument::fromJson(consulta.out.toUtf8()).object();
    EXPECT_EQ(r.value("linhas").toInt(), 4);
    EXPECT_EQ(r.value("ignorados").toArray().size(), 0);
    // Request 0 was the upload, request 1 is the first of the query. The protocol was not on the
    // command line, so enviar must have stored it with the return.
    EXPECT_EQ(servico.pedidos.at(1).alvo, "/api/v1/retornos/PROTO-0001");

    const Execucao linhas = roda({"retorno", "linhas", "--retorno", retorno, "--formato", "json"});
    ASSERT_EQ(linhas.saida, 0) << linhas.err.toStdString();
    const QJsonArray lista = QJsonDocument::fromJson(linhas.out.toUtf8()).array();
    ASSERT_EQ(lista.size(), 4);
    // Compared as text because the leading zeros count: as a number it would be just 123.
    EXPECT_EQ(lista.at(0).toObject().value("NOSSO_NUMERO").toString(), "00000000123");
    EXPECT_EQ(lista.at(3).toObject().value("DESCRICAO_OCORRENCIA").toString(),
              "Entrada Confirmada");

    // Again: the same four lines.
    const Execucao outra = roda({"retorno", "consultar", "--retorno", retorno});
    ASSERT_EQ(outra.saida, 0) << outra.err.toStdString();
    EXPECT_TRUE(outra.out.contains("4 linha(s)")) << outra.out.toStdString();
}

// Covers the nonzero exit codes: 1 for an error, 2 for wrong usage, 3 for a query that finished
// but left titles out.
TEST_F(HostServico, FalhasESaidas) {
    const QString retorno = novoRetorno();
    // One upload serves the whole table; the cases change only the service's answer and query the
    // same return.
    ASSERT_EQ(roda({"retorno", "enviar", "--retorno", retorno, "--arquivo", arquivo}).saida, 0);
    struct Caso {
        const char* roteiro;
        int saida;
        const char* erro;
    } casos[] = {
        {"ignorado", 3, "1 título(s) não puderam ser consultados"},
        {"erro", 1, "(HTTP 503)"},
        {"vazio", 1, "Ocorreu um Erro ao Tentar Consultar o Arquivo Protocolo ainda em processamento"},
        {"malformado", 1, "documento inválido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.roteiro);
        ASSERT_TRUE(servico.roteiro(c.roteiro));
        const Execucao e = roda({"retorno", "consultar", "--retorno", retorno});
        EXPECT_EQ(e.saida, c.saida) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains(QString::fromUtf8(c.erro))) << e.err.toStdString();
    }
    // An account that exchanges files, not through the service.
    const QString outro = novoRetorno("12345");
    // Uses the return of account 12345, not the default 770700; the refusal must name the exchange
    // types that are accepted.
    const Execucao recusa = roda({"retorno", "enviar", "--retorno", outro, "--arquivo", arquivo});
    EXPECT_EQ(recusa.saida, 1);
    EXPECT_TRUE(recusa.err.contains("PM ou PA")) << recusa.err.toStdString();
    // Without the return: a usage error.
    EXPECT_EQ(roda({"retorno", "consultar"}).saida, 2);
}

// With --help the missing --retorno is no usage error: exit 0 and text on standard output, where
// the bare command exits with 2.
TEST_F(HostServico, Ajuda) {
    for (const char* comando : {"enviar", "consultar"}) {
        const Execucao e = roda({"retorno", comando, "--help"});
        EXPECT_EQ(e.saida, 0);
        EXPECT_TRUE(e.out.contains("--retorno N")) << e.out.toStdString();
        EXPECT_TRUE(e.out.contains("plugboleto/endereco")) << e.out.toStdString();
    }
}
