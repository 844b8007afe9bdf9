#pragma once
// A demo database of the backend under test, made by the program itself, and a connection of
// the test's own to look at it.

#include <gtest/gtest.h>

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

    QString servidor;
    QTemporaryDir arquivos;
    QSqlDatabase direta;
};

}  // namespace teste
