#pragma once

#include <QObject>
#include <QVariantMap>

namespace cobranca {

// What the host program asks of the follow-up (cobranca acompanhamento), through the
// meta-object like the other services.
class ServicoAcompanhamento : public QObject {
    Q_OBJECT
  public:
    explicit ServicoAcompanhamento(QObject* pai);

    // conta, desde, ate (dates), dias, situacao -> titulos (list of maps), resumo (map)
    Q_INVOKABLE QVariantMap acompanhamento(const QVariantMap& argumentos);
    // de, para: the file a remittance was written to took its final name.
    Q_INVOKABLE QVariantMap acompanhamentoRenomeia(const QVariantMap& argumentos);
    // arquivo: the host refused the file it had written; its record goes.
    Q_INVOKABLE QVariantMap acompanhamentoDescarta(const QVariantMap& argumentos);
};

}  // namespace cobranca
