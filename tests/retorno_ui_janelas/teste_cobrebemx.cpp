/*
 * Writes small fixed-width return files to a temporary folder and checks what
 * ContaCorrenteCobreBemX loads from them. A test builds the records, saves them with grava, points
 * a component at the folder, name and layout with componente, and calls CarregaArquivosRetorno.
 * The results are then read from OcorrenciasCobranca, and the skipped records from
 * RegistrosIgnorados. The file must exist and the component's fields must be set before the load.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "comum/registros_retorno.h"
#include "frame/cp1252.h"
#include "frame/erro.h"
#include "retorno/cobrebemx.h"

using namespace cobranca;

namespace {

using teste::registro;

// Every test gets a fresh fixture and so an empty folder, which keeps the wildcard test from
// picking up files of the others.
class CobreBemX : public ::testing::Test {
  protected:
    // Returns the name so that the call can sit inside componente. It uses EXPECT because ASSERT
    // works only in void functions, and the file is closed on return, so a load sees its full
    // content.
    QString grava(const QString& nome, const QStringList& linhas) {
        QByteArray bytes;
        for (const QString& l : linhas) bytes += paraCp1252(l) + "\r\n";
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return nome;
    }
    // The configured account carries its check digit, while the occurrences are expected to show
    // the number found in the file.
    ContaCorrenteCobreBemX componente(const QString& arquivo, const QString& layout) {
        ContaCorrenteCobreBemX c;
        c.CodigoAgencia = "1234-3";
        c.NumeroContaCorrente = "12345-5";
        c.ArquivoRetorno.Diretorio = pasta.path();
        c.ArquivoRetorno.Arquivo = arquivo;
        c.ArquivoRetorno.Layout = layout;
        c.OcorrenciasCobranca.Clear();
        return c;
    }
    QTemporaryDir pasta;
};

// Bradesco CNAB 400: header 0/2 with the bank at 77-79; details type 1.
QStringList retorno400() {
    // One text may cover neighbouring fields: 06151225 at 109 is occurrence 06 followed by the
    // date 15/12/25. The second detail has a zero credit date and, at 319, two reasons packed as
    // 0810.
    return {
        registro({{1, "02RETORNO01COBRANCA"}, {77, "237BRADESCO"}}, 400),
        registro({{1, "1"},
                  {30, "0012345"},
                  {38, "0000000001000000000000004"},
                  {71, "00000001004"},
                  {109, "06151225"},
                  {176, "0000000000195"},
                  {189, "0000000000010"},
                  {254, "0000000012345"},
                  {296, "161225"},
                  {395, "000002"}},
                 400),
        registro({{1, "1"},
                  {30, "0012345"},
                  {38, "0000000001000000000000007"},
                  {71, "00000001007"},
                  {109, "03151225"},
                  {296, "000000"},
                  {319, "0810"},
                  {395, "000003"}},
                 400),
        registro({{1, "9201237"}, {395, "000004"}}, 400),
    };
}

// FEBRABAN CNAB 240 of bank 001: file header, lot header with the credit date, T and U.
QStringList retorno240() {
    // T 06 at column 14 is the segment letter, a blank and the occurrence at 16-17. The U segment
    // ends in eight zeros where its credit date would be, which forces the lot's date, and the
    // second T has no U after it.
    return {
        registro({{1, "00100000"}}, 240),
        registro({{1, "00100011"}, {200, "17122025"}}, 240),
        registro({{1, "00100013"},
                  {9, "00001"},
                  {14, "T 06"},
                  {24, "000000011223"},
                  {38, "12345670000000099"},
                  {106, "0000000003000000000000099"},
                  {199, "000000000000250"}},
                 240),
        registro({{1, "00100013"},
                  {14, "U 06"},
                  {78, "000000000010000"},
                  {108, "000000000000050"},
                  {138, "1512202500000000"}},
                 240),
        registro({{1, "00100013"},
                  {14, "T 03"},
                  {24, "000000011223"},
                  {38, "12345670000000100"},
                  {106, "0000000003000000000000100"},
                  {214, "08"}},
                 240),
        registro({{1, "00100015"}}, 240),
        registro({{1, "00199999"}}, 240),
    };
}

}  // namespace

TEST_F(CobreBemX, Cnab400) {
    auto c = componente(grava("CB151201.RET", retorno400()), "CNAB400");
    c.CarregaArquivosRetorno();
    // Checked before the references below are taken from the list.
    ASSERT_EQ(c.OcorrenciasCobranca.Count(), 2);
    const auto& liquidacao = c.OcorrenciasCobranca.Item(0);
    EXPECT_EQ(liquidacao.NumeroControle, "0000000001000000000000004");
    EXPECT_EQ(liquidacao.NossoNumero, "00000001004");
    EXPECT_EQ(liquidacao.CodigoOcorrencia, "06");
    // The two-digit year of the file comes out with four digits.
    EXPECT_EQ(liquidacao.DataOcorrencia, "15/12/2025");
    // Cents again: 0000000000195 gives 1.95.
    EXPECT_DOUBLE_EQ(liquidacao.ValorTaxaCobranca, 1.95);
    EXPECT_DOUBLE_EQ(liquidacao.ValorOutrasDespesas, 0.10);
    EXPECT_DOUBLE_EQ(liquidacao.ValorPago, 123.45);
    EXPECT_EQ(liquidacao.DataCredito, "16/12/2025");
    EXPECT_TRUE(liquidacao.Pagamento);
    // Leading zeros are dropped: 0012345 becomes 12345.
    EXPECT_EQ(liquidacao.ContaCorrente, "12345");
    EXPECT_TRUE(liquidacao.MotivosOcorrencia.isEmpty());
    // Lines count from 1 with the header included.
    EXPECT_EQ(liquidacao.Linha, 2);

    const auto& recusa = c.OcorrenciasCobranca.Item(1);
    EXPECT_EQ(recusa.CodigoOcorrencia, "03");
    EXPECT_FALSE(recusa.Pagamento);
    // A date of six zeros is given as an empty text, not as a date.
    EXPECT_EQ(recusa.DataCredito, "");
    // 0810 is cut into the two-digit reasons 08 and 10.
    ASSERT_EQ(recusa.MotivosOcorrencia.size(), 2);
    EXPECT_EQ(recusa.MotivosOcorrencia[0].Codigo, "08");
    EXPECT_EQ(recusa.MotivosOcorrencia[0].Descricao, "Nosso número inválido");
    EXPECT_EQ(recusa.MotivosOcorrencia[1].Descricao, "Carteira inválida");
}

TEST_F(CobreBemX, Febraban240) {
    auto c = componente(grava("RET240.RET", retorno240()), "FEBRABAN240");
    c.CarregaArquivosRetorno();
    // Two T segments and one U make two occurrences: a U completes its T and does not count by
    // itself.
    ASSERT_EQ(c.OcorrenciasCobranca.Count(), 2);
    const auto& t = c.OcorrenciasCobranca.Item(0);
    EXPECT_EQ(t.CodigoOcorrencia, "06");
    EXPECT_EQ(t.ContaCorrente, "11223");
    EXPECT_EQ(t.NossoNumero, "12345670000000099");
    EXPECT_EQ(t.NumeroControle, "0000000003000000000000099");
    EXPECT_DOUBLE_EQ(t.ValorTaxaCobranca, 2.50);
    EXPECT_DOUBLE_EQ(t.ValorPago, 100.00);
    EXPECT_DOUBLE_EQ(t.ValorOutrasDespesas, 0.50);
    EXPECT_EQ(t.DataOcorrencia, "15/12/2025");
    // No credit date in the U segment: the lot's.
    EXPECT_EQ(t.DataCredito, "17/12/2025");
    EXPECT_TRUE(t.Pagamento);
    // A T segment without its U: the occurrence without values.
    const auto& sem = c.OcorrenciasCobranca.Item(1);
    EXPECT_EQ(sem.CodigoOcorrencia, "03");
    EXPECT_DOUBLE_EQ(sem.ValorPago, 0);
    ASSERT_EQ(sem.MotivosOcorrencia.size(), 1);
    // Code 08 is worded differently here than in the CNAB 400 test, so the description depends on
    // the layout.
    EXPECT_EQ(sem.MotivosOcorrencia[0].Descricao, "Nosso Número Inválido");
}

TEST_F(CobreBemX, LayoutDoArquivo) {
    // de240 picks which file is written, apart from the layout asked for. The last case pairs a
    // well-formed file with an unknown layout, so only the layout can be the cause of the error.
    struct Caso {
        const char* layout;
        bool de240;
        int ocorrencias;
        bool falha;
    } casos[] = {
        {"", false, 2, false},  // no layout: told by the record width
        {"", true, 2, false},
        {"SIGCB240", true, 2, false},  // Caixa's CNAB 240 reads as FEBRABAN's
        {"CNAB444", false, 0, true},
    };
    for (const auto& caso : casos) {
        // Each pass overwrites X.RET; opening it for writing drops the previous content.
        auto c = componente(grava("X.RET", caso.de240 ? retorno240() : retorno400()), caso.layout);
        if (caso.falha) {
            EXPECT_THROW(c.CarregaArquivosRetorno(), Erro) << caso.layout;
            continue;
        }
        c.CarregaArquivosRetorno();
        EXPECT_EQ(c.OcorrenciasCobranca.Count(), caso.ocorrencias) << caso.layout << caso.de240;
    }
}

// The wildcard loads both files; the second one has its two details spoiled in different ways.
TEST_F(CobreBemX, VariosArquivosERegistrosRuins) {
    grava("CB01.RET", retorno400());
    QStringList segundo = retorno400();
    segundo[1] = segundo[1].left(200);  // a detail cut short is skipped, not fatal
    // QString counts from 0, so position 108 is column 109, the start of the occurrence.
    segundo[2].replace(108, 2, "XX");   // so is a non-numeric occurrence
    grava("CB02.RET", segundo);
    auto c = componente("CB*.RET", "CNAB400");
    c.CarregaArquivosRetorno();
    ASSERT_EQ(c.OcorrenciasCobranca.Count(), 2);
    // Even the last occurrence is from CB01.RET: the second file added none.
    EXPECT_TRUE(c.OcorrenciasCobranca.Item(1).Arquivo.endsWith("CB01.RET"));
    // The two spoiled details are reported here instead of stopping the load.
    EXPECT_EQ(c.RegistrosIgnorados().size(), 2);
    // Clear empties what was loaded; a missing file is an error.
    c.OcorrenciasCobranca.Clear();
    EXPECT_EQ(c.OcorrenciasCobranca.Count(), 0);
    // The same component is reused, so only the file name differs from the load that worked.
    c.ArquivoRetorno.Arquivo = "NAO_EXISTE.RET";
    EXPECT_THROW(c.CarregaArquivosRetorno(), Erro);
}
