#pragma once

#include <QString>

namespace cobranca {

// Deployment settings (role password, service credentials and addresses): the environment
// variable COBRANCA_<KEY> wins, else the key in the settings file named by COBRANCA_CONFIG,
// else ~/.config/cobranca/cobranca.ini. Values are secrets: never log or show them.
QString lerConfiguracao(const QString& chave, const QString& padrao = QString());

// The settings file in use (for the README's tour and error messages).
QString arquivoConfiguracao();

}  // namespace cobranca
