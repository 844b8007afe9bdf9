/*
 * Finds libpq's functions at run time and takes the raw connection out of Qt's PostgreSQL driver,
 * so that other code can call libpq on the session Qt opened. Both functions answer null when
 * PostgreSQL is not in play, and callers must test for it.
 */
#include "frame/libpq.h"

#ifdef COBRANCA_LIBPQ

#include <dlfcn.h>

#include <QSqlDriver>
#include <QVariant>
#include <type_traits>

namespace cobranca {

const Libpq* libpq() {
    // Runs once per process; a failure is remembered too and not tried again.
    static const Libpq* const api = []() -> const Libpq* {
        // RTLD_NOLOAD finds the copy already in the process, so the functions match the library
        // that made the PGconn. The handle is left open because the pointers stay in use.
        void* h = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!h) h = dlopen("libpq.so.5", RTLD_NOW);
        if (!h) return nullptr;
        static Libpq l;
        bool ok = true;
        auto f = [&](auto& destino, const char* nome) {
            destino = reinterpret_cast<std::remove_reference_t<decltype(destino)>>(dlsym(h, nome));
            // One missing name makes the whole table null, so callers need not test each pointer.
            ok = ok && destino;
        };
        f(l.status, "PQstatus");
        f(l.setNoticeReceiver, "PQsetNoticeReceiver");
        f(l.enterPipelineMode, "PQenterPipelineMode");
        f(l.exitPipelineMode, "PQexitPipelineMode");
        f(l.pipelineSync, "PQpipelineSync");
        f(l.sendPrepare, "PQsendPrepare");
        f(l.sendQueryPrepared, "PQsendQueryPrepared");
        f(l.sendQueryParams, "PQsendQueryParams");
        f(l.getResult, "PQgetResult");
        f(l.resultStatus, "PQresultStatus");
        f(l.resultErrorMessage, "PQresultErrorMessage");
        f(l.resultErrorField, "PQresultErrorField");
        f(l.clear, "PQclear");
        f(l.errorMessage, "PQerrorMessage");
        f(l.exec, "PQexec");
        f(l.transactionStatus, "PQtransactionStatus");
        return ok ? &l : nullptr;
    }();
    return api;
}

PGconn* conexaoPg(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver's handle carries the connection under libpq's struct name.
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The driver still owns the connection; callers must not close it.
    return *static_cast<PGconn* const*>(h.constData());
}

}  // namespace cobranca

#endif
