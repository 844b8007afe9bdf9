#pragma once

#include <QString>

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

}  // namespace cobranca
