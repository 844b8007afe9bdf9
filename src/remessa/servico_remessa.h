#pragma once

#include <QObject>
#include <QVariantMap>

namespace cobranca {

// What the host's remittance command asks before a generator runs: which dataset the
// generator reads its titles from, and the rows of the datasets it reads from the database.
class ServicoRemessa : public QObject {
    Q_OBJECT
  public:
    explicit ServicoRemessa(QObject* pai);

    // layout -> conjunto (the dataset a titles file fills), doBanco (datasets from the database)
    Q_INVOKABLE QVariantMap remessaConjuntos(const QVariantMap& argumentos);
    // layout -> one {colunas, linhas} per dataset of doBanco, for the current company
    Q_INVOKABLE QVariantMap remessaDadosBanco(const QVariantMap& argumentos);
    // cnpj (digits) -> {colunas, linhas}: the drawer-guarantor's address (Q_BradescoRegistro7),
    // no rows when nobody of the database has that CPF or CNPJ
    Q_INVOKABLE QVariantMap remessaSacadorAvalista(const QVariantMap& argumentos);
};

}  // namespace cobranca
