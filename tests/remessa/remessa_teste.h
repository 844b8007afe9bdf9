#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include "cobranca/remessa.h"

namespace teste {

// A request over the given rows (columns in the order of the first row's map), writing to
// arquivo with the selector given.
cobranca::TF_ArquivoRemessaDetalhe pedido(const QList<QVariantMap>& linhas, const QString& arquivo,
                                          int seletor = 1);

// The file's records, split at CR LF; fails the test when the file does not end with CR LF.
QList<QByteArray> registros(const QString& arquivo);

// Positions de..ate (1-based, inclusive) of a record.
QByteArray trecho(const QByteArray& registro, int de, int ate);

// n copies of c.
QByteArray rep(char c, int n);

// Every column of the titles vocabulary with a plain value of its kind ("X", "1", "0", a date):
// the base a test changes one or two columns of.
QVariantMap linhaDoVocabulario();

// The legacy layouts' own dataset, one title, every column a number or a date; its records
// counted in TOTAL_LINHAS (Real writes a message record after the detail).
QVariantMap linhaLegada(const QString& layout);

}  // namespace teste
