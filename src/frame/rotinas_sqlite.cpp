/*
 * Gives a SQLite connection the session functions that SQL statements call by name, all sharing
 * one EstadoSqlite passed to them as user data. registraRotinasSqlite ties that state to the
 * connection, so each function sees what an earlier setter call left there. The state also keeps
 * prepared statements, which are finalized as the connection starts to close.
 */
#include "frame/rotinas_sqlite.h"

#include <sqlite3.h>

#include "frame/erro.h"

namespace cobranca {

namespace {

EstadoSqlite* estadoDe(sqlite3_context* ctx) {
    return static_cast<EstadoSqlite*>(sqlite3_user_data(ctx));
}

void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQL NULL is stored as 0, and so is text that SQLite cannot read as a number.
    estadoDe(ctx)->empresa =
        sqlite3_value_type(argv[0]) == SQLITE_NULL ? 0 : sqlite3_value_double(argv[0]);
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    // The cast drops any fraction, so a stored 12.9 reads back as 12.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(estadoDe(ctx)->empresa));
}

void setNls(sqlite3_context* ctx, int, sqlite3_value**) {
    // Dates are ISO text and numbers are native on SQLite: nothing to set.
    sqlite3_result_null(ctx);
}

void sessao(sqlite3_context* ctx, int, sqlite3_value**) {
    const QByteArray s = estadoDe(ctx)->sessao.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because s is destroyed on
    // return.
    sqlite3_result_text(ctx, s.constData(), s.size(), SQLITE_TRANSIENT);
}

void usuario(sqlite3_context* ctx, int, sqlite3_value**) {
    const QByteArray s = estadoDe(ctx)->usuario.toUtf8();
    sqlite3_result_text(ctx, s.constData(), s.size(), SQLITE_TRANSIENT);
}

void liberaEstado(void* p) { delete static_cast<EstadoSqlite*>(p); }

void finalizaComandos(EstadoSqlite& estado) {
    for (auto& [sql, c] : estado.comandos) sqlite3_finalize(c.stmt);
    // Emptying the map keeps the destructor, which runs this again, from finalizing the same
    // statements twice.
    estado.comandos.clear();
}

// Told before the connection checks for open statements: the kept ones go first, or the
// close would be refused.
int aoFechar(unsigned evento, void* estado, void*, void*) {
    if (evento == SQLITE_TRACE_CLOSE) finalizaComandos(*static_cast<EstadoSqlite*>(estado));
    return 0;
}

void registra(sqlite3* db, const char* nome, int argumentos,
              void (*fn)(sqlite3_context*, int, sqlite3_value**), EstadoSqlite* estado,
              bool deterministica, void (*destroi)(void*) = nullptr) {
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (deterministica ? SQLITE_DETERMINISTIC : 0);
    // SQLite calls destroi even when registration fails, so after a throw from the KORVA_SESSAO
    // call estado is already deleted and the caller must not free it.
    if (sqlite3_create_function_v2(db, nome, argumentos, flags, estado, fn, nullptr, nullptr,
                                   destroi) != SQLITE_OK)
        throw ErroBanco(QString("Não foi possível registrar a rotina %1: %2")
                            .arg(nome, sqlite3_errmsg(db)));
}

}  // namespace

EstadoSqlite::~EstadoSqlite() { finalizaComandos(*this); }

void registraRotinasSqlite(sqlite3* db, EstadoSqlite* estado) {
    // KORVA_SESSAO goes first: once it is registered the connection owns the state.
    registra(db, "KORVA_SESSAO", 0, sessao, estado, false, liberaEstado);
    // A connection holds one trace callback; setting another would replace this one and leave the
    // kept statements open at close.
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, aoFechar, estado);
    registra(db, "KORVA_PKG_KORVA_SET_EMPRESA", 1, setEmpresa, estado, false);
    registra(db, "KORVA_PKG_KORVA_GET_EMPRESA", 0, getEmpresa, estado, false);
    registra(db, "KORVA_SET_NLS_PARAMETERS", 0, setNls, estado, false);
    registra(db, "KORVA_USUARIO", 0, usuario, estado, false);
    registraRotinasHostSqlite(db, estado);
}

}  // namespace cobranca
