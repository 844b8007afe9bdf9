// Checking a 50,000-line bank file through its layout, lines per second: a remittance written
// by each registered generator and a return built for each registered importer. Identifying
// the file (every layout scored on a sample) is measured beside it.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "cobranca/remessa.h"
#include "comum/registros_retorno.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"
#include "retorno/leiaute_retorno.h"
#include "verificacao/verificacao_arquivo.h"

namespace {

// Prepares all the input files first, then times two operations on each: the full check against
// the file's own layout, and the guess of the layout from the bytes alone. For a remittance,
// titulos fills the dataset and remessa runs the generator and reads its file back; returns come
// from the test helper. registra adds both measurements for one file, and they run only once main
// has registered them all.
constexpr int kLinhas = 50000;

// Titles numbered as the ERP delivers them; every column of the vocabulary filled.
cobranca::TabelaMemoria titulos(int quantidade) {
    QVariantMap base;
    for (const cobranca::ColunaTitulo& c : cobranca::kColunasTitulo) {
        const bool data = c.tipo == cobranca::TipoColunaTitulo::DataDDMMAA ||
                          c.tipo == cobranca::TipoColunaTitulo::DataDDMMAAAA;
        base.insert(c.nome, data ? (c.largura == 6 ? "020625" : "02062025") : "0");
    }
    base["CODIGO_INSTRUCAO_COBRANCA"] = "01";
    // Header and trailer count too: 3 titles take sequences 2, 3 and 4 in a total of 5.
    base["TOTAL_LINHAS"] = QString::number(quantidade + 2);
    cobranca::TabelaMemoria t;
    for (int i = 0; i < quantidade; ++i) {
        base["SEQUENCIAL_LINHA"] = i + 2;
        // Padded to ten digits after the prefix: row 7 gives 090000000007, the twelve characters
        // the column holds.
        base["NOSSO_NUMERO"] = QStringLiteral("09%1").arg(i, 10, 10, QChar(u'0'));
        base["VALOR"] = QString::number(1000 + i);
        t.acrescenta(base);
    }
    return t;
}

QByteArray remessa(const cobranca::LayoutRegistrado& l) {
    QTemporaryDir pasta;
    // The records a title takes, from a file of one title.
    auto gera = [&](int quantidade) {
        cobranca::TF_ArquivoRemessaDetalhe pedido;
        pedido.*(l.gerador->dados) = titulos(quantidade);
        const QList<int>& aceitos = l.gerador->seletoresAceitos;
        // Selector 1 wins when the generator lists none or accepts it; a list holding just 3 gives
        // 3.
        pedido.rgLayout.ItemIndex = aceitos.isEmpty() || aceitos.contains(1) ? 1 : aceitos.first();
        pedido.NomeArquivo = pasta.filePath("remessa.rem");
        cobranca::GeraRemessa(pedido, *l.gerador);
        QFile f(pedido.NomeArquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Less header and trailer, a one-title file of 5 lines means 3 records per title, hence 16,666
    // titles and 50,000 lines in all. The floor of 1 avoids a division by zero or a negative count
    // when the trial file comes back empty.
    const qsizetype porTitulo = std::max<qsizetype>(1, cobranca::LinhasArquivo(gera(1)).size() - 2);
    return gera(int(kLinhas / porTitulo));
}

void BM_Verifica(benchmark::State& state, const cobranca::DescricaoLeiaute* d, QByteArray bytes) {
    const qsizetype linhas = cobranca::LinhasArquivo(bytes).size();
    qsizetype achados = 0;
    for (auto _ : state) achados = cobranca::VerificaArquivo(*d, bytes).size();
    // kIsRate divides by elapsed time: 50,000 lines in half a second report 100,000.
    state.counters["linhas_por_s"] =
        benchmark::Counter(double(linhas) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["achados"] = double(achados);
}

void BM_Identifica(benchmark::State& state, QByteArray bytes) {
    const qsizetype linhas = cobranca::LinhasArquivo(bytes).size();
    for (auto _ : state) benchmark::DoNotOptimize(cobranca::IdentificaArquivo(bytes));
    state.counters["linhas_por_s"] =
        benchmark::Counter(double(linhas) * state.iterations(), benchmark::Counter::kIsRate);
}

void registra(const std::string& nome, const cobranca::DescricaoLeiaute* d, const QByteArray& bytes) {
    benchmark::RegisterBenchmark(("Verifica/" + nome).c_str(), BM_Verifica, d, bytes)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Identifica/" + nome).c_str(), BM_Identifica, bytes)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    using S = cobranca::DescricaoLeiaute::Sentido;
    // Names such as athena exist in both directions, so the lookup needs the direction too. The
    // files are built before the arguments are read, so a benchmark filter saves measuring time
    // but not this work.
    for (const cobranca::LayoutRegistrado& l : cobranca::LayoutsRegistrados())
        registra("remessa/" + l.nome.toStdString(), cobranca::DescricaoPorNome(l.nome, S::Remessa),
                 remessa(l));
    for (const cobranca::LeiauteRetorno* l : cobranca::LeiautesRetorno())
        registra("retorno/" + l->nome.toStdString(), cobranca::DescricaoPorNome(l->nome, S::Retorno),
                 teste::arquivoSintetico(*l, kLinhas - 4));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
