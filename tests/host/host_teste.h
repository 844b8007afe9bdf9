#pragma once
// A demo database of the backend under test, made by the program itself, and a connection of
// the test's own to look at it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "comum/banco_teste.h"
#include "comum/programa.h"

namespace teste {

class HostBanco : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(arquivos.isValid());
        servidor = bancoNovo(GetParam());
        const Execucao demo = executa({"demo", "--arquivos", arquivos.path()});
        ASSERT_EQ(demo.saida, 0) << demo.err.toStdString();
    }
    void TearDown() override {
        if (direta.isValid()) direta.close();
    }

    Execucao executa(const QStringList& argumentos) { return executaPrograma(argumentos, servidor); }

    // One number from the database, through the test's own connection.
    qlonglong numero(const QString& sql) {
        if (!direta.isValid() || !direta.isOpen()) direta = conexaoDireta(servidor);
        QSqlQuery q(direta);
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return -1;
        }
        return q.value(0).toLongLong();
    }
    void altera(const QString& sql) {
        if (!direta.isValid() || !direta.isOpen()) direta = conexaoDireta(servidor);
        QSqlQuery q(direta);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // The demo's return file copied into a folder of its own (arquivo), registered as a new
    // return of the demo's Bradesco account; the return's key.
    QString registraCopia(const QString& pasta, QString& arquivo) {
        const QDir dir(arquivos.path());
        EXPECT_TRUE(dir.exists(pasta) || dir.mkdir(pasta));
        arquivo = dir.filePath(pasta + "/CB151201.RET");
        EXPECT_TRUE(QFile::copy(dir.filePath("CB151201.RET"), arquivo));
        const Execucao novo = executa({"retorno", "novo", "--banco", "237", "--conta", "12345"});
        EXPECT_EQ(novo.saida, 0) << novo.err.toStdString();
        return novo.out.trimmed();
    }

    QString servidor;
    QTemporaryDir arquivos;
    QSqlDatabase direta;
};

}  // namespace teste
