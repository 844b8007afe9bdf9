// A processing run over 10,000 settlement lines (COBRANCA_BENCH_LINHAS), on SQLite and (with
// COBRANCA_TESTE_PG) on PostgreSQL: each line settling a title of its own, and a day's file
// settling 90 titles over and over (most lines then meet a title already settled). Reports
// lines per second; the staging of each return is not timed. COBRANCA_BENCH_ITERACOES: runs
// per backend.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "comum/banco_teste.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "lancamento/fixtura_processamento.h"
#include "lancamento/processamento_retorno.h"

namespace {

int doAmbiente(const char* nome, int padrao) {
    const int n = qEnvironmentVariableIntValue(nome);
    return n > 0 ? n : padrao;
}

const int kLinhas = doAmbiente("COBRANCA_BENCH_LINHAS", 10000);

// distintos: how many titles the lines cycle over (0: a title per line).
void processaRetorno(benchmark::State& estado, const std::string& backend, int distintos) {
    using namespace teste::processamento;
    const QString servidor = teste::bancoNovo(backend);
    cobranca::TGlobal_Library::cria();
    cobranca::TGlobal_Library::instancia()->conecta(servidor, "", "", "1");
    {
        cobranca::Transacao t;
        cadastroBasico();
        for (int i = 1; i <= kLinhas; ++i) titulo(i, 100.0 + i % 50);
        t.confirma();
    }
    cobranca::RoteiroMensagens roteiro;
    qlonglong sequencial = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        {
            cobranca::Transacao t;
            retorno(++sequencial);
            for (int i = 1; i <= kLinhas; ++i) {
                const int t = distintos > 0 ? (i - 1) % distintos + 1 : i;
                linha(sequencial, i, t,
                      {{"VALOR_PAGO", 100.0 + t % 50},
                       {"VALOR_BRUTO", 100.0 + t % 50},
                       {"VALOR_TITULO", 100.0 + t % 50}});
            }
            t.confirma();
        }
        estado.ResumeTiming();
        cobranca::OpcoesProcessamento o;
        o.sequencialRetorno = sequencial;
        const auto r = cobranca::ProcessamentoRetorno(o).processa();
        if (r.situacao != cobranca::ResultadoProcessamento::Situacao::Concluido ||
            r.processadas != kLinhas) {
            estado.SkipWithError(r.mensagem.toStdString().c_str());
            break;
        }
    }
    estado.counters["linhas/s"] =
        benchmark::Counter(double(kLinhas) * estado.iterations(), benchmark::Counter::kIsRate);
    cobranca::TGlobal_Library::instancia()->desconecta();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const std::string& backend : teste::backends())
        for (const int distintos : {0, 90})
            benchmark::RegisterBenchmark(
                ("processamento_" + std::to_string(kLinhas) + "_linhas" +
                 (distintos > 0 ? "_sobre_" + std::to_string(distintos) + "_titulos" : "") + "/" +
                 backend)
                    .c_str(),
                [backend, distintos](benchmark::State& s) { processaRetorno(s, backend, distintos); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(doAmbiente("COBRANCA_BENCH_ITERACOES", 2))
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    teste::liberaBancos();
    return 0;
}
