#pragma once
// libpq as Qt's PostgreSQL driver loaded it: the few entry points the library calls itself,
// looked up at run time so that a SQLite-only machine needs no libpq.

#ifdef COBRANCA_LIBPQ

#include <libpq-fe.h>

#include <QSqlDatabase>

namespace cobranca {

struct Libpq {
    decltype(&PQstatus) status = nullptr;
    decltype(&PQsetNoticeReceiver) setNoticeReceiver = nullptr;
    decltype(&PQenterPipelineMode) enterPipelineMode = nullptr;
    decltype(&PQexitPipelineMode) exitPipelineMode = nullptr;
    decltype(&PQpipelineSync) pipelineSync = nullptr;
    decltype(&PQsendPrepare) sendPrepare = nullptr;
    decltype(&PQsendQueryPrepared) sendQueryPrepared = nullptr;
    decltype(&PQsendQueryParams) sendQueryParams = nullptr;
    decltype(&PQgetResult) getResult = nullptr;
    decltype(&PQresultStatus) resultStatus = nullptr;
    decltype(&PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&PQresultErrorField) resultErrorField = nullptr;
    decltype(&PQclear) clear = nullptr;
    decltype(&PQerrorMessage) errorMessage = nullptr;
    decltype(&PQexec) exec = nullptr;
    decltype(&PQtransactionStatus) transactionStatus = nullptr;
};

// Null when libpq cannot be loaded or lacks one of the entry points.
const Libpq* libpq();

// The connection under a QSqlDatabase of Qt's PostgreSQL driver; null for any other.
PGconn* conexaoPg(const QSqlDatabase& db);

}  // namespace cobranca

#endif
