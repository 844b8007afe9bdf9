// Qt's own texts (Yes/No, the file dialog) in the users' language.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "frame/quadro.h"

namespace cobranca {

namespace {

QObject* instalaTraducao(QObject* aplicacao) {
    auto* tradutor = new QTranslator(aplicacao);
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!tradutor->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_", pasta)) {
        // Windows still work, in English; say why once rather than fail.
        std::fprintf(stderr, "cobranca: tradução do Qt (qtbase_pt_BR) não encontrada em %s\n",
                     qPrintable(pasta));
        return tradutor;
    }
    QCoreApplication::installTranslator(tradutor);
    return tradutor;
}

RegistroGlobal traducao("cobranca.traducao", instalaTraducao);

}  // namespace

}  // namespace cobranca
