/*
 * Keeps one process-wide list of layouts, built on first use so that registration can run during
 * static initialisation.
 */
#include "frame/catalogo_leiautes.h"

namespace cobranca {

namespace {

QList<LeiauteCatalogado>& catalogo() {
    static QList<LeiauteCatalogado> lista;
    return lista;
}

}  // namespace

const QList<LeiauteCatalogado>& CatalogoLeiautes() {
    return catalogo();
}

void CatalogaLeiaute(LeiauteCatalogado leiaute) {
    catalogo().append(std::move(leiaute));
}

}  // namespace cobranca
