// The stand-in of the billing web service as a small program, for trying the host commands
// by hand: servico_cobranca_simulado --porta 8089 --roteiro demo
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "servidor_simulado.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(
        "Serviço de cobrança simulado em 127.0.0.1. Credenciais aceitas: cnpj-sh 12345678000199, "
        "token-sh 0123456789abcdef0123456789abcdef, cnpj-cedente 98765432000155.");
    opcoes.addHelpOption();
    opcoes.addOption({"porta", "porta (padrão 8089)", "N", "8089"});
    opcoes.addOption({"roteiro",
                      "respostas: " + teste::ServidorSimulado::roteiros().join(", ") +
                          " (padrão demo: títulos da base de demonstração)",
                      "NOME", "demo"});
    // Handles --help and unknown options by itself and ends the program there, so the code below
    // sees only valid option names.
    opcoes.process(app);
    teste::ServidorSimulado servidor;
    // The script is set before the port is opened, so no request can be answered without one. An
    // unknown name exits with 2, a port that can't be opened with 1.
    if (!servidor.roteiro(opcoes.value("roteiro"))) {
        std::fprintf(stderr, "roteiro desconhecido: %s\n", qPrintable(opcoes.value("roteiro")));
        return 2;
    }
    if (!servidor.inicia(static_cast<quint16>(opcoes.value("porta").toUInt()))) {
        std::fprintf(stderr, "não foi possível escutar na porta %s\n",
                     qPrintable(opcoes.value("porta")));
        return 1;
    }
    std::printf("%s (roteiro %s)\n", qPrintable(servidor.endereco()),
                qPrintable(opcoes.value("roteiro")));
    // Redirected output is buffered in blocks and exec() keeps running, so without the flush a
    // caller waiting for the address might not see it.
    std::fflush(stdout);
    return app.exec();
}
