// The return import checks the file's trailers against its lines before the staged lines are
// stored: a disagreement is shown and kept with the return's errors, and the lines are imported
// all the same. Records placed at the FEBRABAN CNAB 240 positions: lot trailer records 18-23,
// titles 24-29, their total 30-46; file trailer lots 18-23, records 24-29; amount of a title
// 82-96 of its segment T. The four wallets' counts and totals are summed: a finding spans them.
#include <gtest/gtest.h>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "frame/mensagem.h"
#include "retorno/retorno_teste.h"

using namespace cobranca;
using teste::registro;

namespace {

// Runs the whole import against a database: each case stores a return file whose trailers declare
// chosen numbers, then looks at the stored lines, the errors kept for that return and the message
// boxes shown. The disagreement must reach both the log and the user without stopping the import.
class ImportacaoVerificada : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        RetornoTeste::SetUp();
        // Bank 237 is switched to the CNAB 240 importer, since the files built here have 240
        // positions.
        executa(
            "UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
            "'ex_importa_retorno_cobranca_cnab240' WHERE CODIGO_BANCO = 237");
    }
    QStringList erros() {
        Consulta q(
            "SELECT E.LINHA, E.MENSAGEM FROM KORVA_FIN.LOG_RETORNO_ERRO E "
            "JOIN KORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO "
            "WHERE L.SEQUENCIAL_RETORNO = :r ORDER BY E.LINHA");
        // Bound to the current import's return, so errors kept by earlier cases do not show up in
        // this one.
        q.bind("r", importacao->SequencialRetorno()).executa();
        QStringList r;
        while (q.proxima()) r << q.valor(0).toString() + ": " + q.valor(1).toString();
        return r;
    }
};

// One title of 12000 cents in one lot: six records.
QStringList retorno(const char* registrosLote, const char* titulos, const char* valor,
                    const char* registrosArquivo) {
    // The arguments fill only the trailers; the details stay the same. The values that agree are 4
    // records in the lot (its header, T, U and its trailer), 1 title, 12000 cents and 6 records in
    // the file. The lot count is fixed at 000001 and agrees in every case.
    return {
        registro({{1, "237"}, {4, "0000"}, {8, "0"}, {143, "2"}}, 240),
        registro({{1, "237"}, {4, "0001"}, {8, "1"}, {9, "T"}, {200, "17012025"}}, 240),
        registro({{1, "237"}, {4, "0001"}, {8, "3"}, {9, "00001"}, {14, "T"}, {16, "06"},
                  {24, "000000012345"}, {38, "00000000000000012345"}, {82, "000000000012000"},
                  {106, "0000000010000000000001001"}},
                 240),
        registro({{1, "237"}, {4, "0001"}, {8, "3"}, {9, "00002"}, {14, "U"},
                  {78, "000000000012000"}, {138, "15012025"}, {146, "16012025"}},
                 240),
        registro({{1, "237"}, {4, "0001"}, {8, "5"}, {18, registrosLote}, {24, titulos}, {30, valor}},
                 240),
        registro({{1, "237"}, {4, "9999"}, {8, "9"}, {18, "000001"}, {24, registrosArquivo}}, 240),
    };
}

}  // namespace

TEST_P(ImportacaoVerificada, TrailerQueNaoConfereAvisadoEGuardadoComOsErros) {
    const QString aviso = "Trailer não confere com o arquivo: ";
    // Counts are quoted as the file writes them ('000009'), while totals, being sums over several
    // fields, appear as plain numbers ('2', '13000').
    const struct {
        const char* nome;
        QStringList linhas;
        QStringList erros;
    } casos[] = {
        {"confere", retorno("000004", "000001", "00000000000012000", "000006"), {}},
        {"registros do lote", retorno("000009", "000001", "00000000000012000", "000006"),
         {"5: " + aviso +
          "linha 5, posições 18-23, registros no lote: contagem: encontrado '000009', esperado 4 "
          "registros no lote"}},
        {"títulos e valor do lote", retorno("000004", "000002", "00000000000013000", "000006"),
         {"5: " + aviso +
              "linha 5, posições 24-98, quantidade de títulos: total: encontrado '2', esperado 1 "
              "títulos nos detalhes",
          "5: " + aviso +
              "linha 5, posições 30-115, valor total (centavos): total: encontrado '13000', "
              "esperado 12000 centavos, a soma dos detalhes"}},
        {"registros do arquivo", retorno("000004", "000001", "00000000000012000", "000120"),
         {"6: " + aviso +
          "linha 6, posições 24-29, registros no arquivo: contagem: encontrado '000120', esperado "
          "6 registros no arquivo"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Forgets the boxes of the previous case, so the count below belongs to this one.
        roteiro->limpa();
        novoRetorno(237, 12345);
        // The import must succeed in every case, wrong trailer or not.
        ASSERT_TRUE(importa(arquivo("CB150101.RET", c.linhas), 0));
        // Segments T and U make a single stored line, and it is there even when the trailer
        // disagrees.
        EXPECT_EQ(consultaUm("SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE "
                             "SEQUENCIAL_RETORNO = " +
                             QString::number(importacao->SequencialRetorno()))
                      .toInt(),
                  1);
        // Compares the whole list, so an extra error fails as much as a missing one, and the clean
        // case must keep none.
        EXPECT_EQ(erros().join("\n").toStdString(), c.erros.join("\n").toStdString());
        qsizetype caixas = 0;
        for (const CaixaMostrada& m : roteiro->caixas())
            if (m.texto.startsWith("O trailer do arquivo \"CB150101.RET\" não confere com as suas linhas:")) {
                // Other boxes are ignored; only those opening with this sentence count.
                ++caixas;
                EXPECT_EQ(m.tipo, mtAdvertencia);
                // Cuts the "5: " (three characters, so line numbers of one digit) and the common
                // prefix, leaving the finding's own text, which the box must contain.
                for (const QString& e : c.erros) EXPECT_TRUE(m.texto.contains(e.mid(3 + aviso.size())));
            }
        // One box gathers all the disagreements of a file: the case with two errors still expects
        // a single one, and the clean file expects none.
        EXPECT_EQ(caixas, c.erros.isEmpty() ? 0 : 1);
    }
}

// A TEST_P body runs only through an instantiation of its suite, so the test above depends on this
// line.
INSTANCIA_BACKENDS(ImportacaoVerificada);
