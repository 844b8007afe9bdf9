// Every registered remittance generator, under each selector it takes, writing many rows from an
// in-memory dataset: rows per second, and how much the process's peak memory grows while the
// file is written (it must not grow with the rows).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "cobranca/remessa.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

namespace {

// kB of a field of /proc/self/status (VmRSS, VmHWM).
double memoriaKb(const char* campo) {
    // A matching line reads like "VmRSS:   12345 kB": stod skips the blanks and stops at the unit,
    // giving 12345. The result is 0 where the file or the field does not exist, as on systems
    // other than Linux.
    std::ifstream f("/proc/self/status");
    std::string linha;
    const std::string prefixo = std::string(campo) + ":";
    while (std::getline(f, linha))
        if (linha.rfind(prefixo, 0) == 0) return std::stod(linha.substr(prefixo.size()));
    return 0;
}

// Resets VmHWM to the current RSS, so that the next peak is the writer's own.
void zeraPico() {
    // The value reaches the kernel when the stream is closed on return. If the write is refused,
    // the old peak stays and the growth measured later includes the building of the dataset.
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

// A value of each kind for the columns the base row below does not give.
QVariantMap vocabulario() {
    QVariantMap l;
    for (const cobranca::ColunaTitulo& c : cobranca::kColunasTitulo) {
        QString v;
        // Each value has the form its column's kind requires, such as six digits for a short date
        // and eight for a long one. There is no default case, so a new kind would leave its
        // columns empty until it is added here.
        switch (c.tipo) {
            case cobranca::TipoColunaTitulo::Texto:
                v = QStringLiteral("X");
                break;
            case cobranca::TipoColunaTitulo::Digitos:
            case cobranca::TipoColunaTitulo::Centavos:
                v = QStringLiteral("1");
                break;
            case cobranca::TipoColunaTitulo::Inteiro:
            case cobranca::TipoColunaTitulo::Decimal:
                v = QStringLiteral("0");
                break;
            case cobranca::TipoColunaTitulo::DataDDMMAA:
            case cobranca::TipoColunaTitulo::DataDDMMAAouAAAAMMDD:
                v = QStringLiteral("020625");
                break;
            case cobranca::TipoColunaTitulo::DataDDMMAAAA:
                v = QStringLiteral("02062025");
                break;
        }
        l.insert(QString::fromLatin1(c.nome), v);
    }
    return l;
}

cobranca::TabelaMemoria titulos(int quantidade) {
    QVariantMap base = vocabulario();
    // Inserting a map replaces the values of keys already present, so these win over the generic
    // ones. The total of lines counts a header and a trailer: 100,000 titles give 100002. The
    // fields left empty here, apart from the invoice key, are filled for every row below.
    base.insert(QVariantMap{
        {"CODIGO_EMPRESA_BANCO", "4567890"},
        {"CODIGO_BANCO_REMESSA", "237"},
        {"INSCRICAO_EMPRESA", "61234567000117"},
        {"TIPO_INSCRICAO_EMPRESA", "02"},
        {"DATA_VENCIMENTO_240", "02072025"},
        {"DIAS_PROTESTO", "0"},
        {"PORCENTAGEM_MULTA", "2"},
        {"PORCENTAGEM_MORA_DIARIA", "0003"},
        {"NOME_EMPRESA", "Distribuidora Exemplo"},
        {"DATA_REMESSA", "060625"},
        {"NUMERO_REMESSA", "128"},
        {"CARTEIRA_IMPRESSAO", "009"},
        {"PREFIXO_AGENCIA", "3381"},
        {"CONTA_CORRENTE", "45120"},
        {"DIGITO_CONTA_CORRENTE", "7"},
        {"PORCENTAGEM_MULTA_CHAR", "0200"},
        {"IMPRIME_BOLETO", "1"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"DATA_VENCIMENTO", "020725"},
        {"VALOR", "0000000125000"},
        {"ESPECIE_BOLETO", "DM"},
        {"ACEITE_COBRANCA", "S"},
        {"DATA_EMISSAO", "020625"},
        {"INSTRUCAO_1", "00"},
        {"INSTRUCAO_2", "00"},
        {"VALOR_MORA_DIARIA", "0000000000042"},
        {"DATA_DESCONTO", "000000"},
        {"POSSUE_APENAS_INST_ABATIMENTO", "0"},
        {"TIPO_COBRANCA", "2"},
        {"VALOR_DESCONTO", "0000000001000"},
        {"VALOR_ABATIMENTO", "0000000000500"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio de Peças São João Ltda"},
        {"ENDERECO_CLIENTE", "Rua Tiradentes, 1500 - Sala 3"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "SP"},
        {"CEP_CLIENTE", "01310100"},
        {"IMPRIME_SACADOR_AVALISTA", "1"},
        {"SACADOR_AVALISTA", "Fundo de Recebíveis Exemplo"},
        {"CHAVE_ACESSO_NFE", ""},
        {"TOTAL_LINHAS", QString::number(quantidade + 2)},
        {"SEU_NUMERO", ""},
        {"NOSSO_NUMERO", ""},
        {"NUMERO_TITULO", ""},
        {"SEQUENCIAL_LINHA", ""},
        {"LAYOUT_REMESSA", 1},
    });
    cobranca::TabelaMemoria t;
    t.acrescenta(base);
    // The base row is added only to set up the columns and to obtain its values in column order.
    // It is then taken out as the template, which leaves the table with exactly quantidade rows.
    const QVariantList modelo = t.linhas.takeFirst();
    // Column positions are looked up once, so the loop writes by index and not by name.
    const qsizetype seu = t.indiceColuna("SEU_NUMERO");
    const qsizetype nosso = t.indiceColuna("NOSSO_NUMERO");
    const qsizetype numero = t.indiceColuna("NUMERO_TITULO");
    const qsizetype sequencia = t.indiceColuna("SEQUENCIAL_LINHA");
    const qsizetype layout = t.indiceColuna("LAYOUT_REMESSA");
    const qsizetype chave = t.indiceColuna("CHAVE_ACESSO_NFE");
    t.linhas.reserve(quantidade);
    for (int i = 0; i < quantidade; ++i) {
        // Qt containers share their data until written to, so the long texts common to all rows
        // are not duplicated for each one; only the changed fields cost memory of their own.
        QVariantList l = modelo;
        // Row 42 gets 0000000003000000000000042, 25 characters, and below it the bank number
        // 090000000042. The padding keeps the widths fixed whatever the row.
        l[seu] = QStringLiteral("0000000003%1").arg(i, 15, 10, QChar(u'0'));
        l[nosso] = QStringLiteral("09%1").arg(i, 10, 10, QChar(u'0'));
        l[numero] = QStringLiteral("%1-01").arg(i);
        l[sequencia] = i + 2;
        if (i % 10 == 0) {  // one row in ten carries an invoice key
            l[layout] = 2;
            // 25 fixed digits and 19 from the row number make the 44 digits of an invoice access
            // key.
            l[chave] = QStringLiteral("3525061122233300018155001%1").arg(i, 19, 10, QChar(u'0'));
        }
        t.linhas.append(std::move(l));
    }
    return t;
}

void BM_Remessa(benchmark::State& state, const cobranca::LayoutRegistrado* layout, int seletor) {
    const int linhas = static_cast<int>(state.range(0));
    QTemporaryDir pasta;
    cobranca::TF_ArquivoRemessaDetalhe pedido;
    // The whole dataset is in memory before the clock starts, so reading titles from a database
    // has no part in the result.
    pedido.qryRemessaCNAB400 = titulos(linhas);
    pedido.rgLayout.ItemIndex = seletor;
    pedido.NomeArquivo = pasta.filePath("CB060601.REM");
    // What a layout reads from the database besides the titles (the company, the bank).
    pedido.Q_Parametros.acrescenta({{"RAZAO_SOCIAL", "DISTRIBUIDORA EXEMPLO LTDA"}});
    pedido.Q_Banco.acrescenta({{"CODIGO_BANCO", "453"}});
    // Taken before the first write: what the process holds with the dataset loaded, and the peak
    // reached while building it. They give the scale against which the growth is read.
    const double rssComDados = memoriaKb("VmRSS");
    const double picoMontagem = memoriaKb("VmHWM");
    double crescimento = 0;
    double picoGeracao = 0;
    for (auto _ : state) {
        // The reset comes before the reading, because the peak from building the dataset could
        // otherwise hide what the writer uses. With 300 MB resident beforehand and a peak of 304
        // MB, the growth is 4 MB.
        zeraPico();
        const double antes = memoriaKb("VmRSS");
        cobranca::GeraRemessa(pedido, *layout->gerador);
        // The largest figure over the iterations is kept, so one heavy pass is not lost among
        // lighter ones.
        picoGeracao = std::max(picoGeracao, memoriaKb("VmHWM"));
        crescimento = std::max(crescimento, memoriaKb("VmHWM") - antes);
    }
    state.counters["linhas_por_s"] =
        benchmark::Counter(double(linhas) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["rss_com_dados_MB"] = rssComDados / 1024;
    state.counters["pico_montagem_MB"] = picoMontagem / 1024;
    state.counters["pico_geracao_MB"] = picoGeracao / 1024;
    state.counters["crescimento_MB"] = crescimento / 1024;
    // Read while pasta still exists, as the temporary folder is deleted with its contents when the
    // function returns.
    state.counters["arquivo_MB"] = QFile(pedido.NomeArquivo).size() / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
    // The address of l is used after this loop has ended, so the registry must hand out its
    // lasting elements and not a temporary list.
    for (const cobranca::LayoutRegistrado& l : cobranca::LayoutsRegistrados())
        for (int seletor : l.gerador->seletoresAceitos) {
            const std::string nome =
                QStringLiteral("Remessa/%1/seletor:%2").arg(l.nome).arg(seletor).toStdString();
            // One iteration writes the 100,000 rows once; a fixed count also avoids rebuilding the
            // dataset while the library looks for a suitable number.
            benchmark::RegisterBenchmark(nome.c_str(), BM_Remessa, &l, seletor)
                ->Arg(100000)
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    // A mistyped option stops the program here, before the long runs begin.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
