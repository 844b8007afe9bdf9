#pragma once

#include <QObject>
#include <QVariantMap>

namespace cobranca {

// "Processar Retorno" for the command-line host: the same run, with its questions answered.
class ServicoProcessamento : public QObject {
    Q_OBJECT
  public:
    explicit ServicoProcessamento(QObject* pai);

    // {"retorno": N, "naoLiquidados": bool, "progresso": bool} → counts, rejections, receipts.
    // Every question is answered Yes, except the one about titles already settled when
    // naoLiquidados is set. Outcomes other than a commit or rejected lines come back as "erro".
    Q_INVOKABLE QVariantMap processarRetorno(const QVariantMap& argumentos);
};

}  // namespace cobranca
