#include <sqlite3.h>

#include "frame/erro.h"
#include "frame/rotinas_sqlite.h"

namespace cobranca {

void registraRotinasHostSqlite(sqlite3*, EstadoSqlite*) {}

QString tabelaRotinaSqlite(const QString& nomeHost, const QString&) {
    throw Erro("Rotina de tabela desconhecida: " + nomeHost);
}

}  // namespace cobranca
