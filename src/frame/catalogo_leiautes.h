#pragma once

#include <QList>
#include <QString>

// Every bank layout of the library in both directions, as the generator and parser files
// register them: what the host lists, what the file checker and the tests walk.
namespace cobranca {

struct LeiauteCatalogado {
    enum class Sentido { Remessa, Retorno };
    Sentido sentido = Sentido::Remessa;
    QString nome;        // the layout name the export ends with
    QString exportacao;  // the exported function
    int banco = 0;       // 0: the bank of the account or registration that uses it
    QString nomeBanco;
    QList<int> larguras;    // widths of its records
    QList<int> seletores;   // selector values (remittance) or layout items (return) it takes
};

const QList<LeiauteCatalogado>& CatalogoLeiautes();
void CatalogaLeiaute(LeiauteCatalogado leiaute);

}  // namespace cobranca
