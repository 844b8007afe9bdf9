// cobranca acompanhamento over the demo: the remittance of schema/demo/titulos.csv, the bank's
// answer CB151202.RET, and what each title's answers make of it.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>

#include "host/host_teste.h"

namespace {

using teste::Execucao;

// Runs the cobranca program end to end for each test: write a remittance, import the bank's
// return, then read the follow-up report back as JSON. The helpers share state through ultima, the
// result of the latest remittance command, and retorno, the number of the latest return
// registered, so a test reads them right after the call that sets them. Order matters, because a
// return is only taken as the answer to a remittance that already exists when it is imported. Most
// checks go through the report, and the rest query the tables directly. The tests expect the
// demo's ten titles, sent on 06/06/2025.
class HostAcompanhamento : public teste::HostBanco {
  protected:
    // The demo titles written as a Bradesco remittance into the files folder.
    QString remessa(const QString& nome = "CB151201.REM", const QString& seletor = "1") {
        // The name is resolved inside the fixture's folder, so a test that sends twice needs two
        // names to keep both files.
        const QString saida = QDir(arquivos.path()).filePath(nome);
        const Execucao e = executa({"remessa", "--layout", "bradesco", "--seletor", seletor,
                                    "--titulos", COBRANCA_DEMO_TITULOS, "--saida", saida});
        // The exit code is kept rather than asserted, because one test expects the command to
        // fail; the others check ultima.saida themselves.
        ultima = e;
        return saida;
    }
    void importa(const QString& arquivo, const QString& conta = "12345") {
        // Importing takes two commands: the first registers a return for bank and account and
        // prints its number, the second loads the file into that number.
        const Execucao novo = executa({"retorno", "novo", "--banco", "237", "--conta", conta});
        ASSERT_EQ(novo.saida, 0) << novo.err.toStdString();
        // Trimmed because the number is used again both as a command argument and as text inside
        // SQL.
        retorno = novo.out.trimmed();
        const Execucao e = executa({"retorno", "importar", "--retorno", retorno, "--arquivo",
                                    QDir(arquivos.path()).filePath(arquivo)});
        ASSERT_EQ(e.saida, 0) << e.err.toStdString();
    }
    QJsonObject relatorio(QStringList opcoes = {}) {
        // The caller's options go after the fixed ones.
        const Execucao e = executa(QStringList{"acompanhamento", "--formato", "json"} + opcoes);
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning
        // void. If the command fails, the parse may give an empty object, and the caller then sees
        // no titles and zero counts.
        EXPECT_EQ(e.saida, 0) << e.err.toStdString();
        return QJsonDocument::fromJson(e.out.toUtf8()).object();
    }
    // Document number (or, for an answer with no remittance, title key) -> situations, in
    // report order.
    static QMap<QString, QStringList> situacoes(const QJsonObject& r) {
        // The value is a list because one document can appear more than once: a title refused and
        // sent again gives two entries under the same number.
        QMap<QString, QStringList> m;
        for (const QJsonValue& v : r.value("titulos").toArray()) {
            const QJsonObject t = v.toObject();
            // An empty "remessa" marks an answer that matches no sending. Such a row is keyed
            // "chave 3", for example, which cannot be mistaken for a document number such as
            // "1003-01".
            const QString chave = t.value("remessa").toString().isEmpty()
                                      ? "chave " + QString::number(t.value("chaveTitulo").toInt())
                                      : t.value("numeroTitulo").toString();
            m[chave] << t.value("situacao").toString();
        }
        return m;
    }
    static QJsonObject titulo(const QJsonObject& r, const QString& documento) {
        for (const QJsonValue& v : r.value("titulos").toArray())
            if (v.toObject().value("numeroTitulo").toString() == documento) return v.toObject();
        // Records a failure without stopping the test; the empty object returned makes the field
        // checks that follow fail too, instead of crashing.
        ADD_FAILURE() << documento.toStdString() << " não está no relatório";
        return {};
    }
    Execucao ultima;
    QString retorno;  // the last one registered
};

// What CB151202.RET says of each title of the remittance (the file's own story).
const QMap<QString, QString> kDepoisDoRetorno{
    {"1001-01", "confirmado"}, {"1001-02", "confirmado"},
    {"1002-01", "confirmado"}, {"1003-01", "liquidado"},
    {"1004-01", "rejeitado"},  {"1005-01", "liquidado"},
    {"0987-03", "sem resposta"}, {"0950-01", "baixado"},
    {"0961-02", "sem resposta"}, {"1006-01", "liquidado com diferença"},
};

// Reads the report twice, before and after the return, so that the situations are shown to come
// from the answers and not from the sending.
TEST_P(HostAcompanhamento, CadaTituloTemASituacaoQueORetornoDa) {
    remessa();
    ASSERT_EQ(ultima.saida, 0) << ultima.err.toStdString();
    const QJsonObject antes = relatorio({"--dias", "0"});
    // Fatal on purpose: over an empty list the loop below would check nothing and pass.
    ASSERT_EQ(antes.value("titulos").toArray().size(), 10);
    for (const QJsonValue& v : antes.value("titulos").toArray())
        EXPECT_EQ(v.toObject().value("situacao").toString(), "sem resposta");

    importa("CB151202.RET");
    const QJsonObject r = relatorio({"--dias", "0"});
    const QMap<QString, QStringList> s = situacoes(r);
    // With the sizes equal and each expected key found, no extra title can be hiding in the
    // report. Comparing against a one-item list also catches a title listed twice.
    ASSERT_EQ(s.size(), kDepoisDoRetorno.size());
    for (auto it = kDepoisDoRetorno.cbegin(); it != kDepoisDoRetorno.cend(); ++it)
        EXPECT_EQ(s.value(it.key()), QStringList{it.value()}) << it.key().toStdString();

    const QJsonObject rejeitado = titulo(r, "1004-01");
    const QJsonArray respostas = rejeitado.value("respostas").toArray();
    ASSERT_EQ(respostas.size(), 1);
    EXPECT_EQ(respostas[0].toObject().value("ocorrencia").toInt(), 3);
    EXPECT_EQ(respostas[0].toObject().value("motivos").toString(),
              QString::fromUtf8("Data de vencimento inválida, Valor do Título inválido"));
    EXPECT_EQ(respostas[0].toObject().value("data").toString(), "2025-06-12");
    const QJsonObject diferenca = titulo(r, "1006-01");
    EXPECT_DOUBLE_EQ(diferenca.value("valor").toDouble(), 999.00);
    EXPECT_DOUBLE_EQ(diferenca.value("respostas").toArray()[0].toObject().value("valorPago").toDouble(),
                     950.00);
    EXPECT_EQ(diferenca.value("remessa").toString(), "CB151201.REM");
    EXPECT_EQ(diferenca.value("dataRemessa").toString(), "2025-06-06");
    // The title key here is the one sent in the remittance, 12, while seuNumero ends in 4109, the
    // ledger's key for the same title. The two must not be confused when querying tables.
    EXPECT_EQ(diferenca.value("chaveTitulo").toInt(), 12);
    EXPECT_EQ(diferenca.value("seuNumero").toString(), "0000000003000000000004109");

    const QJsonObject resumo = r.value("resumo").toObject();
    // Three confirmed (1001-01, 1001-02, 1002-01), two settled (1003-01, 1005-01) and two
    // unanswered (0987-03, 0961-02); 1006-01 counts under its own situation, not as settled.
    EXPECT_EQ(resumo.value("confirmado").toInt(), 3);
    EXPECT_EQ(resumo.value("liquidado").toInt(), 2);
    EXPECT_EQ(resumo.value("sem resposta").toInt(), 2);

    const QJsonObject soRejeitados = relatorio({"--dias", "0", "--situacao", "rejeitado"});
    ASSERT_EQ(soRejeitados.value("titulos").toArray().size(), 1);
    EXPECT_EQ(soRejeitados.value("titulos").toArray()[0].toObject().value("numeroTitulo").toString(),
              "1004-01");
    // Another account: nothing of this one.
    EXPECT_TRUE(relatorio({"--conta", "99999"}).value("titulos").toArray().isEmpty());
    // Dates are given as DDMMAAAA and filter on the remittance's date: 06/06/2025 falls inside
    // June, while a start of 07/06/2025, one day later, leaves nothing.
    EXPECT_EQ(relatorio({"--conta", "45120", "--desde", "01062025", "--ate", "30062025"})
                  .value("titulos")
                  .toArray()
                  .size(),
              10);
    EXPECT_TRUE(relatorio({"--desde", "07062025"}).value("titulos").toArray().isEmpty());
}

// The main job's second return: its titles are the ledger's (keys 4100 ..), its run books
// the three settlements with the amounts the bank paid and records the other answers.
TEST_P(HostAcompanhamento, ProcessarORetornoDaRemessaLancaAsLiquidacoes) {
    remessa();
    ASSERT_EQ(ultima.saida, 0) << ultima.err.toStdString();
    importa("CB151202.RET", "45120");
    // A fatal assertion inside importa only leaves importa, so the test has to ask whether one
    // failed before going on with a return that may not be loaded.
    ASSERT_FALSE(HasFatalFailure());
    // Every line found its title on the remittance's account.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = " +
                     retorno + " AND SEQUENCIAL_TITULO_RECEBER BETWEEN 4100 AND 4109"
                               " AND SEQUENCIAL_CONTA_CORRENTE = 3"),
              8);
    const Execucao p = executa({"retorno", "processar", "--retorno", retorno});
    ASSERT_EQ(p.saida, 0) << p.out.toStdString() << p.err.toStdString();
    EXPECT_TRUE(p.out.contains(QString::fromUtf8("Recebimentos lançados: 3"))) << p.out.toStdString();

    // Title key -> cents received: 1003-01 and 1005-01 in full, 1006-01 paid 950,00 of 999,00.
    const QMap<int, qint64> pagos{{4103, 432150}, {4105, 1500000}, {4109, 95000}};
    // Three rows in all, and a sum found for each of the three titles below, mean one receipt per
    // title and none for the other seven.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"
                     " WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 4100 AND 4109"),
              pagos.size());
    for (auto it = pagos.cbegin(); it != pagos.cend(); ++it) {
        const QString chave = QString::number(it.key());
        // Scaled to cents and rounded in the database so that the comparison is between integers:
        // 950,00 becomes 95000.
        EXPECT_EQ(numero("SELECT CAST(ROUND(SUM(VALOR_LIQUIDO) * 100) AS BIGINT) FROM "
                         "KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = " +
                         chave),
                  it.value())
            << chave.toStdString();
        // Booked on the account the remittance went out from, on the credit date.
        EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO R "
                         "JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
                         "ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = R.SEQUENCIAL_MOVIMENTO_BANCARIO "
                         "WHERE M.SEQUENCIAL_CONTA_CORRENTE = 3 AND R.SEQUENCIAL_TITULO_RECEBER = " +
                         chave),
                  1)
            << chave.toStdString();
    }
    // The refused, confirmed and unanswered titles stay open; the settled ones are closed.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE DATA_BAIXA IS NOT NULL"
                     " AND SEQUENCIAL_TITULO_RECEBER IN (4103, 4105, 4109)"),
              3);
    // Together with the query above this covers nine of the ten titles. 4107, the written-off
    // 0950-01, is in neither list, so its state is not asserted here.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE DATA_BAIXA IS NULL"
                     " AND SEQUENCIAL_TITULO_RECEBER IN (4100, 4101, 4102, 4104, 4106, 4108)"),
              6);
    // The follow-up reads the same story after the run.
    const QMap<QString, QStringList> s = situacoes(relatorio({"--dias", "0"}));
    for (auto it = kDepoisDoRetorno.cbegin(); it != kDepoisDoRetorno.cend(); ++it)
        EXPECT_EQ(s.value(it.key()), QStringList{it.value()}) << it.key().toStdString();
}

// A shortfall is a different payment unless it is the title's early-payment discount, paid in
// time: 49,00 of 999,00 is 4.9049 % of 1006-01 (the import rounds it to cents). Without that
// discount the same line reads "liquidado com diferença" (above).
TEST_P(HostAcompanhamento, DescontoDoTituloPagoNoPrazoNaoEDiferenca) {
    // 999,00 times 4.9049 % is 48,99995, which rounds to 49,00 and leaves exactly the 950,00 the
    // bank paid. Title 1003-01, paid in full, is checked as well to show that an ordinary
    // settlement reads the same.
    altera("UPDATE KORVA_FIN.TITULO_RECEBER SET DESCONTO = 4.9049, DATA_DESCONTO = '2025-06-30' "
           "WHERE SEQUENCIAL_TITULO_RECEBER = 4109");
    remessa();
    ASSERT_EQ(ultima.saida, 0) << ultima.err.toStdString();
    importa("CB151202.RET", "45120");
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QStringList> s = situacoes(relatorio({"--dias", "0"}));
    EXPECT_EQ(s.value("1006-01"), QStringList{"liquidado"});
    EXPECT_EQ(s.value("1003-01"), QStringList{"liquidado"});
}

// Checks what a successful remittance leaves in the database: one row for the file and one for
// each title, compared with the bytes actually on disk.
TEST_P(HostAcompanhamento, RegistraAArquivoInteiroComSeusTitulos) {
    const QString arquivo = remessa();
    ASSERT_EQ(ultima.saida, 0) << ultima.err.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cobranca.REMESSA_ENVIADA"), 1);
    // Counting line feeds gives the number of records only because the last record ends in one
    // too.
    EXPECT_EQ(numero("SELECT REGISTROS FROM cobranca.REMESSA_ENVIADA"), conteudo.count('\n'));
    EXPECT_EQ(numero("SELECT TITULOS FROM cobranca.REMESSA_ENVIADA"), 10);
    // 1250,00 + 1250,00 + 899,90 + 4321,50 + 560,00 + 15000,00 + 780,00 + 2100,00 + 330,00 + 999,00
    EXPECT_EQ(numero("SELECT CAST(ROUND(VALOR_TOTAL * 100) AS BIGINT) FROM cobranca.REMESSA_ENVIADA"),
              2749040);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cobranca.TITULO_ENVIADO"), 10);
    // Details are records 2 to 11, one per row, after the header.
    EXPECT_EQ(numero("SELECT MIN(REGISTRO) FROM cobranca.TITULO_ENVIADO"), 2);
    EXPECT_EQ(numero("SELECT MAX(REGISTRO) FROM cobranca.TITULO_ENVIADO"), 11);
    // 1004-01 is the fifth detail, and the header takes record 1, so it sits in record 6. Its key
    // is 7, the one sent in the remittance, not the ledger's.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cobranca.TITULO_ENVIADO WHERE REGISTRO = 6 AND "
                     "SEQUENCIAL_TITULO_RECEBER = 7 AND INSTRUCAO = '01' AND "
                     "NUMERO_TITULO = '1004-01' AND NOSSO_NUMERO = '000000010047'"),
              1);
    QSqlQuery q(direta);
    ASSERT_TRUE(q.exec("SELECT RESUMO_ARQUIVO, ARQUIVO, LEIAUTE FROM cobranca.REMESSA_ENVIADA"));
    ASSERT_TRUE(q.next());
    // The digest is taken over the raw bytes read back, so a change of even one line ending
    // between hashing and writing would show.
    EXPECT_EQ(q.value(0).toString(),
              QString::fromLatin1(
                  QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(q.value(1).toString(), QFileInfo(arquivo).absoluteFilePath());
    EXPECT_EQ(q.value(2).toString(), "bradesco");
}

// A refused command must leave neither the file's row nor any title's row, otherwise the report
// would wait for answers to something that was not sent.
TEST_P(HostAcompanhamento, RemessaRecusadaNaoRegistraNada) {
    remessa("RECUSADA.REM", "0");  // CNAB 240 is not Bradesco's CNAB 400
    EXPECT_NE(ultima.saida, 0);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cobranca.REMESSA_ENVIADA"), 0);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cobranca.TITULO_ENVIADO"), 0);
    EXPECT_TRUE(relatorio({"--dias", "0"}).value("titulos").toArray().isEmpty());
}

TEST_P(HostAcompanhamento, DiasDecidemQuandoFaltaResposta) {
    remessa();
    ASSERT_EQ(ultima.saida, 0) << ultima.err.toStdString();
    // Days from the remittance's date (06/06/2025) to today, by the machine's clock, which is
    // the embedded server's; a day more and nothing is late yet.
    const int decorridos = int(QDate(2025, 6, 6).daysTo(QDate::currentDate()));
    // The limit is inclusive: a title is late once the days elapsed reach --dias. With 10 days
    // elapsed, 10 gives "sem resposta" and 11 gives "aguardando".
    const struct {
        int dias;
        const char* situacao;
    } casos[] = {{0, "sem resposta"},
                 {decorridos, "sem resposta"},
                 {decorridos + 1, "aguardando"},
                 {decorridos + 400, "aguardando"}};
    for (const auto& c : casos) {
        const QJsonObject r = relatorio({"--dias", QString::number(c.dias)});
        ASSERT_EQ(r.value("titulos").toArray().size(), 10);
        for (const QJsonValue& v : r.value("titulos").toArray())
            EXPECT_EQ(v.toObject().value("situacao").toString(), c.situacao) << c.dias;
    }
}

TEST_P(HostAcompanhamento, ReenvioTiraORejeitado) {
    remessa();
    importa("CB151202.RET");
    // No --dias is needed here, since a title the bank has answered does not depend on the waiting
    // time.
    ASSERT_EQ(situacoes(relatorio()).value("1004-01"), QStringList{"rejeitado"});
    remessa("CB151203.REM");
    ASSERT_EQ(ultima.saida, 0) << ultima.err.toStdString();
    const QJsonObject r = relatorio({"--dias", "0"});
    // The first sending was refused and then sent again; the second waits for its answer.
    EXPECT_EQ(situacoes(r).value("1004-01"), (QStringList{"reenviado", "sem resposta"}));
    // A missing key also reads as 0 through toInt(), so this holds whether the summary leaves out
    // empty situations or lists them with zero.
    EXPECT_EQ(r.value("resumo").toObject().value("rejeitado").toInt(), 0);
    EXPECT_EQ(r.value("resumo").toObject().value("reenviado").toInt(), 1);
}

TEST_P(HostAcompanhamento, RespostaSemRemessaAparece) {
    importa("CB151201.RET");  // the bank answers titles 1 to 7; nothing was sent through us
    const QJsonObject r = relatorio();
    const QMap<QString, QStringList> s = situacoes(r);
    // Seven distinct keys, each with a single situation, so no answer is merged with another or
    // repeated.
    ASSERT_EQ(s.size(), 7);
    for (int chave = 1; chave <= 7; ++chave)
        EXPECT_EQ(s.value("chave " + QString::number(chave)), QStringList{"sem remessa"}) << chave;
    EXPECT_EQ(r.value("resumo").toObject().value("sem remessa").toInt(), 7);
    // A remittance written after the return came in is not what the return answered.
    remessa();
    // Same title number, opposite order of events: the return is already in, so the new sending
    // starts unanswered and is not read as refused.
    EXPECT_EQ(situacoes(relatorio({"--dias", "0"})).value("1004-01"), QStringList{"sem resposta"});
}

TEST_P(HostAcompanhamento, BancoAnteriorGanhaAsTabelasNoPrimeiroUso) {
    // Removes the program's own tables in the way each backend stores them: a schema on a
    // PostgreSQL server, or a separate database file in the server's folder. The next remittance
    // must then create them again.
    if (servidor.startsWith("postgres")) {
        altera("DROP SCHEMA cobranca CASCADE");
    } else {
        ASSERT_TRUE(QFile::remove(QDir(servidor).filePath("cobranca_proprio.db")));
    }
    remessa();
    ASSERT_EQ(ultima.saida, 0) << ultima.err.toStdString();
    // Lets go of any connection opened earlier, so that the count below is not read through a
    // handle to the storage just removed.
    if (direta.isValid()) {
        direta.close();
        direta = QSqlDatabase();
    }
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cobranca.TITULO_ENVIADO"), 10);
}

TEST_P(HostAcompanhamento, TabelaEmTsvECsv) {
    remessa();
    importa("CB151202.RET");
    const Execucao tsv = executa({"acompanhamento", "--dias", "0"});
    ASSERT_EQ(tsv.saida, 0) << tsv.err.toStdString();
    const QStringList linhas = tsv.out.split('\n', Qt::SkipEmptyParts);
    // One heading plus ten titles; the empty piece after the final line break was dropped by the
    // split.
    ASSERT_EQ(linhas.size(), 11);
    EXPECT_TRUE(linhas[0].startsWith(QString::fromUtf8("Situação\tChave Título\tNº Título")));
    // Twelve tabs make thirteen columns, in the heading and in each row alike, so an empty value
    // still keeps its place.
    for (const QString& l : linhas) EXPECT_EQ(l.count('\t'), 12) << l.toStdString();
    const QString diferenca = *std::find_if(linhas.begin(), linhas.end(), [](const QString& l) {
        return l.contains("1006-01");
    });
    EXPECT_TRUE(diferenca.startsWith(QString::fromUtf8("liquidado com diferença\t12\t1006-01\t")));
    EXPECT_TRUE(diferenca.endsWith("\t950,00")) << diferenca.toStdString();
    // The summary goes to the error stream, which leaves standard output as a pure table that can
    // be piped elsewhere.
    EXPECT_TRUE(tsv.err.contains(QString::fromUtf8("10 título(s)")));

    const Execucao csv = executa({"acompanhamento", "--dias", "0", "--formato", "csv"});
    ASSERT_EQ(csv.saida, 0) << csv.err.toStdString();
    // A value holding the separator is quoted: the reasons of the refused title.
    EXPECT_TRUE(csv.out.contains(
        QString::fromUtf8("\"Data de vencimento inválida, Valor do Título inválido\"")));
    // Amounts use a decimal comma, which is also the CSV separator, so they have to be quoted or
    // 999,00 would split into two columns.
    EXPECT_TRUE(csv.out.contains(QString::fromUtf8("\"999,00\"")));

    // Bad options end with code 2: a situation that does not exist, a date that does not exist (31
    // February) and an unknown format. The first must also name the option at fault.
    const Execucao errada = executa({"acompanhamento", "--situacao", "pago"});
    EXPECT_EQ(errada.saida, 2);
    EXPECT_TRUE(errada.err.contains("--situacao")) << errada.err.toStdString();
    EXPECT_EQ(executa({"acompanhamento", "--desde", "31022025"}).saida, 2);
    EXPECT_EQ(executa({"acompanhamento", "--formato", "xml"}).saida, 2);
}

// Without a database the generator writes the file as always and says nothing more.
TEST(HostAcompanhamentoSemBanco, RemessaSemBancoNaoRegistraNemAvisa) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString saida = QDir(pasta.path()).filePath("CB.REM");
    const Execucao e = teste::executaPrograma(
        {"remessa", "--layout", "bradesco", "--titulos", COBRANCA_DEMO_TITULOS, "--saida", saida});
    EXPECT_EQ(e.saida, 0) << e.err.toStdString();
    EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
    EXPECT_TRUE(QFileInfo(saida).size() > 0);
    // The exact list shows that the remittance is the only file left behind, with no database
    // created next to it.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{"CB.REM"});
}

// TEST_P bodies run only once their suite is instantiated; this line is what makes the
// parameterised tests above run against the backends.
INSTANCIA_BACKENDS(HostAcompanhamento);

}  // namespace
