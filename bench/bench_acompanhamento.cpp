// The follow-up report over a million titles sent and a million answers: one account and one
// month, as finance staff ask it each morning. The rows are generated inside the database
// (SQLite always; PostgreSQL when COBRANCA_TESTE_PG names a server).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <iostream>

#include "acompanhamento/acompanhamento.h"
#include "comum/banco_teste.h"
#include "frame/global_library.h"

using namespace cobranca;

namespace {

// Titles are numbered from 0 to kTitulos - 1. It must stay a multiple of kPorRemessa, or the last
// titles would point to a remittance that was not generated.
constexpr int kTitulos = 1000000;
// The SQL in gera also holds this size as plain numbers: i % 1000 for the record, 1000 titles,
// 1002 records and a total of 100000. A new value here has to be carried into all of them.
constexpr int kPorRemessa = 1000;  // 1000 remittances, one account each, 20 accounts
constexpr int kContas = 20;

// A failed statement ends the whole process, since timings over a half-filled database would mean
// nothing.
void executa(const QString& sql) {
    QSqlQuery q(conexao());
    if (!q.exec(sql)) {
        std::cerr << q.lastError().text().toStdString() << "\n" << sql.toStdString() << "\n";
        std::exit(1);
    }
}

// Remittance r: account 1000 + r % 20, dated 01/01/2025 + r / 3 days. Title i: remittance
// i / 1000, record i % 1000 + 2. Answer of title i: none for i % 7 == 0; otherwise confirmed,
// refused, settled or written off by i % 4; plus one answer in a hundred for a title nobody sent.
void gera() {
    const bool pg = dialeto().tipo() == Dialeto::Tipo::PostgreSQL;
    // The upper bound is inclusive in both dialects, so callers pass the row count minus one: 999
    // gives the numbers 0 to 999.
    const QString serie = pg ? QStringLiteral("generate_series(0, %1) AS s(i)")
                             : QStringLiteral("n");
    const QString recursiva =
        pg ? QString() : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                        "FROM n WHERE i < %1) ");
    // The argument is SQL text, not a value: it is pasted into the expression, and the database
    // works out the date for each row. For remittance 180 the offset is 60 days, which gives 2
    // March 2025.
    auto dia = [&](const QString& remessa) {
        return pg ? QStringLiteral("DATE '2025-01-01' + (%1 / 3)::int").arg(remessa)
                  : QStringLiteral("date('2025-01-01', '+' || (%1 / 3) || ' days')").arg(remessa);
    };
    const QString div = pg ? "div(i, %1)" : "(i / %1)";
    const QString remessaDe = QString(div).arg(kPorRemessa);
    // Account numbers are stored as text, the form in which the report's filter gives them. Title
    // 5432 falls in remittance 5, hence account '1005'.
    auto conta = [](const QString& remessa) {
        return "CAST(1000 + (" + remessa + " % " + QString::number(kContas) + ") AS VARCHAR(20))";
    };
    const QString contaDe = conta(remessaDe);
    // The three inserts share one transaction. Remittances go first, then titles, then answers,
    // because the later rows carry ids computed for the earlier ones.
    Transacao t;
    executa(recursiva.arg(kTitulos / kPorRemessa - 1) +
            "INSERT INTO cobranca.REMESSA_ENVIADA (ID_REMESSA_ENVIADA, ARQUIVO, CODIGO_EMPRESA, "
            "CODIGO_BANCO, NUMERO_CONTA, LEIAUTE, SELETOR, DATA_HORA, DATA_REMESSA, REGISTROS, "
            "TITULOS, VALOR_TOTAL) " +
            "SELECT i + 1, 'CB' || i || '.REM', 1, 237, " + conta("i") + ", 'bradesco', 1, " + dia("i") + ", " + dia("i") + ", 1002, 1000, 100000 FROM " +
            serie.arg(kTitulos / kPorRemessa - 1));
    // Title 12345 goes to remittance id 13, record 347, with receivable number 12346. Records
    // start at 2, which leaves number 1 free for the file's header.
    executa(recursiva.arg(kTitulos - 1) +
            "INSERT INTO cobranca.TITULO_ENVIADO (ID_REMESSA_ENVIADA, REGISTRO, CODIGO_EMPRESA, "
            "CODIGO_BANCO, NUMERO_CONTA, DATA_REMESSA, SEQUENCIAL_TITULO_RECEBER, NOSSO_NUMERO, "
            "NOSSO_NUMERO_BASE, SEU_NUMERO, NUMERO_TITULO, INSTRUCAO, VALOR) SELECT " +
            remessaDe + " + 1, (i % 1000) + 2, 1, 237, " + contaDe + ", " + dia(remessaDe) +
            ", i + 1, 'N' || i, 'B' || i, 'S' || i, 'T' || i, '01', 100 FROM " +
            serie.arg(kTitulos - 1));
    // An answer without a sent title keeps its return file and line but has null links to the
    // remittance, the record and the receivable. As 100 is a multiple of 4, rows with i % 100 = 99
    // also have i % 4 = 3, so they all carry occurrence 9.
    executa(recursiva.arg(kTitulos - 1) +
            "INSERT INTO cobranca.RESPOSTA_BANCO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, "
            "ID_REMESSA_ENVIADA, REGISTRO, CODIGO_EMPRESA, CODIGO_BANCO, NUMERO_CONTA, LINHA, "
            "SEQUENCIAL_TITULO_RECEBER, NOSSO_NUMERO, SEU_NUMERO, CODIGO_OCORRENCIA, "
            "DESCRICAO_OCORRENCIA, MOTIVO_REJEICAO, LIQUIDA, DATA_MOVIMENTO, VALOR_PAGO, "
            "VALOR_DESCONTO, VALOR_ACRESCIMO) SELECT i + 1, " + remessaDe + " + 1, "
            "CASE WHEN i % 100 = 99 THEN NULL ELSE " + remessaDe + " + 1 END, "
            "CASE WHEN i % 100 = 99 THEN NULL ELSE (i % 1000) + 2 END, 1, 237, " + contaDe +
            ", i % 1000 + 1, CASE WHEN i % 100 = 99 THEN NULL ELSE i + 1 END, 'N' || i, "
            "'S' || i, CASE i % 4 WHEN 0 THEN 2 WHEN 1 THEN 3 WHEN 2 THEN 6 ELSE 9 END, 'X', "
            "CASE WHEN i % 4 = 1 THEN 'Carteira inválida' ELSE '' END, "
            "CASE WHEN i % 4 = 2 THEN 1 ELSE 0 END, " + dia(remessaDe + " + 5") +
            ", CASE WHEN i % 4 = 2 THEN 100 ELSE 0 END, 0, 0 FROM " + serie.arg(kTitulos - 1) +
            " WHERE i % 7 <> 0");
    t.confirma();
    // The planner has no statistics for rows just loaded in bulk; without them it could choose a
    // poor plan and the report's time would say little.
    executa(pg ? "ANALYZE" : "ANALYZE cobranca");
}

void relatorioContaMes(benchmark::State& estado, QString servidor) {
    auto* sessao = TGlobal_Library::instancia();
    // All benchmarks run after every backend has been prepared, so the session may still be on the
    // last one. Reconnecting here stays outside the timed loop.
    if (!sessao->conectado() || sessao->servidor() != servidor)
        sessao->conecta(servidor, "", "", "1");
    // Remittances 185, 205, 225, 245 and 265 belong to account 1005 and are dated in March 2025,
    // which makes 5000 titles sent.
    FiltroAcompanhamento f;
    f.conta = "1005";
    f.desde = QDate(2025, 3, 1);
    f.ate = QDate(2025, 3, 31);
    // A fixed day instead of the clock's, so that the question is the same whenever the benchmark
    // runs.
    f.hoje = QDate(2025, 12, 31);
    size_t linhas = 0;
    for (auto _ : estado) {
        const std::vector<TituloAcompanhado> r = RelatorioAcompanhamento(f);
        linhas = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    // A plain value with no rate flag: the size of the last report, not a sum over the iterations.
    estado.counters["titulos"] = double(linhas);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TGlobal_Library::cria();
    for (const std::string& backend : teste::backends()) {
        // Each database is created and filled before any benchmark runs, even for a backend that
        // the command line filters out. The connection must come before gera, whose statements run
        // on the current session.
        const QString servidor = teste::bancoNovo(backend);
        TGlobal_Library::instancia()->conecta(servidor, "", "", "1");
        GaranteAcompanhamento();
        gera();
        benchmark::RegisterBenchmark(("RelatorioContaMes/" + backend).c_str(), relatorioContaMes,
                                     servidor)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    teste::liberaBancos();
    TGlobal_Library::libera();
    return 0;
}
