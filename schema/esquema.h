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

// The statements of a SQL script, split at the semicolons that end them (not those inside
// quotes, dollar-quoted bodies or comments), without the comments between them.
QStringList instrucoesSql(const QString& script);

// Runs a script of several statements; the first that fails raises ErroBanco with the
// database's reason, prefixed by origem.
void executaScript(QSqlDatabase& db, const QString& script, const QString& origem);

// Empties every table and restarts every sequence (test fixtures).
void limpaDados(QSqlDatabase& db);

// The host tables at SERVER NAME that hold at least one row ("KORVA_FIN.RETORNO"), looked at
// without changing anything; empty when there is no database there yet. The sequence tables
// of SQLite do not count. Raises ErroBanco when the database cannot be read.
QStringList tabelasComDados(const QString& servidor, const QString& usuario = QString(),
                            const QString& senha = QString());

// Removes the reference host schema at SERVER NAME with everything in it: the host schemas on
// PostgreSQL, the folder's database files on SQLite. Nothing else is touched.
void apaga(const QString& servidor, const QString& usuario = QString(),
           const QString& senha = QString());

// Loads the demo data set and writes its return file(s) into pastaArquivos.
void carregaDemo(QSqlDatabase& db, const QString& pastaArquivos);

}  // namespace cobranca::esquema
