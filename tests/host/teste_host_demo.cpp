// cobranca demo over a database that is already there: never emptied unless asked. (An empty
// one, with the schema and no rows, takes the demo: that is how each test here starts.)
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "host/host_teste.h"

namespace {

using teste::Execucao;

class HostDemo : public teste::HostBanco {
  protected:
    QByteArray retornoDemo() {
        QFile f(arquivos.filePath("CB151201.RET"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A database holding data (a return registered after the demo) is refused, whichever way it
// is named, and stays as it was with the files beside it; --recriar replaces it.
TEST_P(HostDemo, BancoComDadosSoComRecriar) {
    const Execucao novo = executa({"retorno", "novo", "--banco", "237", "--conta", "12345"});
    ASSERT_EQ(novo.saida, 0) << novo.err.toStdString();
    // Marked, to see that the demo does not write it again.
    {
        QFile f(arquivos.filePath("CB151201.RET"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("marca\r\n");
    }
    const QByteArray arquivo = retornoDemo();
    const QString mostrado = GetParam() == "postgresql"
                                 ? QUrl(servidor).toString(QUrl::RemovePassword)
                                 : servidor;
    const QList<QStringList> formas{
        {"demo", "--arquivos", arquivos.path()},                   // COBRANCA_DB
        {"demo", servidor, "--arquivos", arquivos.path()},         // named
        {"demo", "--db", servidor, "--arquivos", arquivos.path()},  // --db
    };
    for (const QStringList& forma : formas) {
        const Execucao e = executa(forma);
        const std::string nome = forma.join(' ').toStdString();
        EXPECT_EQ(e.saida, 1) << nome << ": " << e.err.toStdString();
        EXPECT_TRUE(e.err.startsWith("cobranca: o banco de dados em " + mostrado + " já tem dados"))
            << nome << ": " << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("tabela(s) com linhas")) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("nada foi alterado")) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("--recriar")) << e.err.toStdString();
        EXPECT_EQ(e.err.trimmed().count('\n'), 0) << e.err.toStdString();
        EXPECT_TRUE(e.out.isEmpty()) << nome;
        EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.RETORNO"), 1) << nome;
        EXPECT_EQ(retornoDemo(), arquivo) << nome;
    }
    direta.close();

    const Execucao recria = executa({"demo", "--recriar", "--arquivos", arquivos.path()});
    ASSERT_EQ(recria.saida, 0) << recria.err.toStdString();
    EXPECT_FALSE(recria.err.contains("NOTICE")) << recria.err.toStdString();
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.RETORNO"), 0);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIS.EMPRESA"), 2);
    EXPECT_FALSE(retornoDemo().endsWith("marca\r\n"));
}

// A server address whose database is not there: the demo makes schemas, not databases, and
// says so, with or without --recriar (which cannot help), and how to create one.
TEST_P(HostDemo, BancoInexistenteNoServidor) {
    if (GetParam() != "postgresql") GTEST_SKIP() << "só num servidor";
    QUrl semBanco(servidor);
    semBanco.setPath("/banco_que_nao_existe");
    for (const QStringList& forma : {QStringList{"demo", semBanco.toString()},
                                     QStringList{"demo", "--recriar", semBanco.toString()}}) {
        const Execucao e = executa(forma + QStringList{"--arquivos", arquivos.path()});
        const std::string nome = forma.join(' ').toStdString();
        EXPECT_EQ(e.saida, 1) << nome;
        EXPECT_TRUE(e.err.contains("banco_que_nao_existe")) << nome << ": " << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("precisa existir")) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains("createdb -h " + semBanco.host())) << e.err.toStdString();
        EXPECT_FALSE(e.err.contains("--recriar")) << e.err.toStdString();
        EXPECT_EQ(e.err.trimmed().count('\n'), 0) << e.err.toStdString();
    }
}

INSTANCIA_BACKENDS(HostDemo);

}  // namespace
