#pragma once

#include <QDateTime>
#include <functional>

namespace cobranca {

class TF_ArquivoRetorno;

// The registry opens modally only when the two clocks are at most three hours apart.
bool RelogiosCompativeis(const QDateTime& servidor, const QDateTime& local);

// The local clock the export compares with (the computer's by default; tests move it).
void DefineRelogioLocal(std::function<QDateTime()> relogio);

// The registry window of the last Ex_F_ArquivoRetorno call, while it exists.
TF_ArquivoRetorno* JanelaRetornoAtual();

}  // namespace cobranca
