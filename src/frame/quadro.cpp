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

static bool g_carregado = false;

RegistroGlobal::RegistroGlobal(const char* nome, std::function<QObject*(QObject*)> cria) {
    fabricas().push_back({nome, std::move(cria)});
    // Registered after the load-time call, into a host that already has its application:
    // created now, so that the host finds every service before it connects.
    if (g_carregado) aoCriarAplicacao();
}

void aoCriarAplicacao() {
    g_carregado = true;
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
