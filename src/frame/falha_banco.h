#pragma once
// What a database failure means for the work that met it, and the time limits that keep a
// clerk from waiting on another one without end.

#include <QSqlDatabase>
#include <QString>
#include <exception>

namespace cobranca {

enum class TipoFalhaBanco {
    Outra,           // the statement's own (a constraint, a bad value): the line's problem
    Conflito,        // serialization failure or deadlock: the whole transaction may run again
    TravaOcupada,    // another session held a lock past the lock time limit
    TempoEsgotado,   // the statement ran past the statement time limit
    ConexaoPerdida,  // the server ended the connection or went away
};

// From the error's SQLSTATE and, on PostgreSQL, the session connection's state.
TipoFalhaBanco tipoFalhaBanco(const std::exception& e);
// Not a failure of one statement's data: the whole transaction is gone with it.
inline bool falhaDaTransacao(const std::exception& e) {
    return tipoFalhaBanco(e) != TipoFalhaBanco::Outra;
}

// The session's PostgreSQL connection is broken (libpq says so); false on SQLite.
bool conexaoPerdida();

// Runs of a transaction that met a Conflito, the first included.
inline constexpr int kExecucoesConflito = 5;

// Settings, in seconds: how long a statement waits for a lock before it gives up
// (banco/espera_trava, 10), how long a processing run waits for another run holding the same
// titles (banco/espera_titulos, 120), and how long one statement may run
// (banco/limite_comando, 600; 0: no limit).
int esperaTrava();
int esperaTitulos();
int limiteComando();

// After the connection opens (PostgreSQL): the time limits above, and the server's own warning
// before it ends the connection kept off the terminal (the command says it in its words).
void preparaConexaoPg(QSqlDatabase& db);

}  // namespace cobranca
