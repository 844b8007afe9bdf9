#pragma once

#include <QString>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace cobranca {

// Per-connection state behind the host routines on SQLite (what a database session keeps).
struct EstadoSqlite {
    double empresa = 0;
    QString sessao;   // private key of this session's key lists
    QString usuario;  // database user of the session
    // The routines' own statements, prepared on first use and kept for the connection's
    // life (a lookup calls them once per line); keyed by the statement's literal.
    struct Comando {
        sqlite3_stmt* stmt = nullptr;
        bool emUso = false;
    };
    std::unordered_map<const char*, Comando> comandos;
    ~EstadoSqlite();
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
