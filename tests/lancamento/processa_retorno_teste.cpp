// Runs "Processar Retorno" in a process of its own, for the tests that kill it or race it.
//   processa_retorno_teste SERVIDOR RETORNO MARCADOR LINHA SEGUNDOS
// After LINHA lines it writes MARCADOR and waits SEGUNDOS (forever when negative).
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "lancamento/processamento_retorno.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6) {
        std::fprintf(stderr,
                     "uso: processa_retorno_teste SERVIDOR RETORNO MARCADOR LINHA SEGUNDOS\n");
        return 2;
    }
    const QString marcador = a[3];
    const int linhaPausa = a[4].toInt();
    const int segundos = a[5].toInt();
    try {
        cobranca::TGlobal_Library::cria();
        cobranca::TGlobal_Library::instancia()->conecta(a[1], "", "", "1");
        cobranca::RoteiroMensagens roteiro;
        cobranca::OpcoesProcessamento o;
        o.sequencialRetorno = a[2].toLongLong();
        o.progresso = [&](int feitas, int) {
            if (feitas != linhaPausa) return;
            QFile f(marcador + ".tmp");
            if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::number(feitas));
            f.close();
            QFile::rename(marcador + ".tmp", marcador);
            if (segundos < 0)
                for (;;) pause();
            QThread::sleep(segundos);
        };
        const auto r = cobranca::ProcessamentoRetorno(o).processa();
        std::printf("situacao=%d processadas=%d\n", static_cast<int>(r.situacao), r.processadas);
        cobranca::TGlobal_Library::libera();
        return r.situacao == cobranca::ResultadoProcessamento::Situacao::Concluido ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
}
