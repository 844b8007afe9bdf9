// Parsing alone: a 50,000-line return file read through each registered layout, with no
// database and no window. Reports lines per second per layout.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "comum/registros_retorno.h"
#include "retorno/leiaute_retorno.h"

namespace {

constexpr int kLinhas = 50000;

void LeituraRetorno(benchmark::State& estado, const cobranca::LeiauteRetorno* leiaute) {
    // Built once, outside the timed loop, from the same layout that reads it back, so the time is
    // the parser's alone.
    const QByteArray arquivo = teste::arquivoSintetico(*leiaute, kLinhas);
    size_t linhas = 0;
    for (auto _ : estado) {
        const cobranca::ArquivoLido lido = cobranca::AnalisaRetorno(*leiaute, arquivo);
        // Dropped lines would make a layout look faster, so a short result ends the run with an
        // error.
        if (lido.linhas.size() != static_cast<size_t>(kLinhas)) {
            estado.SkipWithError("linhas perdidas na leitura");
            return;
        }
        // Adds up over the iterations, as the rate needs the total: ten passes count 500,000
        // lines.
        linhas += lido.linhas.size();
        benchmark::DoNotOptimize(lido);
    }
    estado.counters["linhas/s"] =
        benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Each lambda copies the pointer and uses it only when the benchmarks run, so the layouts must
    // still exist then.
    for (const cobranca::LeiauteRetorno* l : cobranca::LeiautesRetorno())
        benchmark::RegisterBenchmark(("LeituraRetorno/" + l->nome).toStdString().c_str(),
                                     [l](benchmark::State& estado) { LeituraRetorno(estado, l); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
