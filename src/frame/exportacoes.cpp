// The frame exports and what loading and releasing the library does.
#include <QApplication>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include "cobranca/exportacoes.h"
#include "frame/cp1252.h"
#include "frame/global_library.h"
#include "frame/quadro.h"

namespace cobranca {

namespace {

// QApplication keeps references to argc and argv, so they must outlive it and cannot be locals.
int g_argc = 1;
char g_nome[] = "cobranca";
char* g_argv[] = {g_nome, nullptr};
// Set only when the library created the application; a host's own is never deleted here.
QApplication* g_aplicacaoPropria = nullptr;

QMap<QString, QString> leParametros(const QString& texto) {
    QMap<QString, QString> valores;
    for (QString linha : texto.split(QRegularExpression("\r\n|\r|\n"))) {
        // The first '=' splits the line, so "PASSWORD=a=b" yields "a=b". Keys are trimmed and
        // uppercased, values kept exactly; a repeated key keeps its last value.
        const int igual = linha.indexOf('=');
        if (igual < 0) continue;
        valores.insert(linha.left(igual).trimmed().toUpper(), linha.mid(igual + 1));
    }
    return valores;
}

}  // namespace

void garanteAplicacao() {
    // Message boxes and windows need an application object; a host without one gets ours.
    if (!QCoreApplication::instance()) {
        // Must precede the constructor, which would abort the process if it found no usable
        // display.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
            !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        g_aplicacaoPropria = new QApplication(g_argc, g_argv);
    }
    aoCriarAplicacao();
}

void aoCarregar() {
    TGlobal_Library::cria();
    if (QCoreApplication::instance()) aoCriarAplicacao();
    // Short dates (dd/MM/yyyy) and the decimal comma, as the host's users write them.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void aoLiberar() {
    // Windows go first, then the session, and the application they depend on last.
    aoLiberarJanelas();
    TGlobal_Library::libera();
    delete g_aplicacaoPropria;
    g_aplicacaoPropria = nullptr;
}

void conectaSessao(const QString& texto) {
    garanteAplicacao();
    const auto valores = leParametros(texto);
    // Ensures a session object exists again if LibExit released the earlier one.
    TGlobal_Library::cria();
    TGlobal_Library::instancia()->conecta(valores.value("SERVER NAME"), valores.value("USER NAME"),
                                          valores.value("PASSWORD"),
                                          valores.value("DEFAULT COMPANY"));
}

}  // namespace cobranca

// Runs as the library is loaded, before the host can call an export.
__attribute__((constructor)) static void cobrancaAoCarregar() { cobranca::aoCarregar(); }

COBRANCA_EXPORTA void DBSyncXE(void*, void*, const char* texto) {
    // A null texto is read as empty text, leaving every parameter empty.
    cobranca::conectaSessao(cobranca::deCp1252(texto ? QByteArrayView(texto) : QByteArrayView()));
}

COBRANCA_EXPORTA void SetEmpresa(double codigoEmpresa) {
    cobranca::TGlobal_Library* sessao = cobranca::TGlobal_Library::instancia();
    // After LibExit there is no session to receive the company.
    if (!sessao) throw std::runtime_error("A biblioteca já foi liberada.");
    sessao->SetEmpresa(codigoEmpresa);
}

COBRANCA_EXPORTA void LibExit() { cobranca::aoLiberar(); }
