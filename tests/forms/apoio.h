/*
 * Sets up data for the form tests, either as rows in an in-memory dataset or as a real table
 * created over a direct connection. Both helpers fill their target row by row, in the order given,
 * with the values in column order.
 */
#pragma once

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <functional>

#include "comum/banco_teste.h"
#include "comum/modal.h"
#include "frame/conjunto_dados.h"

namespace teste {

// An in-memory dataset with the given rows.
inline void preenche(cobranca::ConjuntoDados& d, const QStringList& campos,
                     const QVector<QVariantList>& linhas) {
    d.defineCampos(campos);
    d.abre();
    for (const auto& l : linhas) {
        d.acrescenta();
        for (int i = 0; i < l.size(); ++i) d.defineValor(i, l[i]);
        d.posta();
    }
    d.mesclaAlteracoes();
    d.primeiro();
}

// A table of the test's own, made by the owner and granted to the session's role.
inline void criaTabela(const QString& servidor, bool postgres, const QString& tabela,
                       const QString& colunas, const QStringList& linhas) {
    QSqlDatabase dono = conexaoDireta(servidor);
    QSqlQuery q(dono);
    // The result is ignored. Dropping first lets a test start from its own rows whatever an
    // earlier run left behind.
    q.exec("DROP TABLE IF EXISTS " + tabela);
    // A failed ASSERT_TRUE returns from this helper alone, and it compiles only because the return
    // type is void.
    ASSERT_TRUE(q.exec("CREATE TABLE " + tabela + " (" + colunas + ")"))
        << q.lastError().text().toStdString();
    if (postgres) q.exec("GRANT ALL ON " + tabela.toLower() + " TO korva_user");
    for (const QString& l : linhas)
        ASSERT_TRUE(q.exec("INSERT INTO " + tabela + " VALUES (" + l + ")"))
            << q.lastError().text().toStdString();
    dono.close();
}

}  // namespace teste
