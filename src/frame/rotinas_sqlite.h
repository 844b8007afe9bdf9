#pragma once

#include <QString>

struct sqlite3;

namespace cobranca {

// Per-connection state behind the host routines on SQLite (what a database session keeps).
struct EstadoSqlite {
    double empresa = 0;
    QString sessao;   // private key of this session's key lists
    QString usuario;  // database user of the session
};

// Registers on the connection the host's routines that SQLite lacks (the session routines
// and the host's business ones). Takes ownership of estado (new-allocated).
void registraRotinasSqlite(sqlite3* db, EstadoSqlite* estado);

// The host's business routines (printed bank numbers, open value, rights...).
void registraRotinasHostSqlite(sqlite3* db, EstadoSqlite* estado);

// FROM-clause item standing for a host table function on SQLite; argumentos is the
// parameter list as written in the statement (":a, :b").
QString tabelaRotinaSqlite(const QString& nomeHost, const QString& argumentos);

}  // namespace cobranca
