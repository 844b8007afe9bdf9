#pragma once

#include <QDate>
#include <QSqlRecord>
#include <QVariant>
#include <cmath>

#include "frame/consulta.h"

// Small helpers shared by the run, the posting block and the write-off rules.
namespace cobranca::lancamento {

// Rounded to cents, as the ledger books values.
inline double centavos(double valor) {
    return std::llround(valor * 100.0) / 100.0;
}

// A missing date goes to the database as a typed null.
inline QVariant data(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// First row, read to the end so that no cursor is left open on the connection.
inline QSqlRecord primeiraLinha(Consulta& q) {
    q.executa();
    QSqlRecord r;
    if (q.proxima()) r = q.registro();
    while (q.proxima()) {
    }
    return r;
}

}  // namespace cobranca::lancamento
