/*
 * Looks a setting up in the environment, then in an INI file; for the variable's name, servico/url
 * becomes COBRANCA_SERVICO_URL.
 */
#include "frame/configuracao.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace cobranca {

QString arquivoConfiguracao() {
    const QString explicito = qEnvironmentVariable("COBRANCA_CONFIG");
    if (!explicito.isEmpty()) return explicito;
    return QDir::homePath() + "/.config/cobranca/cobranca.ini";
}

QString lerConfiguracao(const QString& chave, const QString& padrao) {
    QString variavel = "COBRANCA_" + chave.toUpper();
    variavel.replace('/', '_');
    // Tests for set, not for non-empty: a variable holding an empty text still overrides the file.
    if (qEnvironmentVariableIsSet(variavel.toLocal8Bit().constData()))
        return qEnvironmentVariable(variavel.toLocal8Bit().constData());
    QSettings arquivo(arquivoConfiguracao(), QSettings::IniFormat);
    return arquivo.value(chave, padrao).toString();
}

}  // namespace cobranca
