#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace teste {

// Runs acao on the next modal window of class T, once it is up (modal loops answered from
// the test itself, as a user would).
template <class T>
void quandoModal(std::function<void(T*)> acao) {
    auto* relogio = new QTimer;
    relogio->setInterval(10);
    QObject::connect(relogio, &QTimer::timeout, [relogio, acao] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) return;
        relogio->stop();
        relogio->deleteLater();
        acao(w);
    });
    relogio->start();
}

}  // namespace teste
