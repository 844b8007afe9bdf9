#pragma once

#include <QObject>
#include <QVariantMap>

namespace cobranca {

// The billing-service commands of the host program (cobranca retorno enviar / consultar),
// through the meta-object as the other services.
class ServicoPlugBoleto : public QObject {
    Q_OBJECT
  public:
    explicit ServicoPlugBoleto(QObject* pai);

    // retorno, arquivo -> retorno, protocolo
    Q_INVOKABLE QVariantMap retornoEnviar(const QVariantMap& argumentos);
    // retorno -> retorno, linhas, ignorados (integration ids left without a line)
    Q_INVOKABLE QVariantMap retornoConsultar(const QVariantMap& argumentos);
};

}  // namespace cobranca
