// Round trips of the shared database routines on each backend (PostgreSQL when
// COBRANCA_TESTE_PG names a server), over the demo data set.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <iostream>

#include "comum/banco_teste.h"
#include "esquema.h"
#include "frame/consulta.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"

using namespace cobranca;

namespace {

// The session follows the benchmark's backend; it reconnects only when the backend changes.
void conecta(const QString& servidor) {
    auto* sessao = TGlobal_Library::instancia();
    if (sessao->conectado() && sessao->servidor() == servidor) return;
    sessao->conecta(servidor, "", "", "1");
}

void consultaValor(benchmark::State& estado, QString servidor) {
    conecta(servidor);
    for (auto _ : estado) {
        const QVariant v = ConsultaValor("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", 237);
        benchmark::DoNotOptimize(v);
    }
}

void proximoSequencial(benchmark::State& estado, QString servidor) {
    conecta(servidor);
    for (auto _ : estado)
        benchmark::DoNotOptimize(ProximoSequencial("KORVA_FIN.SQ_ARQUIVO_RETORNO"));
}

// A host routine that reads the ledger: the open value of a title.
void valorAberto(benchmark::State& estado, QString servidor) {
    conecta(servidor);
    const QString sql =
        "SELECT " + dialeto().rotina("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO") + "(:t) AS V";
    for (auto _ : estado) {
        Consulta q(sql);
        benchmark::DoNotOptimize(q.bind("t", 11).valorUnico());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TGlobal_Library::cria();
    QTemporaryDir arquivos;
    for (const std::string& backend : teste::backends()) {
        const QString servidor = teste::bancoNovo(backend);
        {
            QSqlDatabase db = teste::conexaoDireta(servidor);
            esquema::carregaDemo(db, arquivos.path());
            const QString nome = db.connectionName();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
        }
        benchmark::RegisterBenchmark(("ConsultaValor/" + backend).c_str(), consultaValor, servidor);
        benchmark::RegisterBenchmark(("ProximoSequencial/" + backend).c_str(), proximoSequencial,
                                     servidor);
        benchmark::RegisterBenchmark(("ValorAberto/" + backend).c_str(), valorAberto, servidor);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    teste::liberaBancos();
    TGlobal_Library::libera();
    return 0;
}
