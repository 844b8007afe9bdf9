// The file checker over any bytes: identification, and the check against the layout the first
// byte chooses (remittance and return descriptions alike).
#include <QBuffer>
#include <QCoreApplication>
#include <cstddef>
#include <cstdio>
#include <cstdint>

#include "verificacao/verificacao_arquivo.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const auto& descricoes = cobranca::DescricoesLeiautes();
    if (tamanho == 0 || descricoes.isEmpty()) return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(dados + 1), qsizetype(tamanho - 1));
    (void)cobranca::IdentificaArquivo(bytes);
    const cobranca::DescricaoLeiaute& leiaute = descricoes[dados[0] % descricoes.size()];
    const QList<cobranca::Achado> emMemoria = cobranca::VerificaArquivo(leiaute, bytes);
    // Read piece by piece, the same file gives the same findings.
    QByteArray copia = bytes.toByteArray();
    QBuffer arquivo(&copia);
    arquivo.open(QIODevice::ReadOnly);
    const QList<cobranca::Achado> emPedacos = cobranca::VerificaArquivo(leiaute, arquivo);
    auto textos = [](const QList<cobranca::Achado>& achados) {
        QStringList t;
        for (const cobranca::Achado& a : achados) t << a.texto();
        return t;
    };
    if (textos(emPedacos) != textos(emMemoria)) {
        std::fprintf(stderr, "%s: inteiro\n  %s\nem pedaços\n  %s\n", qPrintable(leiaute.nome),
                     qPrintable(textos(emMemoria).join("\n  ")),
                     qPrintable(textos(emPedacos).join("\n  ")));
        __builtin_trap();
    }
    return 0;
}
