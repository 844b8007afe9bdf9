// Sicoob return: a CNAB 240 file (layout item 0) and a CNAB 400 file (item 1) built at the
// layout's positions, read with no database, then imported through the bank's importer name.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "retorno/importa_retorno_sicoob.h"
#include "retorno/leiaute_retorno.h"
#include "retorno_teste.h"

using namespace cobranca;
using teste::registro;

namespace {

// CNAB 240 segment T: occurrence 16-17, account 24-35, nosso número 38-57, seu número 106-130.
QString segmentoT(const QString& ocorrencia, const QString& seuNumero) {
    // Each pair is a 1-based column and the text that starts there, so the length of the text sets
    // where the field ends: the twenty digits at 38 fill 38-57. A shorter text would leave part of
    // its field unset.
    return registro({{1, "756"}, {4, "0001"}, {8, "3"}, {14, "T"}, {16, ocorrencia},
                     {24, "000000044556"}, {38, "00000000000000000777"}, {106, seuNumero}},
                    240);
}
// Segment U: paid 78-92, expenses 108-122, occurrence date 138-145, credit date 146-153.
QString segmentoU() {
    // Amounts are digits in cents with no decimal point: 000000000009000 is read as 90.00 and
    // 000000000000150 as 1.50. Dates are day, month and four-digit year.
    return registro({{1, "756"}, {4, "0001"}, {8, "3"}, {14, "U"}, {78, "000000000009000"},
                     {108, "000000000000150"}, {138, "10022025"}, {146, "11022025"}},
                    240);
}
// Column 8 tells the record kind: 0 and 9 close the file, 1 and 5 the lot, 3 is a detail. The lot
// header's date, 12/02/2025, differs on purpose from the credit date of segment U, 11/02/2025, so
// a reader that took the wrong one would fail.
QStringList arquivo240(const QStringList& detalhes) {
    return QStringList{registro({{1, "756"}, {4, "0000"}, {8, "0"}}, 240),
                       registro({{1, "756"}, {4, "0001"}, {8, "1"}, {200, "12022025"}}, 240)} +
           detalhes +
           QStringList{registro({{1, "756"}, {4, "0001"}, {8, "5"}}, 240),
                       registro({{1, "756"}, {4, "9999"}, {8, "9"}}, 240)};
}

// CNAB 400 detail (type 1): account 32-37, seu número 38-62, nosso número 63-73, occurrence
// 109-110, its date 111-116, credit date 176-181, expenses 189-201, paid 254-266, sequence
// 395-400.
QString detalhe400(const QString& ocorrencia, const QString& sequencia) {
    // The 25 digits at 38 hold two keys: the first ten give account key 43, the other fifteen give
    // title key 5001. Both must match the rows inserted in SetUp.
    return registro({{1, "1"}, {32, "044556"}, {38, "0000000043000000000005001"},
                     {63, "00000000777"}, {109, ocorrencia}, {111, "100225"}, {176, "110225"},
                     {189, "0000000000150"}, {254, "0000000009000"}, {395, sequencia}});
}
QStringList arquivo400(const QStringList& detalhes) {
    return QStringList{registro({{1, "02RETORNO01COBRANCA"}, {77, "756SICOOB"}, {95, "120225"}})} +
           detalhes + QStringList{registro({{1, "9201756"}})};
}

// One byte per character keeps the fixed columns in place even for accented text, which UTF-8
// would shift.
QByteArray bytes(const QStringList& linhas) {
    QByteArray b;
    for (const QString& l : linhas) b += paraCp1252(l) + "\r\n";
    return b;
}

}  // namespace

// No layout item is passed here: the same layout object has to read both record widths.
TEST(LeituraSicoob, Cnab240ECnab400NoMesmoLeiaute) {
    struct Caso {
        const char* descricao;
        QStringList linhas;
        const char* nossoNumero;  // where each family keeps it
        const char* seuNumero;
    };
    // A null nossoNumero marks the CNAB 240 case, whose number is checked under another field name
    // at the end of the loop.
    const Caso casos[] = {
        {"CNAB 240",
         arquivo240({segmentoT("06", "0000000043000000000005001"), segmentoU()}), nullptr,
         "0000000043000000000005001"},
        {"CNAB 400", arquivo400({detalhe400("06", "000002")}), "00000000777",
         "0000000043000000000005001"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        const ArquivoLido lido = AnalisaRetorno(LeiauteSicoob(), bytes(c.linhas));
        // The refusal text is checked first, because a refused file would leave no line to index
        // below.
        ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
        EXPECT_TRUE(lido.descartadas.isEmpty());
        // Segments T and U of one title come out as a single line.
        ASSERT_EQ(lido.linhas.size(), 1u);
        const LinhaLida& l = lido.linhas[0];
        // Compared as numbers, so the twelve-digit and the six-digit account both give 44556.
        EXPECT_EQ(l.valor("numeroConta").toDouble(), 44556);
        EXPECT_EQ(l.valor("SEU_NUMERO").toString(), c.seuNumero);
        // The seu número is split into its two keys: 0000000043 and 000000000005001.
        EXPECT_EQ(l.valor("chaveConta").toDouble(), 43);
        EXPECT_EQ(l.valor("chaveTitulo").toDouble(), 5001);
        // CNAB 240 gives the twenty digits in nossoNumero, CNAB 400 the eleven digits in
        // NOSSO_NUMERO.
        if (c.nossoNumero)
            EXPECT_EQ(l.valor("NOSSO_NUMERO").toString(), c.nossoNumero);
        else
            EXPECT_EQ(l.valor("nossoNumero").toString(), "00000000000000000777");
        EXPECT_EQ(l.valor("CODIGO_OCORRENCIA").toInt(), 6);
        EXPECT_DOUBLE_EQ(l.valor("VALOR_PAGO").toDouble(), 90.00);
        EXPECT_DOUBLE_EQ(l.valor("VALOR_DESPESA").toDouble(), 1.50);
        EXPECT_EQ(l.valor("DATA_MOVIMENTO").toDate(), QDate(2025, 2, 10));
        // The detail's own credit date wins over the 12/02/2025 of the header.
        EXPECT_EQ(l.valor("DATA_CREDITO").toDate(), QDate(2025, 2, 11));
    }
}

class Sicoob : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        RetornoTeste::SetUp();
        // This row ties bank 756 to its importer by name and sets the prefix and extension that
        // CBR10022.RET satisfies.
        executa(
            "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, "
            "PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES "
            "(756, 'SICOOB', 'ex_importa_retorno_cobranca_sicoob', 'CBR', 'RET')");
        executa(
            "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, "
            "DIGITO) VALUES (11, 756, 4327, '0')");
        // Key 43 and number 44556 are the values the built records carry; changing either here
        // means changing the records too.
        executa(
            "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
            "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, COBRANCA_CAUCIONADA, "
            "VALIDA_PREFIXO_EXT_RETORNO) VALUES (43, 1, 11, 44556, '7', 'SICOOB', 'S', 0, 1)");
        executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "NUMERO_TITULO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
            "SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO) VALUES "
            "(5001, 1, 'NF5001-1', '2025-02-10', 90.00, 1, 756, 43, '777')");
        // Only occurrence 6 gets a mapping, yet the tests expect the other codes to be stored
        // without a rejection reason.
        executa(
            "INSERT INTO KORVA_FIN.INSTRUCAO_BANCO (ID_INSTRUCAO_BANCO, CODIGO_BANCO, "
            "CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA) VALUES (20, 756, 6, 60)");
        // Comes last, since it names the bank and the account inserted above.
        novoRetorno(756, 44556);
    }
    // Reads the rows of the current return in file order; the row id settles ties between rows of
    // the same line.
    std::vector<QSqlRecord> linhasGravadas() {
        Consulta q(
            "SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
            "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("r", importacao->SequencialRetorno()).executa();
        std::vector<QSqlRecord> r;
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
};

TEST_P(Sicoob, Cnab240MovimentaEm6_9E17) {
    struct Caso {
        const char* ocorrencia;
        int movimento;
    };
    // Occurrences 06, 09 and 17 ask for a bank movement; 25 and 02 are stored as well, but with
    // the flag at 0.
    const Caso casos[] = {{"06", 1}, {"09", 1}, {"17", 1}, {"25", 0}, {"02", 0}};
    QStringList detalhes;
    for (const Caso& c : casos)
        detalhes << segmentoT(c.ocorrencia, "0000000043000000000005001") << segmentoU();
    ASSERT_TRUE(importa(arquivo("CBR10022.RET", arquivo240(detalhes)), 0));
    const auto linhas = linhasGravadas();
    // The rows are matched to the cases by position, so the counts must agree before the loop
    // indexes casos.
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (size_t i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(casos[i].ocorrencia);
        const QSqlRecord& l = linhas[i];
        EXPECT_EQ(l.value("NOSSO_NUMERO").toString(), "00000000000000000777");
        EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 5001);
        EXPECT_EQ(l.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 43);
        EXPECT_EQ(l.value("MOTIVO_REJEICAO").toString(), "");
        EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
        EXPECT_EQ(l.value("EXECUTA_MOV_BANCARIO").toInt(), casos[i].movimento);
    }
}

// Item 1 selects the CNAB 400 reading of the same bank, on the same title and account.
TEST_P(Sicoob, Cnab400PelasRegrasDoBancoDoBrasil) {
    ASSERT_TRUE(importa(arquivo("CBR10022.RET",
                                arquivo400({detalhe400("06", "000002"), detalhe400("02", "000003")})),
                        1));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value("NOSSO_NUMERO").toString(), "00000000777");
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 5001);
    EXPECT_EQ(linhas[0].value("LINHA").toInt(), 2);
    EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);  // 06 settles for 756
    EXPECT_EQ(linhas[1].value("EXECUTA_MOV_BANCARIO").toInt(), 0);
    for (const QSqlRecord& l : linhas) {
        EXPECT_EQ(l.value("MOTIVO_REJEICAO").toString(), "");
        EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
    }
}

TEST_P(Sicoob, ArquivoDaOutraFamiliaDescartadoEItensDoisETresCalados) {
    const QString cnab400 = arquivo("CBR10022.RET", arquivo400({detalhe400("06", "000002")}));
    importa(cnab400, 0);
    EXPECT_TRUE(linhasGravadas().empty());
    ASSERT_EQ(importacao->LinhasDescartadas().size(), 1);
    EXPECT_EQ(importacao->LinhasDescartadas()[0].linha, 2);
    for (int item : {2, 3}) {
        // Counted before the call, so the check shows that items 2 and 3 fail without adding a
        // message box.
        const qsizetype mensagens = roteiro->caixas().size();
        EXPECT_FALSE(importa(cnab400, item));
        EXPECT_EQ(roteiro->caixas().size(), mensagens) << item;
    }
}

// Runs each TEST_P above once per database backend; without it they would have no parameter to run
// with.
INSTANCIA_BACKENDS(Sicoob);
