/*
 * Redraws a progress bar over itself on one line of standard error, and termina() closes that line
 * once. mostra() does not ask noTerminal(), so that test is left to the caller.
 */
#include "progresso.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace host {

BarraProgresso::BarraProgresso(QString rotulo) : rotulo_(std::move(rotulo)) {}

bool BarraProgresso::noTerminal() { return isatty(STDERR_FILENO) == 1; }

void BarraProgresso::termina() {
    if (!desenhada_) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    desenhada_ = false;
}

void BarraProgresso::mostra(qint64 posicao, qint64 maximo) {
    if (maximo <= 0) return;
    const int porCento = static_cast<int>(100 * posicao / maximo);
    // The first call, a new percentage and the final position are drawn at once; other calls wait
    // 200 ms.
    if (desenhada_ && porCento == ultimo_ && posicao != maximo && relogio_.elapsed() < 200) return;
    relogio_.start();
    ultimo_ = porCento;
    constexpr qint64 largura = 40;
    // For 30 of 120: 40 * 30 / 120 = 10 marks, then 30 dots.
    std::string barra(static_cast<size_t>(largura * posicao / maximo), '#');
    barra.resize(largura, '.');
    std::fprintf(stderr, "\r%s [%s] %3d%% %lld/%lld", qPrintable(rotulo_), barra.c_str(), porCento,
                 static_cast<long long>(posicao), static_cast<long long>(maximo));
    std::fflush(stderr);
    desenhada_ = true;
    // What the command prints next starts on a line of its own.
    if (posicao >= maximo) termina();
}

}  // namespace host
