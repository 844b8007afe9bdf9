#include "esquema.h"

namespace cobranca::esquema {

void carregaDemo(QSqlDatabase&, const QString&) {}

}  // namespace cobranca::esquema
