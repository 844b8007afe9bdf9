#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace cobranca {

// Load and release of the library, in the order the host relies on.
void aoCarregar();
void aoLiberar();
// Makes sure an application object exists (message boxes and windows need one).
void garanteAplicacao();
// Splits the host's connection text and opens the session with it.
void conectaSessao(const QString& texto);

// The objects that need an application object: created once one exists, freed at release.
void aoCriarAplicacao();
void aoLiberarJanelas();

// A subsystem's objects living beside the application: created by aoCriarAplicacao (in
// registration order), freed by aoLiberarJanelas (in reverse order). Register from a static
// initialiser of the subsystem's own file.
struct RegistroGlobal {
    RegistroGlobal(const char* nome, std::function<QObject*(QObject* aplicacao)> cria);
};

}  // namespace cobranca
