#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

namespace cobranca {

// What the command-line host asks of the library beyond the export table, through Qt's
// meta-object calls (no extra symbol leaves the library). Each call takes and returns a map;
// a failure comes back as the member "erro".
class ServicoHost : public QObject {
    Q_OBJECT
public:
    explicit ServicoHost(QObject* pai);

    Q_INVOKABLE QVariantMap empresaPadrao(const QVariantMap& argumentos);
    Q_INVOKABLE QVariantMap informacoes(const QVariantMap& argumentos);
    // Needs no session: the library's version.
    Q_INVOKABLE QVariantMap versao(const QVariantMap& argumentos);
    // sentido ("remessa", "retorno" or empty: both) -> leiautes: the layout catalogue
    Q_INVOKABLE QVariantMap leiautes(const QVariantMap& argumentos);
    // {"empresa": N} -> {"existe": bool, "permitida": bool}
    Q_INVOKABLE QVariantMap confereEmpresa(const QVariantMap& argumentos);

    // Runs f and turns an exception into {"erro": message}.
    static QVariantMap protege(const std::function<QVariantMap()>& f);
};

}  // namespace cobranca
