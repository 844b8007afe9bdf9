#pragma once

#include <QSqlDatabase>
#include <QString>

namespace cobranca::esquema {

// Opens a connection of its own (name nomeConexao) to SERVER NAME, as the library would.
// criar: on SQLite, create the folder and its files when missing.
QSqlDatabase abre(const QString& servidor, const QString& nomeConexao, bool criar = false,
                  const QString& usuario = QString(), const QString& senha = QString());

// Creates every table, sequence, view and routine of the reference host schema on an empty
// database (on PostgreSQL also the role KORVA_USER, granted to the connecting user).
void cria(QSqlDatabase& db);

// Empties every table and restarts every sequence (test fixtures).
void limpaDados(QSqlDatabase& db);

// Loads the demo data set and writes its return file(s) into pastaArquivos.
void carregaDemo(QSqlDatabase& db, const QString& pastaArquivos);

}  // namespace cobranca::esquema
