// A Bradesco return imported by name against many open titles of the bank (50,000 lines
// against 1,000,000 titles on SQLite; 10,000 against 100,000 on PostgreSQL, with
// COBRANCA_TESTE_PG), and the host program's path (the return service) over the demo database
// with a 50,000-line copy of its Bradesco return. Reports lines per second of the whole import:
// parser, lookups, stored lines, log and settled-title marks.
// COBRANCA_BENCH_LINHAS and COBRANCA_BENCH_TITULOS change the sizes (a quick run: 2000 / 20000).
// Lines match their title on the first attempt (60%: the key in the control field), the second
// (30%: the bank number's digits) or the third (10%: titles whose bank number has no digit,
// found only by the printed number); one title in ten sits in a wallet whose printed number
// the database computes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "comum/banco_teste.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "retorno/contrato_importador.h"
#include "retorno/cadastro_retorno.h"
#include "retorno/servico_retorno.h"
#include "demo.h"
#include "esquema.h"

namespace {

using cobranca::Consulta;

// Each title row binds five values, so one statement carries 500 parameters. Databases limit that
// number, which bounds how far this can grow.
constexpr int kPorInsercao = 100;

// An unset, non-numeric, zero or negative variable gives the default, so callers receive a
// positive size as long as padrao is positive.
qint64 tamanho(const char* variavel, qint64 padrao) {
    bool ok = false;
    const qint64 n = qEnvironmentVariable(variavel).toLongLong(&ok);
    return ok && n > 0 ? n : padrao;
}

void executa(const QString& sql) {
    Consulta(sql).executa();
}

// A bank number without digits: only the printed-number comparison can find it.
QString codigoSemDigitos(qint64 chave) {
    QString s;
    // Writes the key in base 26 with the letters A to Z, lowest digit first, each one put in
    // front: 15 gives "QP" and 35 gives "QBJ". Different keys give different codes, and the do
    // loop gives key 0 a letter too.
    do {
        s.prepend(QChar(static_cast<char16_t>(u'A' + chave % 26)));
        chave /= 26;
    } while (chave > 0);
    return "Q" + s;
}

// Used both for the title table and for the file, so the two agree on each key: 15 is "QP" in
// both, 16 is "16".
QString numeroBanco(qint64 chave) {
    return chave % 10 == 5 ? codigoSemDigitos(chave) : QString::number(chave);
}

void cadastro(qint64 titulos) {
    // One transaction covers the whole load; a commit per batch would mean ten thousand commits
    // for a million titles.
    cobranca::Transacao t;
    executa("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'EMPRESA')");
    // The prefix CB and the extension RET agree with the name CB150101.RET given by
    // escreveArquivo; the account below has VALIDA_PREFIXO_EXT_RETORNO switched on.
    executa(
        "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, "
        "PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES (237, 'BRADESCO', "
        "'ex_importa_retorno_cobranca_bradesco', 'CB', 'RET')");
    executa(
        "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO) "
        "VALUES (1, 237, 1234, '5')");
    // The titles refer to this account by its key, 10, while the return is opened with its number,
    // 12345.
    executa(
        "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
        "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, ATIVA, VALIDA_PREFIXO_EXT_RETORNO) "
        "VALUES (10, 1, 1, 12345, '6', 'S', 1)");
    // The two wallets differ only in IMPRIME_BOLETO. Collection kind 1 leads to the first and kind
    // 2 to the second, and the titles choose between them through their kind.
    executa(
        "INSERT INTO KORVA_FIN.CARTEIRA (ID_CARTEIRA, CODIGO_BANCO, CARTEIRA_REMESSA, "
        "CARTEIRA_IMPRESSAO, IMPRIME_BOLETO) VALUES (1, 237, '09', '09', 0), (2, 237, '09', '09', "
        "1)");
    executa(
        "INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, CODIGO_BANCO, "
        "ID_CARTEIRA) VALUES (1, 'BANCO IMPRIME', 237, 1), (2, 'EMPRESA IMPRIME', 237, 2)");
    executa(
        "INSERT INTO KORVA_FIN.PARAMETROS (ID_PARAMETRO, CODIGO_EMPRESA, CODIGO_TIPO_BAIXA, "
        "CODIGO_HISTORICO) VALUES (1, 1, 7, 8)");
    executa(
        "INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, "
        "GERA_REMESSA, LIQUIDA_TITULO) VALUES (60, 'LIQUIDAÇÃO NORMAL', 0, 1)");
    // Ties the bank's code 6, which every settlement line of the file carries as 06, to
    // instruction 60, the one marked as settling the title.
    executa(
        "INSERT INTO KORVA_FIN.INSTRUCAO_BANCO (ID_INSTRUCAO_BANCO, CODIGO_BANCO, "
        "CODIGO_INSTRUCAO, "
        "CODIGO_INSTRUCAO_COBRANCA) VALUES (1, 237, 6, 60)");

    QStringList linhas;
    // Numbers the placeholders by row, so that row 7 reads (:t7, 1, :n7, :v7, 100.00, :e7, 237,
    // 10, :b7). The names must match those bound in the loop below.
    for (int i = 0; i < kPorInsercao; ++i)
        linhas << QString("(:t%1, 1, :n%1, :v%1, 100.00, :e%1, 237, 10, :b%1)").arg(i);
    Consulta insere(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
        "NUMERO_TITULO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
        "SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO) VALUES " +
        linhas.join(", "));
    const QDate vencimento(2025, 1, 10);
    // Batches are always full, so the count rounds up to the next hundred: 20,050 titles asked for
    // become 20,100.
    for (qint64 base = 1; base <= titulos; base += kPorInsercao) {
        for (int i = 0; i < kPorInsercao; ++i) {
            const qint64 k = base + i;
            const QString n = QString::number(i);
            // Keys ending in 0 take kind 2 and so the second wallet; keys ending in 5 take a bank
            // number made of letters. The two groups never overlap.
            insere.bind("t" + n, k)
                .bind("n" + n, "NF" + QString::number(k))
                .bind("v" + n, vencimento)
                .bind("e" + n, k % 10 == 0 ? 2 : 1)
                .bind("b" + n, numeroBanco(k));
        }
        insere.executa();
    }
    t.confirma();
}

// The return file: header, linhas settlements spread over the titles, trailer.
QString escreveArquivo(const QString& pasta, qint64 titulos, int linhas) {
    // Positions count from 1, as in record layouts. The text overwrites as many characters as it
    // has, so the record stays at 400 only while the field ends within it.
    auto campo = [](QString& r, int de, const QString& texto) {
        r.replace(de - 1, texto.size(), texto);
    };
    QByteArray bytes;
    QString cabecalho(400, ' ');
    campo(cabecalho, 1, "02RETORNO01COBRANCA");
    campo(cabecalho, 77, "237BRADESCO");
    campo(cabecalho, 395, "000001");
    bytes += cobranca::paraCp1252(cabecalho) + "\r\n";
    // Spreads the lines evenly: 1,000,000 titles over 50,000 lines give a step of 20. There must
    // be at least as many titles as lines, or the step falls to 0 and the keys no longer spread.
    const qint64 passo = titulos / linhas;
    for (int i = 1; i <= linhas; ++i) {
        // Of every ten lines, the remainders 0 to 5 are for the first attempt, 6 to 8 for the
        // second and 9 for the third.
        const int tipo = i % 10;
        // A title for each kind of line: one whose number has no digit for the third attempt.
        qint64 k = static_cast<qint64>(i) * passo - (passo >= 10 ? 3 : 0);
        if (tipo == 9)
            k = k - k % 10 + 5;
        else if (k % 10 == 5)
            ++k;
        QString r(400, ' ');
        campo(r, 1, "1");
        campo(r, 21, "00090123400123456");
        // Lines meant for a later attempt carry zeros in place of the key, so the control field
        // cannot identify their title.
        const QString chave =
            tipo <= 5 ? QString::number(k).rightJustified(15, '0') : QString(15, '0');
        campo(r, 38, "0000000010" + chave);
        // For the second attempt the number is padded with zeros: key 117 becomes 00000000117
        // while the table holds 117, so the texts differ and only the digits agree.
        campo(r, 71,
              tipo <= 5 || tipo == 9 ? numeroBanco(k).leftJustified(11, ' ')
                                     : QString::number(k).rightJustified(11, '0'));
        campo(r, 109, "06150125");
        campo(r, 176, "0000000000250");
        // This is 100.00 in cents, the value given to every title in cadastro.
        campo(r, 254, "0000000010000");
        campo(r, 296, "160125");
        // The header is record 1, so settlement i is record i + 1 and the trailer is linhas + 2.
        campo(r, 395, QString::number(i + 1).rightJustified(6, '0'));
        bytes += cobranca::paraCp1252(r) + "\r\n";
    }
    QString trailer(400, ' ');
    campo(trailer, 1, "9201237");
    campo(trailer, 395, QString::number(linhas + 2).rightJustified(6, '0'));
    bytes += cobranca::paraCp1252(trailer) + "\r\n";
    const QString caminho = pasta + "/CB150101.RET";
    // Its destructor closes the file on return, so all bytes are written out before the import
    // opens it.
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return caminho;
}

void importa(benchmark::State& estado, const std::string& backend, qint64 titulos, int linhas) {
    const QString servidor = teste::bancoNovo(backend);
    cobranca::TGlobal_Library::cria();
    cobranca::TGlobal_Library::instancia()->conecta(servidor, "", "", "1");
    QElapsedTimer relogio;
    relogio.start();
    cadastro(titulos);
    std::fprintf(stderr, "%s: %lld títulos gerados em %.1f s\n", backend.c_str(),
                 static_cast<long long>(titulos), relogio.elapsed() / 1000.0);
    QTemporaryDir pasta;
    const QString arquivo = escreveArquivo(pasta.path(), titulos, linhas);
    cobranca::RoteiroMensagens roteiro;
    cobranca::ConjuntoDados registro;
    cobranca::AbreCadastroRetorno(registro, cobranca::NovoRetorno(237, 12345));
    cobranca::ContratoImportador importacao;
    // Only the address is kept, so registro has to outlive importacao; declaring it first ensures
    // that.
    importacao.CadastroRetorno = &registro;
    importacao.ArquivoImportado = arquivo;
    importacao.rgLayout.ItemIndex = 1;
    std::array<qint64, 5> tentativas{};
    for (auto _ : estado) {
        // The cleanup before each import is not timed, and it lets the line count below be checked
        // against a single file.
        estado.PauseTiming();
        importacao.ExcluiLinhasRetorno();
        estado.ResumeTiming();
        // The lookups' context is the import's own; kept here only to read its counts.
        cobranca::ContratoImportador::Lote lote(importacao);
        // An import that lost lines would look faster than it is, so it is reported as an error
        // instead of a rate.
        if (!importacao.ImportaPeloNome() || importacao.cdsRetorno.quantidade() != linhas) {
            estado.SkipWithError("a importação não trouxe todas as linhas");
            break;
        }
        // Copied into an array declared outside the loop, because lote ends with the iteration and
        // the counters are filled after it.
        tentativas = importacao.contextoAtual()->tentativas();
    }
    // The rate divides by wall-clock time, as main asks for UseRealTime; work done in a PostgreSQL
    // server would not show in this process's CPU time.
    estado.counters["linhas/s"] =
        benchmark::Counter(double(linhas) * estado.iterations(), benchmark::Counter::kIsRate);
    // The file is built for a 60/30/10 split, so 50,000 lines should show about 30,000, 15,000 and
    // 5,000 here, with no line lacking a title. Other figures mean the lookups or the data have
    // changed.
    estado.counters["1a"] = double(tentativas[1]);
    estado.counters["2a"] = double(tentativas[2]);
    estado.counters["3a"] = double(tentativas[3]);
    estado.counters["sem_titulo"] = double(tentativas[0]);
    cobranca::TGlobal_Library::instancia()->desconecta();
}

// The demo's Bradesco return grown to linhas settlement lines (its own lines over and over),
// with the sequence numbers and the trailer's count to match.
QString arquivoDemo(const QString& pasta, int linhas) {
    // The model is one of the files that carregaDemo leaves in pasta, so the demo must be loaded
    // first.
    QFile modelo(QDir(pasta).filePath(cobranca::esquema::demo::kArquivoRetornoBradesco));
    modelo.open(QIODevice::ReadOnly);
    QList<QByteArray> registros = modelo.readAll().split('\n');
    // Splitting at the line feed leaves a carriage return on each record and an empty piece after
    // the last one; both are removed so that the first and last entries really are header and
    // trailer. At least one settlement must remain between them, as its count is used as a divisor
    // below.
    for (QByteArray& r : registros) r = r.trimmed();
    registros.removeAll(QByteArray());
    const QByteArray cabecalho = registros.takeFirst();
    const QByteArray trailer = registros.takeLast();
    // Keeps the first 394 bytes and rewrites the six-digit sequence number in columns 395 to 400.
    auto sequencia = [](QByteArray r, int n) {
        return r.left(394) + QByteArray::number(n).rightJustified(6, '0');
    };
    QByteArray bytes = cabecalho + "\r\n";
    for (int i = 0; i < linhas; ++i)
        bytes += sequencia(registros[i % registros.size()], i + 2) + "\r\n";
    QByteArray fim = sequencia(trailer, linhas + 2);
    // Offset 17 is column 18: eight digits with the number of settlements, 00050000 for 50,000
    // lines.
    fim.replace(17, 8, QByteArray::number(linhas).rightJustified(8, '0'));
    bytes += fim + "\r\n";
    const QString caminho =
        QDir(pasta).filePath("grande/" + QString(cobranca::esquema::demo::kArquivoRetornoBradesco));
    // The copy keeps the model's file name but sits in a subfolder, so the model is not
    // overwritten. The folder must exist before the file is opened.
    QDir(pasta).mkpath("grande");
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return caminho;
}

// What `cobranca retorno novo` and `cobranca retorno importar` do, on the demo database.
void importaDemo(benchmark::State& estado, int linhas) {
    const QString servidor = teste::bancoNovo("sqlite");
    cobranca::TGlobal_Library::cria();
    cobranca::TGlobal_Library::instancia()->conecta(servidor, "", "", "1");
    QTemporaryDir pasta;
    cobranca::esquema::carregaDemo(cobranca::conexao(), pasta.path());
    const QString arquivo = arquivoDemo(pasta.path(), linhas);
    cobranca::RoteiroMensagens roteiro;
    cobranca::ServicoRetorno servico(nullptr);
    for (auto _ : estado) {
        // Every iteration imports into a return of its own, created off the clock, so only
        // retornoImportar is measured.
        estado.PauseTiming();
        const QVariantMap novo = servico.retornoNovo(
            {{"banco", 237}, {"conta", cobranca::esquema::demo::kNumeroContaBradesco}});
        estado.ResumeTiming();
        const QVariantMap r = servico.retornoImportar(
            {{"retorno", novo.value("retorno")}, {"arquivo", arquivo}, {"layout", -1}});
        if (!r.value("importado").toBool() || r.value("linhas").toInt() != linhas) {
            estado.SkipWithError("a importação não trouxe todas as linhas");
            break;
        }
    }
    estado.counters["linhas/s"] =
        benchmark::Counter(double(linhas) * estado.iterations(), benchmark::Counter::kIsRate);
    cobranca::TGlobal_Library::instancia()->desconecta();
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is built, which is when Qt picks its platform plugin. A
    // value already in the environment is respected.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int linhasDemo = static_cast<int>(tamanho("COBRANCA_BENCH_LINHAS", 50000));
    benchmark::RegisterBenchmark(
        ("importacao_demo/" + std::to_string(linhasDemo) + "_linhas/sqlite").c_str(),
        [linhasDemo](benchmark::State& s) { importaDemo(s, linhasDemo); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
    for (const std::string& backend : teste::backends()) {
        const bool sqlite = backend == "sqlite";
        const int linhas =
            static_cast<int>(tamanho("COBRANCA_BENCH_LINHAS", sqlite ? 50000 : 10000));
        const qint64 titulos = tamanho("COBRANCA_BENCH_TITULOS", sqlite ? 1000000 : 100000);
        // The lambda copies the loop variables because it runs only after the loop has ended. The
        // single fixed iteration also keeps the costly loading of titles from being repeated while
        // the library searches for an iteration count.
        benchmark::RegisterBenchmark(("importacao/" + std::to_string(linhas) + "_linhas/" +
                                      std::to_string(titulos) + "_titulos/" + backend)
                                         .c_str(),
                                     [backend, titulos, linhas](benchmark::State& s) {
                                         importa(s, backend, titulos, linhas);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    teste::liberaBancos();
    return 0;
}
