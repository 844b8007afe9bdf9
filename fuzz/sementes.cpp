// Writes the fuzz targets' seed corpora: the synthetic return files the tests build (each
// layout's, prefixed by its index byte), and the demo titles as CSV and as JSON.
//   fuzz_sementes PASTA TITULOS.csv
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "comum/registros_retorno.h"
#include "leitor_csv.h"
#include "retorno/leiaute_retorno.h"
#include "verificacao/verificacao_arquivo.h"

namespace {

// Writes one folder of seeds per fuzz target. Seeds for the return and checker targets start with
// a list index, because those targets take their first byte modulo the list size to pick a layout;
// titles seeds have none, since their target hands the whole input to the reader. main creates the
// folders before calling grava, which doesn't, and which ends the program on a failed or short
// write.
void grava(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_sementes: %s\n", qPrintable(arquivo));
        std::exit(1);
    }
}

// The demo CSV as a JSON list of objects, read by the host's own CSV reader.
QByteArray comoJson(const QString& csv) {
    host::LeitorCsv leitor(csv);
    QVariantList nomes;
    leitor.proximo(nomes);
    QJsonArray lista;
    for (QVariantList valores; leitor.proximo(valores);) {
        QJsonObject o;
        // A row shorter than the header gives empty text for the missing names; values beyond the
        // header are dropped.
        for (qsizetype c = 0; c < nomes.size(); ++c)
            o.insert(nomes[c].toString(), valores.value(c).toString());
        lista.append(o);
    }
    return QJsonDocument(lista).toJson(QJsonDocument::Compact);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: fuzz_sementes PASTA TITULOS.csv\n");
        return 2;
    }
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    for (const char* alvo : {"retorno", "verificacao", "titulos_csv", "titulos_json"})
        pasta.mkpath(alvo);
    const auto& leiautes = cobranca::LeiautesRetorno();
    // Seed i selects layout i only while i fits in one byte and the list keeps its order; after a
    // reorder the seeds must be written again.
    for (size_t i = 0; i < leiautes.size(); ++i) {
        const QByteArray arquivo = teste::arquivoSintetico(*leiautes[i], 3);
        grava(pasta.filePath(QStringLiteral("retorno/%1").arg(leiautes[i]->nome)),
              QByteArray(1, char(i)) + arquivo);
    }
    const auto& descricoes = cobranca::DescricoesLeiautes();
    for (qsizetype i = 0; i < descricoes.size(); ++i) {
        // i also counts the entries skipped below, because the checker target indexes this same
        // full list. A remittance description may share a return layout's name, so the direction
        // is tested too.
        const cobranca::LeiauteRetorno* leiaute = cobranca::LeiauteRetornoPorNome(descricoes[i].nome);
        if (!leiaute || descricoes[i].sentido != cobranca::DescricaoLeiaute::Sentido::Retorno) continue;
        grava(pasta.filePath(QStringLiteral("verificacao/%1").arg(descricoes[i].nome)),
              QByteArray(1, char(i)) + teste::arquivoSintetico(*leiaute, 3));
    }
    const QString csv = QString::fromLocal8Bit(argv[2]);
    QFile titulos(csv);
    if (!titulos.open(QIODevice::ReadOnly)) return 1;
    grava(pasta.filePath("titulos_csv/demo.csv"), titulos.readAll());
    grava(pasta.filePath("titulos_json/demo.json"), comoJson(csv));
    return 0;
}
