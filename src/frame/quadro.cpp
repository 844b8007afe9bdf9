#include "frame/quadro.h"

#include <QCoreApplication>

#include "frame/servico_host.h"

namespace cobranca {

namespace {
ServicoHost* g_servico = nullptr;
}  // namespace

void aoCriarAplicacao() {
    if (!g_servico) g_servico = new ServicoHost(QCoreApplication::instance());
}

void aoLiberarJanelas() {
    delete g_servico;
    g_servico = nullptr;
}

}  // namespace cobranca
