// A run in another process: killed half-way it leaves no trace; raced, only one books.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "comum/banco_teste.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "lancamento/fixtura_processamento.h"
#include "lancamento/processamento_retorno.h"

using namespace cobranca;
using namespace teste::processamento;
using Situacao = ResultadoProcessamento::Situacao;

namespace {

// Adds the row counts of four tables into one number. Counts cannot be negative, so 0 proves that
// every one of them is empty.
int lancamentos() {
    return conta(
        "SELECT (SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO)"
        " + (SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO)"
        " + (SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO)"
        " + (SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ITEM) AS TOTAL");
}

bool esperaArquivo(const QString& caminho, QProcess& processo) {
    QDeadlineTimer prazo(120000);
    while (!QFile::exists(caminho)) {
        if (prazo.hasExpired() || processo.state() == QProcess::NotRunning) return false;
        QThread::msleep(20);
    }
    return true;
}

}  // namespace

// Commits one return of 400 lines, then lets a child process work on it while the test acts. The
// marker file the child writes tells the test that the run is under way.
class ProcessoSeparado : public teste::BancoTeste {
  protected:
    void SetUp() override {
        BancoTeste::SetUp();
        cadastroBasico();
        // The set-up must be committed before the child starts: it reads through a connection of
        // its own and sees committed rows only.
        Transacao t;
        retorno(1);
        for (int i = 1; i <= kLinhas; ++i) {
            titulo(1000 + i, 100.0);
            linha(1, i, 1000 + i);
        }
        t.confirma();
    }

    // Standard error goes straight to the test's output, while standard output stays readable for
    // the failure messages. A failed ASSERT here only leaves this helper; the caller goes on and
    // esperaArquivo then returns false, since a process that did not start is NotRunning.
    void inicia(QProcess& p, int linhaPausa, int segundos) {
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(PROCESSA_RETORNO_TESTE, {servidor, "1", marcador(), QString::number(linhaPausa),
                                         QString::number(segundos)});
        ASSERT_TRUE(p.waitForStarted());
    }

    QString marcador() const { return pasta.filePath("meio"); }

    static constexpr int kLinhas = 400;
    // A fixture object is built per test, so a marker left by one test cannot be taken for that of
    // the next.
    QTemporaryDir pasta;
};

TEST_P(ProcessoSeparado, MortoNoMeioNaoDeixaLancamento) {
    QProcess p;
    inicia(p, kLinhas / 2, -1);
    ASSERT_TRUE(esperaArquivo(marcador(), p)) << p.readAllStandardOutput().toStdString();
    // SIGKILL cannot be caught, so the child gets no chance to roll back or tidy up. Whatever
    // undoes its work has to be the database itself.
    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGKILL), 0);
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);

    // Opened again, the database shows nothing of that run.
    TGlobal_Library::instancia()->conecta(servidor, "", "", "1");
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NOT NULL"),
              0);
    EXPECT_EQ(conta("SELECT PROCESSADO FROM KORVA_FIN.LOG_RETORNO"), 0);

    // And the return can still be processed, in full.
    RoteiroMensagens roteiro;
    OpcoesProcessamento o;
    o.sequencialRetorno = 1;
    const ResultadoProcessamento r = ProcessamentoRetorno(o).processa();
    ASSERT_EQ(r.situacao, Situacao::Concluido) << r.mensagem.toStdString();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), kLinhas);
}

TEST_P(ProcessoSeparado, SegundaExecucaoDuranteAPrimeiraNaoLanca) {
    QProcess p;
    inicia(p, kLinhas / 4, 2);
    ASSERT_TRUE(esperaArquivo(marcador(), p)) << p.readAllStandardOutput().toStdString();

    // The other run holds the return: this one waits for it, then finds it processed.
    RoteiroMensagens roteiro;
    OpcoesProcessamento o;
    o.sequencialRetorno = 1;
    const ResultadoProcessamento r = ProcessamentoRetorno(o).processa();
    EXPECT_EQ(r.situacao, Situacao::JaProcessado) << r.mensagem.toStdString();

    // The child must have ended before the rows are counted. Had both runs booked, the counts
    // below would show 800 instead of 400.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), kLinhas);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO"), kLinhas);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ITEM"), kLinhas);
}

// Two returns settling the same title, processed at once by two processes: the second run
// waits for the first and finds the title settled, so it books that settlement no more.
TEST_P(ProcessoSeparado, MesmaLiquidacaoEmOutroRetornoAoMesmoTempo) {
    {
        Transacao t;
        retorno(2);
        titulo(2001, 100.0);
        linha(2, 1, 1001);  // line 1 of return 1 settles it too
        linha(2, 2, 2001);
        t.confirma();
    }
    QProcess p;
    inicia(p, kLinhas / 4, 2);
    ASSERT_TRUE(esperaArquivo(marcador(), p)) << p.readAllStandardOutput().toStdString();

    RoteiroMensagens roteiro;
    OpcoesProcessamento o;
    o.sequencialRetorno = 2;
    const ResultadoProcessamento r = ProcessamentoRetorno(o).processa();
    // Waiting comes before the checks on r, so that a failing ASSERT does not leave the test with
    // the child still running.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();

    ASSERT_EQ(r.situacao, Situacao::Concluido) << r.mensagem.toStdString();
    ASSERT_EQ(r.recebimentos.size(), 1);
    EXPECT_EQ(r.recebimentos[0].titulo, 2001);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"
                    " WHERE SEQUENCIAL_TITULO_RECEBER = 1001"),
              1);
    // Return 1 books its 400 lines and return 2 adds only title 2001, giving 401. A second booking
    // of title 1001 would make it 402.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), kLinhas + 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO"), kLinhas + 1);
    EXPECT_EQ(valor("SELECT I.MOTIVO FROM KORVA_FIN.LOG_RETORNO_ITEM I"
                    " JOIN KORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = I.ID_LOG_RETORNO"
                    " WHERE L.SEQUENCIAL_RETORNO = 2 AND I.SEQUENCIAL_TITULO_RECEBER = 1001")
                  .toString(),
              kTituloJaLiquidado);
}

INSTANCIA_BACKENDS(ProcessoSeparado);
