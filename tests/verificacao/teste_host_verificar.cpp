// cobranca verificar and the check of cobranca remessa, as a user runs them: the built binary
// over the built library. Expected positions come from the Bradesco remittance table.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QTemporaryDir>

#include "cobranca/remessa.h"
#include "comum/programa.h"

namespace {

using teste::Execucao;

QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void grava(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QJsonObject json(const Execucao& e) {
    return QJsonDocument::fromJson(e.out.toUtf8()).object();
}

// One Bradesco title: every column of the vocabulary, the record numbers given.
QByteArray titulos(const char* sequencial, const char* total) {
    QVariantMap l;
    for (const cobranca::ColunaTitulo& c : cobranca::kColunasTitulo) {
        const bool data = c.tipo == cobranca::TipoColunaTitulo::DataDDMMAA ||
                          c.tipo == cobranca::TipoColunaTitulo::DataDDMMAAouAAAAMMDD ||
                          c.tipo == cobranca::TipoColunaTitulo::DataDDMMAAAA;
        l.insert(c.nome, data ? (c.largura == 6 ? "020625" : "02062025") : "0");
    }
    l["CODIGO_INSTRUCAO_COBRANCA"] = "01";
    l["NUMERO_TITULO"] = "555-01";
    l["SEQUENCIAL_LINHA"] = sequencial;
    l["TOTAL_LINHAS"] = total;
    return QJsonDocument(QJsonArray{QJsonObject::fromVariantMap(l)}).toJson();
}

class HostVerificar : public ::testing::Test {
  protected:
    QString caminho(const QString& nome) const { return pasta.filePath(nome); }
    QTemporaryDir pasta;
};

}  // namespace

TEST_F(HostVerificar, RemessaDaDemonstracaoLimpaEUmaLinhaEstragada) {
    const QString arquivo = caminho("CB060601.REM");
    const Execucao r = teste::executaPrograma(
        {"remessa", "--layout", "bradesco", "--titulos", COBRANCA_DEMO_TITULOS, "--saida", arquivo});
    ASSERT_EQ(r.saida, 0) << r.err.toStdString();

    const Execucao limpo = teste::executaPrograma({"verificar", arquivo});
    EXPECT_EQ(limpo.saida, 0) << limpo.out.toStdString() << limpo.err.toStdString();
    EXPECT_TRUE(limpo.out.contains("Arquivo de remessa CNAB 400, banco 237")) << limpo.out.toStdString();
    EXPECT_TRUE(limpo.out.contains("1. ex_gera_remessa_cobranca_bradesco")) << limpo.out.toStdString();
    EXPECT_TRUE(limpo.out.contains("nenhum problema")) << limpo.out.toStdString();

    // The third record's number (395-400) out of step, and the title's due date (121-126) a
    // day that does not exist.
    QByteArray bytes = le(arquivo);
    QList<QByteArray> linhas = bytes.split('\n');
    linhas[2].replace(394, 6, "000009");
    linhas[2].replace(120, 6, "310225");
    grava(arquivo, linhas.join('\n'));
    const Execucao estragado =
        teste::executaPrograma({"verificar", arquivo, "--layout", "bradesco", "--formato", "json"});
    EXPECT_EQ(estragado.saida, 1) << estragado.err.toStdString();
    const QJsonObject o = json(estragado);
    EXPECT_EQ(o.value("layout").toString(), "bradesco");
    QStringList vistos;
    for (const QJsonValue& v : o.value("achados").toArray()) {
        const QJsonObject a = v.toObject();
        vistos << QStringLiteral("%1 %2 %3-%4 %5")
                      .arg(a.value("tipo").toString())
                      .arg(a.value("linha").toInt())
                      .arg(a.value("de").toInt())
                      .arg(a.value("ate").toInt())
                      .arg(a.value("encontrado").toString());
    }
    EXPECT_EQ(vistos.join(" | "),
              "data 3 121-126 310225 | sequência 3 395-400 000009 | sequência 4 395-400 000004");
}

TEST_F(HostVerificar, SaidasDoComando) {
    grava(caminho("texto.txt"), QByteArray(100, 'A') + "\r\n");
    const struct {
        QStringList argumentos;
        int saida;
        const char* texto;  // in the output or in the error
    } casos[] = {
        {{"verificar", caminho("nao-existe.rem")}, 2, "não foi possível ler"},
        {{"verificar", caminho("texto.txt")}, 1, "não reconhecido"},
        {{"verificar", caminho("texto.txt"), "--layout", "nenhum"}, 2, "layout desconhecido: 'nenhum'"},
        {{"verificar"}, 2, "uso: cobranca verificar ARQUIVO"},
        {{"verificar", caminho("texto.txt"), "--formato", "xml"}, 2, "--formato"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        const Execucao e = teste::executaPrograma(c.argumentos);
        EXPECT_EQ(e.saida, c.saida) << e.out.toStdString() << e.err.toStdString();
        EXPECT_TRUE((e.out + e.err).contains(QString::fromUtf8(c.texto)))
            << e.out.toStdString() << e.err.toStdString();
    }
}

// A titles file whose trailer count disagrees with the records: the file is refused and
// nothing is left; the right count writes it.
TEST_F(HostVerificar, RemessaQueNaoConfereERecusada) {
    const QString saida = caminho("CB060601.REM");
    grava(caminho("errado.json"), titulos("000002", "000009"));
    const Execucao e = teste::executaPrograma(
        {"remessa", "--layout", "bradesco", "--titulos", caminho("errado.json"), "--saida", saida});
    EXPECT_EQ(e.saida, 1);
    EXPECT_TRUE(e.err.contains("linha 3, posições 395-400, TOTAL_LINHAS: contagem: encontrado "
                               "'000009', esperado 3 registros no arquivo"))
        << e.err.toStdString();
    EXPECT_TRUE(e.err.contains("a remessa não confere com o layout bradesco")) << e.err.toStdString();
    EXPECT_FALSE(QFile::exists(saida));
    EXPECT_TRUE(QDir(pasta.path()).entryList({"*.parcial"}, QDir::Files | QDir::Hidden).isEmpty());

    grava(caminho("certo.json"), titulos("000002", "000003"));
    const Execucao certo = teste::executaPrograma(
        {"remessa", "--layout", "bradesco", "--titulos", caminho("certo.json"), "--saida", saida});
    EXPECT_EQ(certo.saida, 0) << certo.err.toStdString();
    EXPECT_TRUE(QFile::exists(saida));
}

// A name that is both a generator's and an importer's goes to the direction the file shows: a
// Bradesco return (header "02RETORNO", record numbers at 395-400) is checked as a return.
TEST_F(HostVerificar, NomeDosDoisSentidosSegueOArquivo) {
    auto registro = [](const QByteArray& inicio, const QByteArray& numero) {
        QByteArray r = inicio + QByteArray(400 - inicio.size(), ' ');
        r.replace(394, 6, numero);
        return r;
    };
    const QString arquivo = caminho("CB150101.RET");
    grava(arquivo, registro("02RETORNO01COBRANCA", "000001") + "\r\n" + registro("1", "000002") +
                       "\r\n" + registro("9201237", "000003") + "\r\n");
    const Execucao e =
        teste::executaPrograma({"verificar", arquivo, "--layout", "bradesco", "--formato", "json"});
    EXPECT_EQ(e.saida, 0) << e.out.toStdString() << e.err.toStdString();
    const QJsonObject o = json(e);
    EXPECT_EQ(o.value("exportacao").toString(), "ex_importa_retorno_cobranca_bradesco");
    EXPECT_EQ(o.value("identificacao").toObject().value("sentido").toString(), "retorno");
    EXPECT_TRUE(o.value("achados").toArray().isEmpty());
}

// A return as a transfer delivers it (blanks past a record's width, a line of blanks after the
// trailer): the importer reads it, so the check finds nothing and says what it read past.
TEST_F(HostVerificar, RetornoComBrancosDeTransferencia) {
    auto registro = [](const QByteArray& inicio, const QByteArray& numero) {
        QByteArray r = inicio + QByteArray(400 - inicio.size(), ' ');
        r.replace(394, 6, numero);
        return r;
    };
    const QString arquivo = caminho("CB150101.RET");
    grava(arquivo, registro("02RETORNO01COBRANCA", "000001") + "\r\n" + registro("1", "000002") +
                       QByteArray(20, ' ') + "\r\n" + registro("9201237", "000003") + "\r\n" +
                       QByteArray(400, ' ') + "\r\n");
    const Execucao e = teste::executaPrograma({"verificar", arquivo, "--layout", "bradesco"});
    EXPECT_EQ(e.saida, 0) << e.out.toStdString() << e.err.toStdString();
    EXPECT_TRUE(e.out.contains("Arquivo de retorno CNAB 400")) << e.out.toStdString();
    EXPECT_TRUE(e.out.contains("Aviso: 1 linha(s) em branco, que os importadores ignoram\n"))
        << e.out.toStdString();
    EXPECT_TRUE(e.out.contains("Aviso: 1 registro(s) com brancos além das 400 posições, lidos sem eles\n"))
        << e.out.toStdString();
    EXPECT_TRUE(e.out.contains("nenhum problema")) << e.out.toStdString();
}
