#include "frame/servico_host.h"

#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

ServicoHost::ServicoHost(QObject* pai) : QObject(pai) { setObjectName("cobranca.servico"); }

QVariantMap ServicoHost::protege(const std::function<QVariantMap()>& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        return {{"erro", QString::fromUtf8(e.what())}};
    }
}

QVariantMap ServicoHost::empresaPadrao(const QVariantMap&) {
    return protege([] {
        const QVariant v = ValorConfiguracao("EMPRESA_PADRAO");
        return QVariantMap{{"empresa", v.isNull() ? 0 : v.toInt()}};
    });
}

QVariantMap ServicoHost::informacoes(const QVariantMap&) {
    return protege([] {
        return QVariantMap{{"backend", dialeto().nome()},
                           {"relogio", DataHoraServidor()},
                           {"empresa", EmpresaAtual()}};
    });
}

}  // namespace cobranca
