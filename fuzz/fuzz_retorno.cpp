// A return file read through a registered layout: the first byte chooses the layout, the rest
// is the file. Reading never crashes, hangs or reads out of bounds, whatever the bytes.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

#include "retorno/leiaute_retorno.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const auto& leiautes = cobranca::LeiautesRetorno();
    if (tamanho == 0 || leiautes.empty()) return 0;
    const cobranca::LeiauteRetorno& leiaute = *leiautes[dados[0] % leiautes.size()];
    (void)cobranca::AnalisaRetorno(
        leiaute, QByteArrayView(reinterpret_cast<const char*>(dados + 1), qsizetype(tamanho - 1)));
    return 0;
}
