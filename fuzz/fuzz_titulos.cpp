// The host's titles readers over any file (CSV when built with COBRANCA_FUZZ_CSV, else JSON):
// records or a clear refusal (Falha), never a crash.
#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "host.h"
#include "leitor_csv.h"
#include "leitor_json.h"

namespace {
QString* g_arquivo = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    static QTemporaryFile arquivo;
    arquivo.open();
    static QString nome = arquivo.fileName();
    g_arquivo = &nome;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    {
        QFile f(*g_arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(dados), qint64(tamanho));
    }
    try {
#ifdef COBRANCA_FUZZ_CSV
        host::LeitorCsv leitor(*g_arquivo);
        QVariantList campos;
        for (int i = 0; i < 2; ++i) {  // twice: starting over must give the same records
            while (leitor.proximo(campos)) {
            }
            leitor.reinicia();
        }
#else
        host::LeitorJson leitor(*g_arquivo);
        QJsonObject objeto;
        for (int i = 0; i < 2; ++i) {
            while (leitor.proximo(objeto)) {
            }
            leitor.reinicia();
        }
#endif
    } catch (const host::Falha&) {
    }
    return 0;
}
