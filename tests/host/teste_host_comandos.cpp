// The command line as a tool: help and version, the Portuguese option names beside the old
// English ones, and the JSON each command prints for scripts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "host/host_teste.h"

namespace {

using teste::Execucao;

QJsonObject objeto(const Execucao& e) {
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(e.out.toUtf8(), &erro);
    EXPECT_EQ(erro.error, QJsonParseError::NoError) << e.out.toStdString();
    EXPECT_TRUE(doc.isObject()) << e.out.toStdString();
    return doc.object();
}

// Members present with the JSON type a script relies on.
void confereMembros(const QJsonObject& o, const QList<QPair<QString, QJsonValue::Type>>& membros) {
    for (const auto& [nome, tipo] : membros) {
        EXPECT_TRUE(o.contains(nome)) << nome.toStdString();
        EXPECT_EQ(o.value(nome).type(), tipo) << nome.toStdString();
    }
}

TEST(HostAjuda, VersaoEAjudaDeCadaComando) {
    const Execucao versao = teste::executaPrograma({"--version"});
    EXPECT_EQ(versao.saida, 0) << versao.err.toStdString();
    EXPECT_TRUE(versao.out.contains(QRegularExpression("^cobranca \\d+\\.\\d+\\.\\d+\\n")))
        << versao.out.toStdString();
    EXPECT_TRUE(versao.out.contains(QRegularExpression("\\nlibcobranca \\d+\\.\\d+\\.\\d+\\n")))
        << versao.out.toStdString();

    const QStringList comandos{"demo",           "info",           "remessa",
                               "retorno novo",   "retorno importar", "retorno linhas",
                               "retorno processar", "retorno importadores", "janela",
                               "retorno enviar",  "retorno consultar"};
    for (const QString& c : comandos) {
        for (const char* pedido : {"--help", "-h"}) {
            const Execucao e = teste::executaPrograma(c.split(' ') << pedido);
            EXPECT_EQ(e.saida, 0) << c.toStdString() << ": " << e.err.toStdString();
            EXPECT_TRUE(e.out.startsWith("uso: cobranca " + c)) << e.out.toStdString();
            EXPECT_TRUE(e.out.contains("Códigos de saída: 0 feito, 1 recusado")) << c.toStdString();
            EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
        }
    }
    // Every option of remessa is explained, the old names too.
    const Execucao remessa = teste::executaPrograma({"remessa", "--help"});
    for (const char* opcao : {"--layout", "--titulos", "--saida", "--seletor", "--formato",
                              "--listar", "--titles", "--out", "--selector"})
        EXPECT_TRUE(remessa.out.contains(opcao)) << opcao;

    const Execucao geral = teste::executaPrograma({"--help"});
    EXPECT_EQ(geral.saida, 0);
    EXPECT_TRUE(geral.out.contains("cobranca retorno importar")) << geral.out.toStdString();
    const Execucao desconhecido = teste::executaPrograma({"nada"});
    EXPECT_EQ(desconhecido.saida, 2);
    EXPECT_TRUE(desconhecido.out.isEmpty());
}

class HostComandos : public teste::HostBanco {
  protected:
    QString caminho(const QString& nome) { return QDir(arquivos.path()).filePath(nome); }
    static QByteArray le(const QString& arquivo) {
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        return f.readAll();
    }
};

TEST_P(HostComandos, OpcoesEmPortuguesEOsSinonimosAntigos) {
    const Execucao novo = executa({"remessa", "--layout", "bradesco", "--titulos",
                                   COBRANCA_DEMO_TITULOS, "--saida", caminho("pt.rem"),
                                   "--seletor", "1"});
    ASSERT_EQ(novo.saida, 0) << novo.err.toStdString();
    const Execucao antigo =
        executa({"remessa", "--layout", "bradesco", "--titles", COBRANCA_DEMO_TITULOS, "--out",
                 caminho("en.rem"), "--selector=1"});
    ASSERT_EQ(antigo.saida, 0) << antigo.err.toStdString();
    EXPECT_FALSE(le(caminho("pt.rem")).isEmpty());
    EXPECT_EQ(le(caminho("pt.rem")), le(caminho("en.rem")));
    // A bad value is named as it was typed.
    const Execucao ruim = executa({"remessa", "--layout", "bradesco", "--titles",
                                   COBRANCA_DEMO_TITULOS, "--out", caminho("x.rem"), "--selector",
                                   "9"});
    EXPECT_EQ(ruim.saida, 2);
    EXPECT_TRUE(ruim.err.startsWith("cobranca: --selector")) << ruim.err.toStdString();
    // A missing option is a usage error too.
    const Execucao falta = executa({"remessa", "--layout", "bradesco"});
    EXPECT_EQ(falta.saida, 2) << falta.err.toStdString();
}

TEST_P(HostComandos, InfoERemessaEmJson) {
    const Execucao info = executa({"info", "--formato", "json"});
    ASSERT_EQ(info.saida, 0) << info.err.toStdString();
    const QJsonObject i = objeto(info);
    confereMembros(i, {{"banco", QJsonValue::String},
                       {"servidor", QJsonValue::String},
                       {"relogio", QJsonValue::String},
                       {"empresa", QJsonValue::Double},
                       {"versao", QJsonValue::String},
                       {"exportacoes", QJsonValue::Array},
                       {"geradores", QJsonValue::Array},
                       {"importadores", QJsonValue::Array}});
    EXPECT_EQ(i.value("empresa").toInt(), 1);
    EXPECT_TRUE(i.value("geradores").toArray().contains("bradesco"));
    EXPECT_TRUE(i.value("exportacoes").toArray().contains("DBSyncXE"));

    const Execucao remessa =
        executa({"remessa", "--layout", "bradesco", "--titulos", COBRANCA_DEMO_TITULOS, "--saida",
                 caminho("json.rem"), "--formato", "json"});
    ASSERT_EQ(remessa.saida, 0) << remessa.err.toStdString();
    const QJsonObject r = objeto(remessa);
    confereMembros(r, {{"layout", QJsonValue::String},
                       {"seletor", QJsonValue::Double},
                       {"arquivo", QJsonValue::String},
                       {"bytes", QJsonValue::Double},
                       {"registros", QJsonValue::Double},
                       {"titulos", QJsonValue::Double},
                       {"totalCentavos", QJsonValue::Double}});
    // What the file and the titles file say, counted here on their own.
    const QByteArray arquivo = le(caminho("json.rem"));
    EXPECT_EQ(r.value("arquivo").toString(), caminho("json.rem"));
    EXPECT_EQ(r.value("bytes").toInteger(), arquivo.size());
    EXPECT_EQ(r.value("registros").toInteger(), arquivo.count("\r\n"));
    const QList<QByteArray> linhas = le(COBRANCA_DEMO_TITULOS).trimmed().split('\n');
    EXPECT_EQ(r.value("titulos").toInteger(), linhas.size() - 1);
    const qsizetype coluna = linhas[0].trimmed().split(',').indexOf("VALOR");
    ASSERT_GE(coluna, 0);
    qint64 total = 0;
    // VALOR comes before any quoted field of the demo file.
    for (qsizetype k = 1; k < linhas.size(); ++k) total += linhas[k].split(',')[coluna].toLongLong();
    EXPECT_GT(total, 0);
    EXPECT_EQ(r.value("totalCentavos").toInteger(), total);

    const Execucao formatoRuim = executa({"info", "--formato", "xml"});
    EXPECT_EQ(formatoRuim.saida, 2);
    EXPECT_TRUE(formatoRuim.err.startsWith("cobranca: --formato")) << formatoRuim.err.toStdString();
}

TEST_P(HostComandos, ImportarEProcessarEmJson) {
    const QString arquivo = caminho("CB151201.RET");
    const Execucao novo = executa({"retorno", "novo", "--banco", "237", "--conta", "12345"});
    ASSERT_EQ(novo.saida, 0) << novo.err.toStdString();
    const QString retorno = novo.out.trimmed();

    const Execucao importa = executa(
        {"retorno", "importar", "--retorno", retorno, "--arquivo", arquivo, "--formato", "json"});
    ASSERT_EQ(importa.saida, 0) << importa.err.toStdString();
    const QJsonObject i = objeto(importa);
    confereMembros(i, {{"retorno", QJsonValue::Double},
                       {"arquivo", QJsonValue::String},
                       {"importadas", QJsonValue::Double},
                       {"descartadas", QJsonValue::Array}});
    EXPECT_EQ(i.value("retorno").toInteger(), retorno.toLongLong());
    EXPECT_EQ(i.value("importadas").toInteger(),
              numero("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = " +
                     retorno));
    EXPECT_GT(i.value("importadas").toInteger(), 0);
    EXPECT_TRUE(i.value("descartadas").toArray().isEmpty());

    const qlonglong antes = numero("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO");
    const Execucao processa =
        executa({"retorno", "processar", "--retorno", retorno, "--formato", "json"});
    ASSERT_EQ(processa.saida, 0) << processa.err.toStdString();
    const QJsonObject p = objeto(processa);
    confereMembros(p, {{"retorno", QJsonValue::Double},
                       {"processado", QJsonValue::Bool},
                       {"processadas", QJsonValue::Double},
                       {"rejeitadas", QJsonValue::Double},
                       {"ignoradas", QJsonValue::Double},
                       {"arquivoBak", QJsonValue::String},
                       {"recebimentos", QJsonValue::Array},
                       {"rejeicoes", QJsonValue::Array}});
    EXPECT_TRUE(p.value("processado").toBool());
    EXPECT_EQ(p.value("arquivoBak").toString(), caminho("CB151201.BAK"));
    const QJsonArray recebimentos = p.value("recebimentos").toArray();
    EXPECT_EQ(recebimentos.size(),
              numero("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO") - antes);
    ASSERT_FALSE(recebimentos.isEmpty());
    confereMembros(recebimentos.first().toObject(), {{"linha", QJsonValue::Double},
                                                     {"titulo", QJsonValue::Double},
                                                     {"data", QJsonValue::String},
                                                     {"valorPago", QJsonValue::Double}});
}

INSTANCIA_BACKENDS(HostComandos);

}  // namespace
