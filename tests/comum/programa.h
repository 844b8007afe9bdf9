#pragma once
// Runs the built cobranca program with the built library, as a user would, headless.
// The including target defines COBRANCA_HOST and COBRANCA_LIB (paths of the built files).

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace teste {

struct Execucao {
    int saida = -1;
    QString out;
    QString err;
};

// banco: the COBRANCA_DB the program sees (none when empty).
inline Execucao executaPrograma(const QStringList& argumentos, const QString& banco = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("COBRANCA_LIB", COBRANCA_LIB);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("COBRANCA_DB");
    if (!banco.isEmpty()) env.insert("COBRANCA_DB", banco);
    p.setProcessEnvironment(env);
    p.start(COBRANCA_HOST, argumentos);
    EXPECT_TRUE(p.waitForFinished(120000)) << "o programa não terminou";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace teste
