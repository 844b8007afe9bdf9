/*
 * Runs the processing of a bank return inside the test process and checks what it leaves behind. A
 * test fills the tables through the fixture helpers, beginning with cadastroBasico, calls
 * processa, and then compares the returned result, the message boxes and the rows written. The
 * scripted message object answers the questions and records the boxes; a question with no queued
 * answer lets the run go on, so only tests that refuse something queue replies, and they do so
 * before the run. The small query helpers read single rows back by title or return number.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "comum/banco_teste.h"
#include "frame/consulta.h"
#include "frame/dialeto.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "lancamento/fixtura_processamento.h"
#include "lancamento/processamento_retorno.h"

using namespace cobranca;
using namespace teste::processamento;
using Situacao = ResultadoProcessamento::Situacao;

namespace {

// Gives the first row, or an empty record when nothing matches. On an empty record value() yields
// an invalid QVariant, which reads as 0 through toInt() and as null, so a check for 0 or null does
// not by itself prove that the row exists.
QSqlRecord registro(const QString& sql, const QVariantMap& parametros = {}) {
    Consulta q(sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it) q.bind(it.key(), it.value());
    q.executa();
    QSqlRecord r;
    if (q.proxima()) r = q.registro();
    // The wanted row is already held in r, so reading on to the end changes nothing in it and
    // leaves no rows of the select pending.
    while (q.proxima()) {
    }
    return r;
}

int lancamentos() {
    return conta(
        "SELECT (SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO)"
        " + (SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO)"
        " + (SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_FATURA)"
        " + (SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO)"
        " + (SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ITEM) AS TOTAL");
}

// The LEFT JOIN keeps a receipt that has no bank movement, with null in the movement columns. Both
// tables have a DATA column, so the movement's is renamed: DATA is the receipt's date and
// DATA_MOVIMENTO the movement's.
QSqlRecord recebimentoDe(qlonglong titulo) {
    return registro(
        "SELECT R.*, M.DATA AS DATA_MOVIMENTO, M.VALOR AS VALOR_MOVIMENTO"
        " FROM KORVA_FIN.RECEBIMENTO_TITULO R LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M"
        " ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = R.SEQUENCIAL_MOVIMENTO_BANCARIO"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :T",
        {{"T", titulo}});
}

// Looks across all returns and takes the first row, so it suits titles that occur in one return
// only. The test with the same title in two returns joins LOG_RETORNO to choose the right item.
QSqlRecord itemDe(qlonglong titulo) {
    return registro("SELECT * FROM KORVA_FIN.LOG_RETORNO_ITEM WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                    {{"T", titulo}});
}

QSqlRecord logDe(qlonglong retorno) {
    return registro("SELECT * FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :R",
                    {{"R", retorno}});
}

// Boxes shown with this caption and text.
int caixas(const RoteiroMensagens& roteiro, const QString& titulo, const QString& texto) {
    int n = 0;
    // Each comparison adds 0 or 1. Caption and text must both match exactly, so a right text under
    // a wrong caption is not counted.
    for (const auto& c : roteiro.caixas()) n += c.texto == texto && c.titulo == titulo;
    return n;
}

// Asks the database for today's date instead of the local clock, because the two can differ in
// time zone or around midnight.
QDate hojeServidor() {
    return valor("SELECT " + dialeto().hoje() + " AS HOJE").toDate();
}

}  // namespace

// Fixture for runs in the test's own process. It holds the scripted messages and the progress
// reports, both of which pile up over several calls of processa within one test.
class Processamento : public teste::BancoTeste {
  protected:
    void SetUp() override {
        BancoTeste::SetUp();
        roteiro = std::make_unique<RoteiroMensagens>();
    }
    void TearDown() override {
        // Released by hand before the base class tears down. Left to the member's destructor, it
        // would outlive BancoTeste::TearDown().
        roteiro.reset();
        BancoTeste::TearDown();
    }

    ResultadoProcessamento processa(qlonglong retorno) {
        OpcoesProcessamento o;
        o.sequencialRetorno = retorno;
        // Reports are appended and never cleared, so last() belongs to the latest run but first()
        // to the first run of the test.
        o.progresso = [this](int feitas, int total) { progresso.append({feitas, total}); };
        return ProcessamentoRetorno(o).processa();
    }

    // Ten titles of 100.00 with one full settlement line each in return 1.
    void dezLinhas(int contaCorrente = kContaArquivo) {
        retorno(1, contaCorrente);
        for (int i = 1; i <= 10; ++i) {
            titulo(100 + i, 100.0);
            linha(1, i, 100 + i, {{"SEQUENCIAL_CONTA_CORRENTE", contaCorrente}});
        }
    }

    std::unique_ptr<RoteiroMensagens> roteiro;
    QList<QPair<int, int>> progresso;
};

// The plain good case: ten lines of 100.00 must give ten of everything, ten movements adding up to
// 1000.00, and a log row that counts ten imported and none rejected.
TEST_P(Processamento, DezLinhasLancadas) {
    cadastroBasico();
    dezLinhas();
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Concluido) << r.mensagem.toStdString();
    EXPECT_EQ(r.processadas, 10);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO"), 10);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), 10);
    // Comparing doubles for equality works here because whole amounts of this size are represented
    // exactly.
    EXPECT_EQ(valor("SELECT SUM(VALOR) FROM KORVA_FIN.MOVIMENTO_BANCARIO").toDouble(), 1000.0);
    EXPECT_EQ(
        conta(
            "SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE CODIGO_INSTRUCAO_COBRANCA = 6"),
        10);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ITEM WHERE LIQUIDADO = 1"), 10);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO = 'O' AND "
                    "PROCESSADO = 1"),
              10);
    const QSqlRecord log = logDe(1);
    EXPECT_EQ(log.value("IMPORTADOS").toInt(), 10);
    EXPECT_EQ(log.value("REJEITADOS").toInt(), 0);
    EXPECT_EQ(log.value("PROCESSADO").toInt(), 1);
    const QSqlRecord m = recebimentoDe(101);
    EXPECT_EQ(m.value("DATA").toDate(), kMovimento);
    EXPECT_EQ(m.value("DATA_MOVIMENTO").toDate(), kMovimento);  // settled on the movement date
    // The size is asserted first because the boxes are then read by index: 0 is the question
    // before the run, 1 the summary after it.
    ASSERT_EQ(roteiro->caixas().size(), 2);
    EXPECT_EQ(roteiro->caixas()[0].texto, kPerguntaProcessar);
    EXPECT_EQ(roteiro->caixas()[0].titulo, kTituloConfirmarProcessamento);
    EXPECT_EQ(roteiro->caixas()[1].texto, "Processamento concluído!\nForam processadas 10 linhas.");
    EXPECT_EQ(roteiro->caixas()[1].titulo, ".:: Confirma Processamento Retorno ::.");
    // The first report comes before any line is done, as 0 of 10, and the last one must reach the
    // total.
    EXPECT_EQ(progresso.first(), qMakePair(0, 10));
    EXPECT_EQ(progresso.last(), qMakePair(10, 10));
}

TEST_P(Processamento, TodasAsLinhasExcluidas) {
    cadastroBasico();
    retorno(1);
    for (int i = 1; i <= 2; ++i) {
        titulo(100 + i, 100.0);
        linha(1, i, 100 + i, {{"EXCLUIDO", 1}});
    }
    const ResultadoProcessamento r = processa(1);
    EXPECT_EQ(r.situacao, Situacao::SemItemAtivo);
    EXPECT_EQ(caixas(*roteiro, kTituloAdvertencia,
                     "Não existe item Ativo para ser processado.\n\n"
                     "Verifique se não foram todos Ignorados/Excluído!"),
              1);
    EXPECT_EQ(lancamentos(), 0);
    // The return stays unprocessed, so it is not closed by a run that found nothing to do.
    EXPECT_EQ(logDe(1).value("PROCESSADO").toInt(), 0);
}

TEST_P(Processamento, SemLinhasOuDesistencia) {
    cadastroBasico();
    retorno(1);
    // No question is involved yet: without lines the run ends with a warning. The same return is
    // then given one line and tried again.
    EXPECT_EQ(processa(1).situacao, Situacao::SemLinhas);
    EXPECT_EQ(caixas(*roteiro, kTituloAdvertencia,
                     "Não existe nenhum título importado para processar o retorno.\n\n"
                     "Importe algum \"arquivo retorno\" para poder processá-lo !"),
              1);
    titulo(101, 100.0);
    linha(1, 1, 101);
    // The first question asks whether to process at all, so a single queued No ends the run before
    // anything is booked.
    roteiro->responde(kRespostaNao);
    EXPECT_EQ(processa(1).situacao, Situacao::Desistiu);
    EXPECT_EQ(lancamentos(), 0);
}

// Follows one return through failure, a repeated failure and success. One bad line must hold back
// all ten, yet the marks and the error row that explain the failure must remain in the database.
TEST_P(Processamento, UmaLinhaComFalhaEntreDez) {
    cadastroBasico();
    dezLinhas();
    // Line 7 has no account: its bank movement cannot be written.
    executa(
        "UPDATE KORVA_FIN.ARQUIVO_RETORNO SET SEQUENCIAL_CONTA_CORRENTE = NULL,"
        " OBS_IMPORTACAO = '  Conta não encontrada!  ' WHERE LINHA = 7");
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Inconsistente);
    EXPECT_EQ(r.rejeitadas, 1);
    // Nine lines were in order, but the return is booked whole or not at all, so none counts as
    // processed.
    EXPECT_EQ(r.processadas, 0);
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_EQ(
        conta(
            "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO_BANCO LIKE '0900%'"),
        10);

    const QSqlRecord falhou = registro("SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE LINHA = 7");
    EXPECT_EQ(falhou.value("SITUACAO").toString(), "R");
    EXPECT_EQ(falhou.value("REJEITADO").toInt(), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NULL AND "
                    "REJEITADO = 0"),
              9);
    // The id of the failing line is also left in CLAUSULA_IN under key 1, so this table must agree
    // with the mark on the line.
    EXPECT_EQ(valor("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1").toLongLong(),
              falhou.value("ID_ARQUIVO_RETORNO").toLongLong());

    const QSqlRecord log = logDe(1);
    EXPECT_EQ(log.value("IMPORTADOS").toInt(), 0);
    EXPECT_EQ(log.value("REJEITADOS").toInt(), 1);
    EXPECT_EQ(log.value("PROCESSADO").toInt(), 0);
    const QSqlRecord erro = registro("SELECT * FROM KORVA_FIN.LOG_RETORNO_ERRO");
    EXPECT_EQ(erro.value("LINHA").toInt(), 7);
    EXPECT_EQ(erro.value("ID_LOG_RETORNO").toLongLong(), log.value("ID_LOG_RETORNO").toLongLong());
    EXPECT_TRUE(
        erro.value("MENSAGEM").toString().startsWith("Conta não encontrada! Chave Tit(107)"))
        << erro.value("MENSAGEM").toString().toStdString();
    // More text has to follow the title key. Only its presence is checked, as the test does not
    // fix its wording.
    EXPECT_GT(erro.value("MENSAGEM").toString().size(),
              QString("Conta não encontrada! Chave Tit(107)").size());
    EXPECT_EQ(roteiro->caixas().last().texto,
              "Existe 1 linha(s) com inconsistência no Retorno.\n"
              "Acerte essas inconsistências e tente processar novamente.");
    EXPECT_EQ(roteiro->caixas().last().titulo,
              ".:: Inconsistências no Processamento de Retorno ::.");

    // The error list holds the last run's errors: a second failing run does not repeat the
    // first one's rows.
    ASSERT_EQ(processa(1).situacao, Situacao::Inconsistente);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ERRO"), 1);

    // Corrected, the same return goes through and the marks of the failed run are gone.
    executa("UPDATE KORVA_FIN.ARQUIVO_RETORNO SET SEQUENCIAL_CONTA_CORRENTE = 10 WHERE LINHA = 7");
    // The correction needs no other reset: rerunning the same return clears its error rows and the
    // rejected mark by itself.
    ASSERT_EQ(processa(1).situacao, Situacao::Concluido);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ERRO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), 10);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO = 'O' AND "
                    "REJEITADO = 0"),
              10);
}

// Failures spread over more lines than the server is sent at a time: each failing line is
// reported once, with its own message, and the lines between them still count as they would.
TEST_P(Processamento, FalhasEmVariasLinhasDeUmRetornoLongo) {
    // Mixes failures close together (3 and 7), on neighbouring lines (64 and 65) and far along
    // (130), so that a failure has good lines before, between and after it.
    const QList<int> falham{3, 7, 64, 65, 130};
    {
        Transacao t;
        cadastroBasico();
        retorno(1);
        for (int i = 1; i <= 140; ++i) {
            titulo(1000 + i, 100.0);
            // A failing line gets a null account and a remark with its own number, so a message
            // attached to the wrong line would show. The other lines keep the helper's defaults.
            linha(1, i, 1000 + i,
                  falham.contains(i) ? QVariantMap{{"SEQUENCIAL_CONTA_CORRENTE", QVariant()},
                                                   {"OBS_IMPORTACAO", QString("Falha %1").arg(i)}}
                                     : QVariantMap{});
        }
        t.confirma();
    }
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Inconsistente);
    EXPECT_EQ(r.rejeitadas, falham.size());
    EXPECT_EQ(r.processadas, 0);
    EXPECT_TRUE(r.recebimentos.isEmpty());
    EXPECT_EQ(lancamentos(), 0);
    // Asserted because the loop below indexes this list. The rejections are expected in line
    // order, the same order as falham.
    ASSERT_EQ(r.rejeicoes.size(), falham.size());
    for (int k = 0; k < falham.size(); ++k) {
        EXPECT_EQ(r.rejeicoes[k].linha, falham[k]);
        // For k = 2 the failing line is 64 and its title 1064, so the message must start with
        // "Falha 64 Chave Tit(1064)".
        EXPECT_TRUE(r.rejeicoes[k].mensagem.startsWith(
            QString("Falha %1 Chave Tit(%2)").arg(falham[k]).arg(1000 + falham[k])))
            << r.rejeicoes[k].mensagem.toStdString();
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ERRO"), falham.size());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE REJEITADO = 1"),
              falham.size());
    EXPECT_EQ(progresso.last(), qMakePair(140, 140));

    // Corrected (the last line left aside), every other line is booked once.
    executa("UPDATE KORVA_FIN.ARQUIVO_RETORNO SET SEQUENCIAL_CONTA_CORRENTE = 10");
    // One line left aside makes the expected counts 140 - 1 = 139, different from the number of
    // lines in the return.
    executa("UPDATE KORVA_FIN.ARQUIVO_RETORNO SET EXCLUIDO = 1 WHERE LINHA = 140");
    const ResultadoProcessamento feito = processa(1);
    ASSERT_EQ(feito.situacao, Situacao::Concluido);
    EXPECT_EQ(feito.processadas, 139);
    EXPECT_EQ(feito.ignoradas, 1);
    EXPECT_EQ(feito.recebimentos.size(), 139);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), 139);
    // Taken with the plain count above, 139 distinct titles mean that no title was booked twice in
    // place of another.
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT SEQUENCIAL_TITULO_RECEBER) FROM "
                    "KORVA_FIN.RECEBIMENTO_TITULO"),
              139);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ITEM WHERE LIQUIDADO = 1"), 139);
    // The receipts' numbers follow one another; on SQLite, whose sequences are rows of the
    // run's transaction, the sequence goes on right after the last one.
    const qlonglong menor =
        valor("SELECT MIN(ID_RECEBIMENTO_TITULO) FROM KORVA_FIN.RECEBIMENTO_TITULO").toLongLong();
    const qlonglong maior =
        valor("SELECT MAX(ID_RECEBIMENTO_TITULO) FROM KORVA_FIN.RECEBIMENTO_TITULO").toLongLong();
    // With 139 receipts, a span of 139 leaves no room for gaps: ids 5 to 143, for example, give
    // 143 - 5 + 1 = 139.
    EXPECT_EQ(maior - menor + 1, 139);
    // Checked on SQLite only. Sequences of a database server are not rolled back and may run ahead
    // of the numbers in use, so nothing is asked of them here.
    if (dialeto().tipo() == Dialeto::Tipo::SQLite) {
        EXPECT_EQ(static_cast<qlonglong>(ProximoSequencial("KORVA_FIN.SQ_RECEB_TITULO")),
                  maior + 1);
    }
}

TEST_P(Processamento, TituloInexistenteFalhaALinha) {
    cadastroBasico();
    retorno(1);
    titulo(101, 100.0);
    linha(1, 1, 101);
    linha(1, 2, 0, {{"OBS_IMPORTACAO", "Chave Tít(0) não encontrado!"}});
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Inconsistente);
    ASSERT_EQ(r.rejeicoes.size(), 1);
    EXPECT_EQ(r.rejeicoes[0].linha, 2);
    EXPECT_TRUE(r.rejeicoes[0].mensagem.startsWith("Chave Tít(0) não encontrado! Chave Tit(0)"));
    EXPECT_EQ(lancamentos(), 0);
}

// Walks through the settings that hold back a settlement paid below or above the title's value. A
// held line is still finished with and logged with its reason; it just gets no receipt and no
// instruction.
TEST_P(Processamento, RetencaoPorDescontoOuAcrescimo) {
    struct Caso {
        const char* desconto;
        const char* acrescimo;
        double valorTitulo, pago, valorAcrescimo;
        int vencido;
        const char* motivo;  // null: booked
    };
    // With discount N, 95 paid on 100 is held and 100 on 100 is booked; the lower-case n must act
    // the same. With surcharge N, 105 on 100 is held unless the line is overdue, T holds it even
    // when overdue, and S books it.
    const Caso casos[] = {
        {"N", "S", 100, 95, 0, 0, "Titulo com desconto"},
        {"n", "S", 100, 95, 0, 0, "Titulo com desconto"},
        {"N", "S", 100, 100, 0, 0, nullptr},
        {"S", "N", 100, 105, 5, 0, "Titulo com acréscimo"},
        {"S", "N", 100, 105, 5, 1, nullptr},
        {"S", "T", 100, 105, 5, 1, "Titulo com acréscimo"},
        {"S", "S", 100, 105, 5, 0, nullptr},
    };
    cadastroBasico();
    int caso = 0;
    for (const auto& c : casos) {
        // The counter gives each case its own return and title (case 3 uses return 3 and title
        // 103), since all cases share one database.
        ++caso;
        SCOPED_TRACE(caso);
        // The settings change between runs of the same process, so this passes only if each run
        // sees the current values.
        executa(QString("UPDATE KORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = '%1',"
                        " TIPO_ACRESCIMO_COBRANCA = '%2'")
                    .arg(c.desconto, c.acrescimo));
        const qlonglong t = 100 + caso;
        retorno(caso);
        titulo(t, c.valorTitulo);
        // The discount is derived from the amounts: 100 - 95 = 5 in case 1, and 0 rather than -5
        // in case 4, where 105 was paid.
        linha(caso, 1, t,
              {{"VALOR_TITULO", c.valorTitulo},
               {"VALOR_PAGO", c.pago},
               {"VALOR_BRUTO", c.valorTitulo},
               {"VALOR_ACRESCIMO", c.valorAcrescimo},
               {"VALOR_DESCONTO", c.valorTitulo > c.pago ? c.valorTitulo - c.pago : 0.0},
               {"VENCIDO", c.vencido}});
        const ResultadoProcessamento r = processa(caso);
        ASSERT_EQ(r.situacao, Situacao::Concluido) << r.mensagem.toStdString();
        EXPECT_EQ(r.processadas, 1);
        // From here to the end of the loop body this name hides the fixture's titulo() helper, so
        // the title has to be created above it.
        const QVariantMap titulo{{"T", t}};
        const int recebimentos = conta(
            "SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = "
            ":T",
            titulo);
        const int instrucoes = conta(
            "SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :T",
            titulo);
        const QSqlRecord item = itemDe(t);
        // Held or booked, the line ends with the same mark. What tells the two apart is the log
        // item and the rows written.
        EXPECT_EQ(valor("SELECT SITUACAO FROM KORVA_FIN.ARQUIVO_RETORNO WHERE "
                        "SEQUENCIAL_TITULO_RECEBER = :T",
                        titulo)
                      .toString(),
                  "O");
        if (c.motivo) {
            EXPECT_EQ(recebimentos, 0);
            EXPECT_EQ(instrucoes, 0);
            EXPECT_EQ(item.value("MOTIVO").toString(), QString::fromUtf8(c.motivo));
            EXPECT_EQ(item.value("LIQUIDADO").toInt(), 0);
        } else {
            EXPECT_EQ(recebimentos, 1);
            EXPECT_EQ(instrucoes, 1);
            EXPECT_TRUE(item.value("MOTIVO").isNull());
            EXPECT_EQ(item.value("LIQUIDADO").toInt(), 1);
        }
    }
}

// With discount P the bank's discount is not granted. Of a title of 100.00, the 95.00 paid is
// booked as gross and as net, the 5.00 appears nowhere as a discount, and the log calls the
// settlement partial.
TEST_P(Processamento, DescontoPLiquidaParcialmente) {
    cadastroBasico({{"TIPO_DESCONTO_COBRANCA", "P"}});
    retorno(1);
    titulo(101, 100.0);
    linha(1, 1, 101, {{"VALOR_PAGO", 95.0}, {"VALOR_DESCONTO", 5.0}, {"VALOR_BRUTO", 100.0}});
    ASSERT_EQ(processa(1).situacao, Situacao::Concluido);
    const QSqlRecord rec = recebimentoDe(101);
    EXPECT_EQ(rec.value("VALOR_BRUTO").toDouble(), 95.0);
    EXPECT_EQ(rec.value("VALOR_LIQUIDO").toDouble(), 95.0);
    EXPECT_EQ(rec.value("DESCONTO1").toDouble(), 0.0);
    // With no discount amount there must be no discount account on the receipt either.
    EXPECT_TRUE(rec.value("CONTA_DESCONTO1").isNull());
    const QSqlRecord item = itemDe(101);
    EXPECT_EQ(item.value("LIQUIDADO").toInt(), 0);
    EXPECT_EQ(item.value("MOTIVO").toString(), "Liquidação Parcial");
    EXPECT_EQ(item.value("DESCONTO").toDouble(), 0.0);
}

TEST_P(Processamento, ArquivoGuardadoERenomeadoDepoisDoCommit) {
    cadastroBasico();
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("CB151201.RET");
    // The byte E7 followed by a line break is not valid UTF-8, and the lines end in CR LF. Any
    // pass through text on the way to the database would therefore alter the content and show in
    // the comparison.
    const QByteArray bytes("02RETORNO01COBRANCA\r\n1 linha\xe7\r\n9\r\n");
    {
        // The inner block ends the QFile's life, which flushes and closes it before the run reads
        // and renames the file.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    retorno(1, kContaArquivo, caminho);
    titulo(101, 100.0);
    linha(1, 1, 101);
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Concluido);
    EXPECT_FALSE(QFile::exists(caminho));
    EXPECT_TRUE(QFile::exists(pasta.filePath("CB151201.BAK")));
    EXPECT_EQ(r.arquivoBak, pasta.filePath("CB151201.BAK"));
    EXPECT_TRUE(r.falhaArquivo.isEmpty());
    const QSqlRecord ret = registro("SELECT ARQUIVO_RETORNO, NOME_ARQUIVO FROM KORVA_FIN.RETORNO");
    EXPECT_EQ(ret.value(0).toByteArray(), bytes);
    // The return keeps the path it was imported under, not the .BAK name the file has now.
    EXPECT_EQ(ret.value(1).toString(), caminho);
}

TEST_P(Processamento, RenomeacaoQueFalhaEhRelatada) {
    cadastroBasico();
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("CB151202.RET");
    // The .BAK name is occupied beforehand, so the rename has nowhere to go.
    for (const QString& nome : {caminho, pasta.filePath("CB151202.BAK")}) {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\r\n");
    }
    retorno(1, kContaArquivo, caminho);
    titulo(101, 100.0);
    linha(1, 1, 101);
    const ResultadoProcessamento r = processa(1);
    // A failed rename does not turn the run into a failure: the bookings stand, the return is
    // marked processed, and the problem is reported apart in falhaArquivo and in one warning.
    ASSERT_EQ(r.situacao, Situacao::Concluido);
    EXPECT_TRUE(r.arquivoBak.isEmpty());
    EXPECT_TRUE(r.falhaArquivo.contains("CB151202.BAK")) << r.falhaArquivo.toStdString();
    EXPECT_EQ(caixas(*roteiro, kTituloAdvertencia, r.falhaArquivo), 1);
    EXPECT_TRUE(QFile::exists(caminho));
    EXPECT_EQ(logDe(1).value("PROCESSADO").toInt(), 1);
}

TEST_P(Processamento, FalhaNaoRenomeiaNemGuardaOArquivo) {
    cadastroBasico();
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("CB151203.RET");
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\r\n");
    }
    retorno(1, kContaArquivo, caminho);
    // The only line points to no title, so the run is rejected. The file must then keep its name
    // and its content must not be stored, or a later attempt would not find it.
    linha(1, 1, 0);
    ASSERT_EQ(processa(1).situacao, Situacao::Inconsistente);
    EXPECT_TRUE(QFile::exists(caminho));
    EXPECT_TRUE(valor("SELECT ARQUIVO_RETORNO FROM KORVA_FIN.RETORNO").isNull());
}

// The file on disk must be the one imported (its digest is in the log row): one changed or
// gone since is refused before anything is booked, and stays where it is.
TEST_P(Processamento, ArquivoDiferenteDoImportadoNaoELancado) {
    cadastroBasico();
    QTemporaryDir pasta;
    const QByteArray importado("02RETORNO01COBRANCA\r\n1 linha\r\n9\r\n");
    // Three ways to differ: one byte changed with the length kept, data added at the end, and no
    // file at all. The first would slip past a check that compared sizes only.
    const struct {
        const char* nome;
        QByteArray emDisco;  // null: the file is gone
        const char* mensagem;
    } casos[] = {
        {"CB151211.RET", QByteArray("02RETORNO01COBRANCA\r\n1 linhb\r\n9\r\n"),
         "O arquivo %1 foi alterado depois da importação do retorno %2. Nenhum lançamento foi "
         "feito; importe o arquivo novamente."},
        {"CB151212.RET", importado + "1 outra\r\n",
         "O arquivo %1 foi alterado depois da importação do retorno %2. Nenhum lançamento foi "
         "feito; importe o arquivo novamente."},
        {"CB151213.RET", QByteArray(),
         "O arquivo %1 do retorno %2 não foi encontrado. Nenhum lançamento foi feito."},
    };
    // Digest of the imported bytes as lower-case hexadecimal text, the form toHex() gives. It
    // stays the same for all cases; what varies is the file on disk.
    const QString resumo = QString::fromLatin1(
        QCryptographicHash::hash(importado, QCryptographicHash::Sha256).toHex());
    int seq = 0;
    for (const auto& c : casos) {
        ++seq;
        const QString caminho = pasta.filePath(c.nome);
        // A null array means that no file is written. This differs from an empty array, which
        // would create a file of zero bytes.
        if (!c.emDisco.isNull()) {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.emDisco);
        }
        retorno(seq, kContaArquivo, caminho);
        // The digest is put in by an update after retorno(), because that call has to create the
        // log row first.
        executa(QString("UPDATE KORVA_FIN.LOG_RETORNO SET RESUMO_ARQUIVO = '%1'"
                        " WHERE SEQUENCIAL_RETORNO = %2")
                    .arg(resumo)
                    .arg(seq));
        titulo(100 + seq, 100.0);
        linha(seq, 1, 100 + seq);
        const ResultadoProcessamento r = processa(seq);
        const QString esperada = QString(c.mensagem).arg(caminho).arg(seq);
        EXPECT_EQ(r.situacao, Situacao::ArquivoAlterado) << c.nome;
        EXPECT_EQ(r.mensagem, esperada) << c.nome;
        EXPECT_EQ(caixas(*roteiro, kTituloAdvertencia, esperada), 1) << c.nome;
        EXPECT_EQ(lancamentos(), 0) << c.nome;
        EXPECT_EQ(logDe(seq).value("PROCESSADO").toInt(), 0) << c.nome;
        // Counts over the whole table, as lancamentos() does, so each round also confirms that the
        // earlier cases have left nothing.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE PROCESSADO = 1"
                        " OR SITUACAO IS NOT NULL"),
                  0)
            << c.nome;
        EXPECT_TRUE(valor("SELECT ARQUIVO_RETORNO FROM KORVA_FIN.RETORNO WHERE"
                          " SEQUENCIAL_RETORNO = :R",
                          {{"R", seq}})
                        .isNull())
            << c.nome;
        // Both sides must agree: a changed file is still in place after the refusal, and a missing
        // one has not been created.
        EXPECT_EQ(QFile::exists(caminho), !c.emDisco.isNull()) << c.nome;
        EXPECT_FALSE(QFile::exists(pasta.filePath(QFileInfo(caminho).completeBaseName() + ".BAK")))
            << c.nome;
    }

    // The file as imported goes through, and is what the return keeps.
    const QString intacto = pasta.filePath("CB151214.RET");
    {
        QFile f(intacto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(importado);
    }
    // Number 9 stays clear of returns 1 to 3, which the loop has used.
    retorno(9, kContaArquivo, intacto);
    executa("UPDATE KORVA_FIN.LOG_RETORNO SET RESUMO_ARQUIVO = '" + resumo +
            "' WHERE SEQUENCIAL_RETORNO = 9");
    titulo(109, 100.0);
    linha(9, 1, 109);
    ASSERT_EQ(processa(9).situacao, Situacao::Concluido);
    EXPECT_EQ(valor("SELECT ARQUIVO_RETORNO FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 9")
                  .toByteArray(),
              importado);
    EXPECT_TRUE(QFile::exists(pasta.filePath("CB151214.BAK")));
}

// A settlement of a title that an earlier return settled books nothing the second time.
TEST_P(Processamento, MesmaLiquidacaoEmDoisRetornosLancaUmaVez) {
    cadastroBasico();
    titulo(101, 100.0);
    titulo(102, 100.0);
    retorno(1);
    linha(1, 1, 101);
    retorno(2);
    linha(2, 1, 101);
    linha(2, 2, 102);
    // Return 1 has to finish first: it writes the settlement date on title 101, which return 2
    // then meets.
    ASSERT_EQ(processa(1).situacao, Situacao::Concluido);
    EXPECT_EQ(valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER"
                    " WHERE SEQUENCIAL_TITULO_RECEBER = 101")
                  .toDate(),
              kMovimento);

    const ResultadoProcessamento r = processa(2);
    ASSERT_EQ(r.situacao, Situacao::Concluido) << r.mensagem.toStdString();
    // Both lines count as processed although only title 102 gets a receipt. processadas counts
    // lines dealt with, recebimentos the bookings made.
    EXPECT_EQ(r.processadas, 2);
    ASSERT_EQ(r.recebimentos.size(), 1);
    EXPECT_EQ(r.recebimentos[0].titulo, 102);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"
                    " WHERE SEQUENCIAL_TITULO_RECEBER = 101"),
              1);
    EXPECT_EQ(valor("SELECT SUM(VALOR_BRUTO) FROM KORVA_FIN.RECEBIMENTO_TITULO"
                    " WHERE SEQUENCIAL_TITULO_RECEBER = 101")
                  .toDouble(),
              100.0);
    // One movement for title 101 from return 1 and one for title 102 from return 2.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO"), 2);
    const QSqlRecord item = registro(
        "SELECT I.MOTIVO, I.LIQUIDADO FROM KORVA_FIN.LOG_RETORNO_ITEM I"
        " JOIN KORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = I.ID_LOG_RETORNO"
        " WHERE L.SEQUENCIAL_RETORNO = 2 AND I.SEQUENCIAL_TITULO_RECEBER = 101");
    EXPECT_EQ(item.value("MOTIVO").toString(), kTituloJaLiquidado);
    EXPECT_EQ(item.value("LIQUIDADO").toInt(), 0);
}

// The title was settled before the return was run. The line is completed and its instruction
// recorded, but no money is booked: no receipt and no bank movement.
TEST_P(Processamento, TituloJaBaixadoNaoRecebe) {
    cadastroBasico();
    retorno(1);
    titulo(101, 100.0, {{"DATA_BAIXA", QDate(2024, 3, 1)}});
    linha(1, 1, 101);
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Concluido);
    // The question about settled titles comes second, after the one that confirms the run, hence
    // index 1.
    EXPECT_EQ(roteiro->caixas()[1].texto, kPerguntaLiquidados);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO"), 1);
    EXPECT_EQ(itemDe(101).value("LIQUIDADO").toInt(), 0);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KORVA_FIN.ARQUIVO_RETORNO").toString(), "O");
}

TEST_P(Processamento, RecusaTitulosJaLiquidados) {
    cadastroBasico();
    retorno(1);
    titulo(101, 100.0, {{"DATA_BAIXA", QDate(2024, 3, 1)}});
    titulo(102, 100.0);
    linha(1, 1, 101);
    linha(1, 2, 102);
    // Replies are used in the order queued: Yes to processing, then No to going on with settled
    // titles. The No drops the whole return, so the open title 102 is not booked either.
    roteiro->responde(kRespostaSim);
    roteiro->responde(kRespostaNao);
    EXPECT_EQ(processa(1).situacao, Situacao::Desistiu);
    EXPECT_EQ(lancamentos(), 0);
}

// Both lines lack a usable date, one through null and one through 1 January 1900, which must be
// treated as no date. Receipt and movement then fall back on the server's current date.
TEST_P(Processamento, DatasAusentesNaContaDeCredito) {
    cadastroBasico();
    executa("UPDATE KORVA_FIN.CONTA_CORRENTE SET RETORNO_DATA_BAIXA_TITULO = 'C'");
    retorno(1);
    titulo(101, 100.0);
    titulo(102, 100.0);
    linha(1, 1, 101, {{"DATA_CREDITO", QVariant()}, {"DATA_OPERACAO", QVariant()}});
    linha(1, 2, 102, {{"DATA_CREDITO", QDate(1900, 1, 1)}, {"DATA_OPERACAO", QVariant()}});
    ASSERT_EQ(processa(1).situacao, Situacao::Concluido);
    for (qlonglong t : {101, 102}) {
        const QSqlRecord rec = recebimentoDe(t);
        EXPECT_EQ(rec.value("DATA").toDate(), hojeServidor()) << t;
        EXPECT_EQ(rec.value("DATA_MOVIMENTO").toDate(), hojeServidor()) << t;
    }
    // The fallback is for the bookings only; the log item still shows that the line brought no
    // date.
    EXPECT_TRUE(itemDe(101).value("DATA_LIQUIDACAO").isNull());
}

// Title 101 belongs to a borderô negotiated with a factoring company and takes settlement type 7
// from the parameters. Title 102 belongs to none and takes the normal type.
TEST_P(Processamento, BorderoDeFactoringUsaTipoDosParametros) {
    cadastroBasico({{"TIPO_BAIXA_DESCONTO_DUPLICATA", 7}});
    insere("KORVA_FIN.FACTORING", {{"CODIGO_FACTORING", 3}, {"RAZAO_SOCIAL", "Fomento Sul S.A."}});
    insere("KORVA_FIN.BORDERO",
           {{"SEQUENCIAL_BORDERO", 70}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FACTORING", 3}});
    executa(
        "UPDATE KORVA_FIN.INSTRUCAO_BANCO SET RETORNA_TIT_CARTEIRA_COBRANCA = 1 WHERE "
        "CODIGO_INSTRUCAO = 6");
    retorno(1);
    titulo(101, 100.0, {{"SEQUENCIAL_BORDERO", 70}});
    titulo(102, 100.0, {{"RETORNADO_CARTEIRA_COBRANCA", 1}});  // in no borderô
    linha(1, 1, 101);
    linha(1, 2, 102);
    ASSERT_EQ(processa(1).situacao, Situacao::Concluido);
    EXPECT_EQ(recebimentoDe(101).value("CODIGO_TIPO_BAIXA").toInt(), 7);
    EXPECT_EQ(recebimentoDe(102).value("CODIGO_TIPO_BAIXA").toInt(), kTipoBaixaNormal);
    const QSqlRecord a =
        registro("SELECT * FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 101");
    EXPECT_EQ(a.value("RETORNADO_CARTEIRA_COBRANCA").toInt(), 1);
    // The user is recorded only when the flag changes. Title 101 goes from unset to 1 and gets a
    // user; title 102 was at 1 from the start, so its user stays null.
    EXPECT_FALSE(a.value("USUARIO_RETORNO_CARTEIRA").isNull());
    const QSqlRecord b =
        registro("SELECT * FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 102");
    EXPECT_EQ(b.value("RETORNADO_CARTEIRA_COBRANCA").toInt(), 1);
    EXPECT_TRUE(b.value("USUARIO_RETORNO_CARTEIRA").isNull());
}

// The same borderô without the parameter: there is no type to book with, so the line is rejected
// instead of falling back on the normal type.
TEST_P(Processamento, BorderoSemTipoRejeitaALinha) {
    cadastroBasico();
    insere("KORVA_FIN.FACTORING", {{"CODIGO_FACTORING", 3}, {"RAZAO_SOCIAL", "Fomento Sul S.A."}});
    insere("KORVA_FIN.BORDERO",
           {{"SEQUENCIAL_BORDERO", 70}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FACTORING", 3}});
    retorno(1);
    titulo(101, 100.0, {{"SEQUENCIAL_BORDERO", 70}});
    linha(1, 1, 101);
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Inconsistente);
    // The message is compared whole. It starts with a blank because the line has no import remark
    // to stand before the title key.
    EXPECT_EQ(
        r.rejeicoes[0].mensagem,
        " Chave Tit(101): Da empresa 1 está vinculado a um Borderô  negociado com a Factoring 3 - "
        "Fomento Sul S.A. , e não foi encontrado Tipo de Baixa configurada nos Parametros "
        "Financeiro, aba \"Negociação Desconto Títulos\"! Por favor, verifique!");
}

TEST_P(Processamento, ComplementoInvalidoInterrompe) {
    cadastroBasico();
    retorno(1);
    titulo(101, 100.0);
    titulo(102, 100.0);
    linha(1, 1, 101);
    linha(1, 2, 102, {{"CODIGO_OCORRENCIA", kInstrucaoVencimento}, {"EXECUTA_MOV_BANCARIO", 0}});
    const ResultadoProcessamento r = processa(1);
    EXPECT_EQ(r.situacao, Situacao::Interrompido);
    EXPECT_EQ(caixas(*roteiro, kTituloErro,
                     "Erro na Formatação do Tipo do Complemento da Instrução de "
                     "Código 14! Por favor, verifique o Cadastro! "),
              1);
    EXPECT_EQ(lancamentos(), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NOT NULL"),
              0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ERRO"), 0);
}

TEST_P(Processamento, SegundaExecucaoNaoLancaDeNovo) {
    cadastroBasico();
    dezLinhas();
    ASSERT_EQ(processa(1).situacao, Situacao::Concluido);
    // Taken between the runs, so the final comparison shows whether the second one added a row to
    // any of the five tables.
    const int antes = lancamentos();
    const ResultadoProcessamento r = processa(1);
    EXPECT_EQ(r.situacao, Situacao::JaProcessado);
    EXPECT_EQ(caixas(*roteiro, kTituloAdvertencia,
                     "O retorno 1 já foi processado. Nenhum lançamento foi feito."),
              1);
    EXPECT_EQ(lancamentos(), antes);
}

// Two of ten lines are excluded: 8 are booked and 2 counted as ignored. An ignored line still gets
// a log item giving the reason, so the log accounts for it.
TEST_P(Processamento, LinhasIgnoradas) {
    cadastroBasico();
    dezLinhas();
    executa("UPDATE KORVA_FIN.ARQUIVO_RETORNO SET EXCLUIDO = 1 WHERE LINHA IN (2, 3)");
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Concluido);
    EXPECT_EQ(r.processadas, 8);
    EXPECT_EQ(r.ignoradas, 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), 8);
    EXPECT_EQ(itemDe(102).value("MOTIVO").toString(), "Linha Ignorada");
    EXPECT_EQ(logDe(1).value("EXCLUIDO").toInt(), 2);
    EXPECT_EQ(logDe(1).value("IMPORTADOS").toInt(), 8);
}

TEST_P(Processamento, WebServicePagoAcimaDoAbertoLancaAcrescimo) {
    cadastroBasico();
    retorno(1, kContaWeb);
    titulo(101, 100.0, {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb}});
    // Web-service lines carry the paid amount; the run works out the rest from the ledger.
    linha(1, 1, 101,
          {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb},
           {"VALOR_PAGO", 110.0},
           {"VALOR_BRUTO", 0.0},
           {"VALOR_TITULO", 0.0},
           {"CONTA_ACRESCIMO1", QVariant()},
           {"CONTA_DESCONTO1", QVariant()},
           {"EXCLUIDO", 1}});
    // Expected split: 100.00 is open and 110.00 was paid, so gross is 100.00, the surcharge 110 -
    // 100 = 10.00 and the net 110.00. The line brings neither title value nor accounts, so these
    // have to come from the stored data.
    const ResultadoProcessamento r = processa(1);
    ASSERT_EQ(r.situacao, Situacao::Concluido) << r.mensagem.toStdString();
    EXPECT_TRUE(r.webService);
    EXPECT_EQ(r.processadas, 1);  // no exclusion in this variant
    const QSqlRecord rec = recebimentoDe(101);
    EXPECT_EQ(rec.value("VALOR_BRUTO").toDouble(), 100.0);
    EXPECT_EQ(rec.value("ACRESCIMO1").toDouble(), 10.0);
    EXPECT_EQ(rec.value("CONTA_ACRESCIMO1").toInt(), 501);
    EXPECT_EQ(rec.value("VALOR_LIQUIDO").toDouble(), 110.0);
    EXPECT_EQ(rec.value("VALOR_MOVIMENTO").toDouble(), 110.0);
    EXPECT_EQ(itemDe(101).value("VALOR_TITULO").toDouble(), 100.0);
    EXPECT_EQ(valor("SELECT SITUACAO_PLUGBOLETO FROM KORVA_FIN.RETORNO").toString(), "Processado");
    // Web-service returns are closed against a second run in the same way as file returns.
    EXPECT_EQ(processa(1).situacao, Situacao::JaProcessado);
}

// Three lines in a row, built so that a value carried over from one to the next would show: the
// first has a surcharge and dates, the second pays nothing, and the third pays exactly what is
// open and has no dates.
TEST_P(Processamento, WebServiceNaoHerdaValoresDaLinhaAnterior) {
    cadastroBasico();
    executa(
        "UPDATE KORVA_FIN.CONTA_CORRENTE SET RETORNO_DATA_BAIXA_TITULO = 'C' WHERE "
        "SEQUENCIAL_CONTA_CORRENTE = 20");
    retorno(1, kContaWeb);
    titulo(101, 100.0, {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb}});
    titulo(102, 200.0,
           {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb}, {"RETORNADO_CARTEIRA_COBRANCA", 1}});
    titulo(103, 50.0, {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb}});
    linha(1, 1, 101, {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb}, {"VALOR_PAGO", 110.0}});
    // Paid nothing, no dates: records the instruction only.
    linha(1, 2, 102,
          {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb},
           {"VALOR_PAGO", 0.0},
           {"EXECUTA_MOV_BANCARIO", 0},
           {"CODIGO_OCORRENCIA", kInstrucaoEntrada},
           {"DATA_CREDITO", QVariant()},
           {"DATA_OPERACAO", QVariant()}});
    linha(1, 3, 103,
          {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb},
           {"VALOR_PAGO", 50.0},
           {"DATA_CREDITO", QVariant()},
           {"DATA_OPERACAO", QVariant()}});
    ASSERT_EQ(processa(1).situacao, Situacao::Concluido);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), 2);
    EXPECT_EQ(recebimentoDe(101).value("DATA").toDate(), kMovimento);
    const QSqlRecord c = recebimentoDe(103);
    EXPECT_EQ(c.value("DATA").toDate(), hojeServidor());
    EXPECT_EQ(c.value("ACRESCIMO1").toDouble(), 0.0);
    EXPECT_TRUE(c.value("CONTA_ACRESCIMO1").isNull());
    EXPECT_EQ(c.value("VALOR_BRUTO").toDouble(), 50.0);
    // The title had the flag set before the run, and the line that records only an instruction
    // must not clear it.
    EXPECT_EQ(valor("SELECT RETORNADO_CARTEIRA_COBRANCA FROM KORVA_FIN.TITULO_RECEBER"
                    " WHERE SEQUENCIAL_TITULO_RECEBER = 102")
                  .toInt(),
              1);
}

TEST_P(Processamento, WebServiceInstrucaoJaGravadaSoGanhaData) {
    cadastroBasico();
    retorno(1, kContaWeb);
    titulo(101, 100.0, {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb}});
    // An instruction with the same title and code as the coming line, dated 2020. The run must
    // bring this row's date up to date instead of adding a second one, so the count stays at 1.
    insere("KORVA_FIN.INSTRUCAO_TITULO", {{"SEQUENCIAL_INSTRUCAO_RECEBER", 900},
                                          {"SEQUENCIAL_TITULO_RECEBER", 101},
                                          {"CODIGO_INSTRUCAO_COBRANCA", kInstrucaoEntrada},
                                          {"DATA", QDateTime(QDate(2020, 1, 1), QTime(8, 0))}});
    linha(1, 1, 101,
          {{"SEQUENCIAL_CONTA_CORRENTE", kContaWeb},
           {"EXECUTA_MOV_BANCARIO", 0},
           {"CODIGO_OCORRENCIA", kInstrucaoEntrada}});
    ASSERT_EQ(processa(1).situacao, Situacao::Concluido);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO"), 1);
    EXPECT_GT(valor("SELECT DATA FROM KORVA_FIN.INSTRUCAO_TITULO").toDateTime().date().year(),
              2020);
}

INSTANCIA_BACKENDS(Processamento);
