// The cobranca program importing the demo's Bradesco return, as a user runs it: the built
// binary loading the built library. Expected values come from the Bradesco return's positions
// and the demo's titles.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "comum/programa.h"
#include <QTemporaryDir>

namespace {

using teste::Execucao;

// Each test gets its own fixture object, and with it a fresh temporary folder in which SetUp runs
// the demo command before the body starts. Returns created by one test are therefore not there for
// the next, and the tests can run in any order. They judge the program by its exit code, standard
// output and standard error.
class HostRetorno : public ::testing::Test {
  protected:
    // The checks are fatal because every later step needs the folder and the demo's return file:
    // googletest skips the test body when SetUp fails fatally. Without the check on the file, a
    // renamed demo file would only show up later as a puzzling import failure.
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        const Execucao demo = executa({"demo", pasta.path()});
        ASSERT_EQ(demo.saida, 0) << demo.err.toStdString();
        arquivo = pasta.filePath("CB151201.RET");
        ASSERT_TRUE(QFile::exists(arquivo));
    }

    Execucao executa(const QStringList& argumentos) {
        return teste::executaPrograma(argumentos, pasta.path());
    }

    // Creates a return for bank 237 and account 12345 and hands back the number the program
    // prints, which the importar and linhas commands take in --retorno. trimmed() drops the line
    // end, which would otherwise travel into that argument.
    QString novoRetorno() {
        const Execucao e = executa({"retorno", "novo", "--banco", "237", "--conta", "12345"});
        // Only EXPECT fits here: a failing ASSERT returns without a value, which does not compile
        // in a function returning QString. After a failure the caller goes on with whatever was
        // printed, possibly an empty string.
        EXPECT_EQ(e.saida, 0) << e.err.toStdString();
        return e.out.trimmed();
    }

    // The folder is deleted with the fixture, so the files a test writes into it need no cleanup.
    QTemporaryDir pasta;
    QString arquivo;
};

// The demo's title i is worth 5000 + i * 104729 % 495000 cents.
double valorDemo(int i) {
    // The remainder is taken before 5000 is added. Title 4 gives 418916, below 495000, so 423916
    // cents or 4239.16. Title 5 wraps: 523645 leaves 28645, so 33645 cents or 336.45.
    return (5000 + static_cast<qint64>(i) * 104729 % 495000) / 100.0;
}

TEST_F(HostRetorno, ImportaEListaADemonstracao) {
    const QString retorno = novoRetorno();
    ASSERT_FALSE(retorno.isEmpty());
    // Standard output must hold the number and nothing else, since any extra text would make the
    // conversion fail.
    bool ok = false;
    retorno.toLongLong(&ok);
    ASSERT_TRUE(ok) << retorno.toStdString();

    const Execucao importa =
        executa({"retorno", "importar", "--retorno", retorno, "--arquivo", arquivo});
    ASSERT_EQ(importa.saida, 0) << importa.err.toStdString();
    EXPECT_TRUE(importa.out.contains("7 linha(s) importada(s)")) << importa.out.toStdString();
    // The success is output; standard error stays for what went wrong.
    EXPECT_TRUE(importa.out.contains("Processo de Importação de títulos do Arquivo concluído!"))
        << importa.out.toStdString();
    EXPECT_TRUE(importa.err.isEmpty()) << importa.err.toStdString();

    const Execucao json = executa({"retorno", "linhas", "--retorno", retorno, "--formato", "json"});
    ASSERT_EQ(json.saida, 0) << json.err.toStdString();
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &erro);
    ASSERT_EQ(erro.error, QJsonParseError::NoError) << json.out.toStdString();
    const QJsonArray linhas = doc.array();
    ASSERT_EQ(linhas.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const QJsonObject l = linhas[i].toObject();
        EXPECT_EQ(l.size(), 54);
        EXPECT_EQ(l["LINHA"].toInt(), i + 2);
        EXPECT_EQ(l["SEQUENCIAL_TITULO_RECEBER"].toInt(), i + 1);
        EXPECT_EQ(l["SEQUENCIAL_CONTA_CORRENTE"].toInt(), 1);
        EXPECT_EQ(l["SEU_NUMERO"].toString(),
                  QString("0000000001%1").arg(i + 1, 15, 10, QChar('0')));
        EXPECT_EQ(l["NOSSO_NUMERO"].toString(), QString("%1").arg(1001 + i, 11, 10, QChar('0')));
        EXPECT_EQ(l["DATA_MOVIMENTO"].toString(), "2025-12-15");
        // isNull() holds for a JSON null but not for an absent key, so the column has to be
        // present and empty.
        EXPECT_TRUE(l["CODIGO_EMPRESA_BANCO"].isNull());
        EXPECT_TRUE(l["VALOR_PAGO"].isDouble());
    }
    // Confirmed entries, settlements, one refused entry.
    for (int i : {0, 1, 2}) {
        const QJsonObject l = linhas[i].toObject();
        EXPECT_EQ(l["CODIGO_OCORRENCIA"].toInt(), 2);
        EXPECT_EQ(l["MOTIVO_REJEICAO"].toString(), "Ocorrência aceita");
        EXPECT_TRUE(l["DATA_CREDITO"].isNull());
        EXPECT_DOUBLE_EQ(l["VALOR_PAGO"].toDouble(), 0);
    }
    // Index 3 holds title 4, hence pagos[i - 3] below. Title 4 was paid at face value, title 5
    // with 3.21 on top (339.66) and title 6 with 5.00 off (1378.74). The comparison allows a small
    // tolerance because these sums are binary fractions.
    const double pagos[] = {valorDemo(4), valorDemo(5) + 3.21, valorDemo(6) - 5.00};
    for (int i : {3, 4, 5}) {
        const QJsonObject l = linhas[i].toObject();
        EXPECT_EQ(l["CODIGO_OCORRENCIA"].toInt(), 6);
        EXPECT_EQ(l["MOTIVO_REJEICAO"].toString(), "");
        EXPECT_EQ(l["DATA_CREDITO"].toString(), "2025-12-16");
        EXPECT_DOUBLE_EQ(l["VALOR_DESPESA"].toDouble(), 1.95);
        EXPECT_NEAR(l["VALOR_PAGO"].toDouble(), pagos[i - 3], 0.001);
    }
    EXPECT_EQ(linhas[6].toObject()["CODIGO_OCORRENCIA"].toInt(), 3);
    EXPECT_EQ(linhas[6].toObject()["MOTIVO_REJEICAO"].toString(),
              "Nosso número inválido, Carteira inválida");

    // Without --formato the listing is tab-separated: one heading and seven rows, which makes
    // eight records.
    const Execucao tsv = executa({"retorno", "linhas", "--retorno", retorno});
    ASSERT_EQ(tsv.saida, 0) << tsv.err.toStdString();
    const QStringList registros = tsv.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(registros.size(), 8);
    EXPECT_TRUE(registros[0].startsWith("Linha\tOcorrência\t"));
    const QStringList quarta = registros[4].split('\t');
    EXPECT_EQ(quarta[0], "5");
    EXPECT_EQ(quarta[1], "6");
    EXPECT_EQ(quarta[4], "4");
    EXPECT_EQ(quarta[8], "15/12/2025");
    EXPECT_EQ(quarta[11], "4239,16");
}

TEST_F(HostRetorno, SobreporSoQuandoPedido) {
    const QString retorno = novoRetorno();
    ASSERT_EQ(executa({"retorno", "importar", "--retorno", retorno, "--arquivo", arquivo}).saida,
              0);
    // The same file again (a rerun after a lost connection) changes nothing and is no error.
    const Execucao mesmo =
        executa({"retorno", "importar", "--retorno", retorno, "--arquivo", arquivo});
    EXPECT_EQ(mesmo.saida, 0) << mesmo.err.toStdString();
    EXPECT_TRUE(mesmo.out.contains("as 7 linha(s)") && mesmo.out.contains("já estavam importadas"))
        << mesmo.out.toStdString();

    // Another file over an imported return needs the clerk's word.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray outro = f.readAll();
    f.close();
    // One more line end changes the bytes but none of the seven details, so the overwrite at the
    // end of the test still reports seven rows.
    outro.append("\r\n");
    const QString outro_arquivo = pasta.filePath("CB151201-outro.RET");
    QFile g(outro_arquivo);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(outro);
    // Closing flushes the buffered bytes to disk; the program runs as a separate process and could
    // otherwise read a partial file.
    g.close();
    const Execucao de_novo =
        executa({"retorno", "importar", "--retorno", retorno, "--arquivo", outro_arquivo});
    EXPECT_EQ(de_novo.saida, 1);
    EXPECT_TRUE(de_novo.err.contains("--sobrepor")) << de_novo.err.toStdString();
    const Execucao sobrepoe = executa(
        {"retorno", "importar", "--retorno", retorno, "--arquivo", outro_arquivo, "--sobrepor"});
    EXPECT_EQ(sobrepoe.saida, 0) << sobrepoe.err.toStdString();
    EXPECT_TRUE(sobrepoe.out.contains("7 linha(s) importada(s)"));
}

TEST_F(HostRetorno, LinhasDescartadasNaSaida) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> registros = f.readAll().split('\n');
    f.close();
    registros[3] = registros[3].left(150) + "\r";  // the third detail, cut short
    const QString cortado = pasta.filePath("CB151202.RET");
    QFile g(cortado);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(registros.join('\n'));
    g.close();

    const QString retorno = novoRetorno();
    const Execucao e = executa({"retorno", "importar", "--retorno", retorno, "--arquivo", cortado});
    // Exit code 3 marks a partial import: the six good rows stay, the output explains each
    // discarded line, and standard error names the line numbers in a short summary.
    EXPECT_EQ(e.saida, 3);
    EXPECT_TRUE(e.out.contains("6 linha(s) importada(s)")) << e.out.toStdString();
    EXPECT_TRUE(e.out.contains("1 linha(s) do arquivo não importada(s):")) << e.out.toStdString();
    EXPECT_TRUE(e.out.contains("linha 4: registro com 150 posições")) << e.out.toStdString();
    EXPECT_TRUE(e.err.contains("1 linha do arquivo não foi importada: 4.")) << e.err.toStdString();
}

TEST_F(HostRetorno, Recusas) {
    struct Caso {
        QStringList argumentos;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{"retorno", "novo", "--banco", "999"}, "O Banco informado (999) não foi localizado !"},
        {{"retorno", "novo", "--banco", "237", "--conta", "11111"},
         "Conta Corrente não encontrada!"},
        {{"retorno", "importar", "--retorno", "999", "--arquivo", "x.RET"},
         "Retorno 999 não encontrado."},
        {{"retorno", "linhas", "--retorno", "999"}, "Retorno 999 não encontrado."},
    };
    // These commands are well formed but refused because of the data, which gives exit code 1; the
    // usage errors further down give 2. A script can tell the two apart without reading the
    // message.
    for (const auto& c : casos) {
        const Execucao e = executa(c.argumentos);
        EXPECT_EQ(e.saida, 1) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(e.err.contains(QString::fromUtf8(c.mensagem))) << e.err.toStdString();
    }
    // What is missing or malformed on the command line is a usage error.
    const Caso usos[] = {
        {{"retorno", "novo"}, "informe o banco"},
        {{"retorno", "importar", "--retorno", "1"}, "informe o arquivo"},
        {{"retorno", "linhas", "--retorno", "1", "--formato", "xml"}, "--formato é tsv ou json"},
    };
    for (const auto& c : usos) {
        const Execucao e = executa(c.argumentos);
        EXPECT_EQ(e.saida, 2) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(e.err.contains(QString::fromUtf8(c.mensagem))) << e.err.toStdString();
    }
    // A valid return is created first, so the file is the only thing left to refuse in the two
    // imports that follow.
    const QString retorno = novoRetorno();
    const Execucao semArquivo = executa(
        {"retorno", "importar", "--retorno", retorno, "--arquivo", pasta.filePath("NAO.RET")});
    EXPECT_EQ(semArquivo.saida, 1);
    EXPECT_TRUE(semArquivo.err.contains("Arquivo não encontrado")) << semArquivo.err.toStdString();
    const Execucao foraDoPadrao = executa({"retorno", "importar", "--retorno", retorno, "--arquivo",
                                           QDir(pasta.path()).filePath("cobranca.db")});
    EXPECT_EQ(foraDoPadrao.saida, 1);
    EXPECT_TRUE(foraDoPadrao.err.contains("Nome do arquivo fora do padrão para o Banco Bradesco."))
        << foraDoPadrao.err.toStdString();
}

// The listing walks the export table in its order: one line per name, the smaller banks'
// importers with the bank their layouts serve.
TEST_F(HostRetorno, ImportadoresDaTabelaComSeusBancos) {
    const Execucao e = executa({"retorno", "importadores"});
    ASSERT_EQ(e.saida, 0) << e.err.toStdString();
    const QStringList linhas = e.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 52);
    EXPECT_TRUE(linhas.first().startsWith("ex_importa_retorno_cobranca_abc_brasil\t"));
    EXPECT_TRUE(linhas.last().startsWith("ex_importa_retorno_RedFactoring\t"));
    const char* bancos[][3] = {
        {"banestes", "021", "Banestes"},        {"industrial_brasil", "604", "Industrial do Brasil"},
        {"paulista", "611", "Paulista"},        {"rendimento", "633", "Rendimento"},
        {"sofisa", "637", "Sofisa"},            {"sofisa_v2", "637", "Sofisa"},
        {"prosper", "638", "Prosper"},          {"cruzeirodosul", "229", "Cruzeiro do Sul"},
        {"bic", "320", "BIC"},                  {"voiter", "653", "Voiter"},
        {"indusval", "653", "Indusval"},        {"rural", "453", "Rural"},
        {"bradesco", "237", "Bradesco"},
    };
    for (const auto& b : bancos) {
        // The tabs on both sides of the name make the match exact: without them "sofisa" would
        // also find "sofisa_v2". Exactly one hit is required, so both a missing and a repeated
        // importer fail.
        const QString esperada = QString("ex_importa_retorno_cobranca_%1\t%2\t%3\titens de layout ")
                                     .arg(b[0], b[1], QString::fromUtf8(b[2]));
        EXPECT_EQ(linhas.filter(esperada).size(), 1) << esperada.toStdString();
    }
}

}  // namespace
