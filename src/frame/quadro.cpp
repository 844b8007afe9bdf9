#include "frame/quadro.h"

#include <QCoreApplication>
#include <QPointer>
#include <vector>

#include "frame/servico_host.h"

namespace cobranca {

namespace {

struct Fabrica {
    const char* nome;
    std::function<QObject*(QObject*)> cria;
};

std::vector<Fabrica>& fabricas() {
    static std::vector<Fabrica> lista;
    return lista;
}

std::vector<QPointer<QObject>>& criados() {
    static std::vector<QPointer<QObject>> lista;
    return lista;
}

RegistroGlobal servicoHost("cobranca.servico",
                           [](QObject* app) -> QObject* { return new ServicoHost(app); });

}  // namespace

RegistroGlobal::RegistroGlobal(const char* nome, std::function<QObject*(QObject*)> cria) {
    fabricas().push_back({nome, std::move(cria)});
}

void aoCriarAplicacao() {
    if (!QCoreApplication::instance()) return;
    // Static registrations of other files may come after the load-time call: create the
    // ones not created yet, in registration order.
    for (size_t i = criados().size(); i < fabricas().size(); ++i)
        criados().emplace_back(fabricas()[i].cria(QCoreApplication::instance()));
}

void aoLiberarJanelas() {
    for (auto it = criados().rbegin(); it != criados().rend(); ++it) delete it->data();
    criados().clear();
}

}  // namespace cobranca
