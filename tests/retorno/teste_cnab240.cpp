// The FEBRABAN CNAB 240 return: segments T and U placed at the layout's positions, read into
// neutral lines with no database, then imported through the name the bank stores.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "retorno/importa_retorno_cnab240.h"
#include "retorno/leiaute_retorno.h"
#include "retorno_teste.h"

using namespace cobranca;
using teste::registro;

namespace {

// Segment T: occurrence 16-17, account 24-35, nosso número 38-57, seu número 106-130
// (account key 106-115, title key 116-130), reasons 214-223 (not read by the layout).
struct SegmentoT {
    QString ocorrencia = "06";
    QString conta = "000000012345";
    QString nossoNumero = "00000000000000012345";
    QString seuNumero = "0000000010000000000001001";
    // The third case of casosPar fills this with "0A0B", so the check that the layout yields no
    // reasons runs against a record that does hold some.
    QString motivos = "";

    QString texto() const {
        // Each pair is a position counted from 1 and the text put there. The T at 14, after record
        // type 3 at 8, sets this segment apart from the U.
        return registro({{1, "237"}, {4, "0001"}, {8, "3"}, {9, "00001"}, {14, "T"},
                         {16, ocorrencia}, {24, conta}, {38, nossoNumero}, {106, seuNumero},
                         {214, motivos}},
                        240);
    }
};

// Segment U: paid 78-92, expenses 108-122, occurrence date 138-145, credit date 146-153.
struct SegmentoU {
    QString pago = "000000000012000";
    QString despesa = "000000000000250";
    QString dataOcorrencia = "15012025";
    QString dataCredito = "16012025";

    QString texto() const {
        return registro({{1, "237"}, {4, "0001"}, {8, "3"}, {9, "00002"}, {14, "U"},
                         {78, pago}, {108, despesa}, {138, dataOcorrencia}, {146, dataCredito}},
                        240);
    }
};

QString cabecalhoArquivo() {
    return registro({{1, "237"}, {4, "0000"}, {8, "0"}, {143, "2"}}, 240);
}
// Position 8 sets the kind of record: 0 file header, 1 lot header, 3 detail, 5 lot trailer, 9 file
// trailer. The credit date at 200 belongs to the lot, and the reader hands it to the lines as
// creditoLote.
QString cabecalhoLote(const QString& credito = "17012025") {
    return registro({{1, "237"}, {4, "0001"}, {8, "1"}, {9, "T"}, {200, credito}}, 240);
}
QString trailerLote() {
    return registro({{1, "237"}, {4, "0001"}, {8, "5"}}, 240);
}
QString trailerArquivo() {
    return registro({{1, "237"}, {4, "9999"}, {8, "9"}}, 240);
}

QByteArray arquivo(const QStringList& linhas) {
    QByteArray bytes;
    // Windows-1252 uses one byte per character, so accented text cannot shift the positions as
    // UTF-8 would.
    for (const QString& l : linhas) bytes += paraCp1252(l) + "\r\n";
    return bytes;
}

QStringList completo(const QStringList& detalhes) {
    return QStringList{cabecalhoArquivo(), cabecalhoLote()} + detalhes +
           QStringList{trailerLote(), trailerArquivo()};
}

// The two segments to write, followed by the values expected from them. A null credito means the
// line must carry no credit date.
struct CasoPar {
    const char* descricao;
    SegmentoT t;
    SegmentoU u;
    int ocorrencia;
    double pago;
    double despesa;
    QDate movimento;
    QDate credito;
};

// Shared by the reading test and the import test, so both stages are held to the same figures.
// Adding a case moves the line number that the import test expects for its unpaired T.
const std::vector<CasoPar>& casosPar() {
    static const std::vector<CasoPar> casos{
        {"liquidação", {}, {}, 6, 120.00, 2.50, QDate(2025, 1, 15), QDate(2025, 1, 16)},
        {"entrada confirmada",
         {.ocorrencia = "02"},
         {.pago = "000000000000000", .despesa = "000000000000000", .dataCredito = "00000000"},
         2, 0.0, 0.0, QDate(2025, 1, 15), QDate()},
        {"entrada rejeitada com motivos",
         {.ocorrencia = "03", .motivos = "0A0B"},
         {.pago = "000000000000000", .despesa = "000000000000180",
          .dataOcorrencia = "20012025", .dataCredito = "        "},
         3, 0.0, 1.80, QDate(2025, 1, 20), QDate()},
    };
    return casos;
}

}  // namespace

TEST(LeituraCnab240, SegmentosTEUFormamUmaLinha) {
    QStringList detalhes;
    for (const CasoPar& c : casosPar()) detalhes << c.t.texto() << c.u.texto();
    const ArquivoLido lido = AnalisaRetorno(LeiauteCnab240(), arquivo(completo(detalhes)));
    ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
    EXPECT_TRUE(lido.descartadas.isEmpty());
    // Three cases write six detail records but give three lines, since a T and the U after it
    // merge into one.
    ASSERT_EQ(lido.linhas.size(), casosPar().size());
    for (size_t i = 0; i < casosPar().size(); ++i) {
        const CasoPar& c = casosPar()[i];
        const LinhaLida& l = lido.linhas[i];
        SCOPED_TRACE(c.descricao);
        EXPECT_EQ(l.linha, 3 + 2 * static_cast<int>(i));  // the T segment's line
        EXPECT_EQ(l.valor("CODIGO_OCORRENCIA").toInt(), c.ocorrencia);
        // The 25 characters hold both keys: the first ten, 0000000010, give account 10 and the
        // other fifteen give title 1001.
        EXPECT_EQ(l.valor("SEU_NUMERO").toString(), "0000000010000000000001001");
        EXPECT_EQ(l.valor("chaveConta").toDouble(), 10);
        EXPECT_EQ(l.valor("chaveTitulo").toDouble(), 1001);
        EXPECT_EQ(l.valor("numeroConta").toDouble(), 12345);
        EXPECT_EQ(l.valor("nossoNumero").toString(), "00000000000000012345");
        // The short number is the last 11 of the 20 characters.
        EXPECT_EQ(l.valor("nossoNumeroCurto").toString(), "00000012345");
        // Amounts have two implied decimals: "000000000012000" is 120.00.
        EXPECT_DOUBLE_EQ(l.valor("VALOR_PAGO").toDouble(), c.pago);
        EXPECT_DOUBLE_EQ(l.valor("VALOR_DESPESA").toDouble(), c.despesa);
        EXPECT_EQ(l.valor("DATA_MOVIMENTO").toDate(), c.movimento);
        EXPECT_EQ(l.valor("DATA_CREDITO").toDate(), c.credito);
        EXPECT_EQ(l.valor("creditoLote").toString(), "17012025");
        // The layout reads no reason codes.
        EXPECT_FALSE(l.valor("motivos").isValid());
    }
}

TEST(LeituraCnab240, SegmentoSemParNuncaSeJunta) {
    // The four T segments differ in title key, so the surviving lines show which T was paired.
    SegmentoT a, b, c, d;
    b.seuNumero = "0000000010000000000001002";
    c.seuNumero = "0000000010000000000001003";
    d.seuNumero = "0000000010000000000001004";
    // Lines: 1 header, 2 lot, 3 T(a), 4 U, 5 U alone, 6 T(b) alone, 7 T(c), 8 U, 9 T(d) alone,
    // 10 lot trailer, 11 trailer.
    const ArquivoLido lido = AnalisaRetorno(
        LeiauteCnab240(), arquivo(completo({a.texto(), SegmentoU().texto(), SegmentoU().texto(),
                                            b.texto(), c.texto(), SegmentoU().texto(),
                                            d.texto()})));
    ASSERT_TRUE(lido.recusa.isEmpty());
    ASSERT_EQ(lido.linhas.size(), 2u);
    EXPECT_EQ(lido.linhas[0].valor("SEU_NUMERO").toString(), a.seuNumero);
    EXPECT_EQ(lido.linhas[1].valor("SEU_NUMERO").toString(), c.seuNumero);
    EXPECT_DOUBLE_EQ(lido.linhas[1].valor("VALOR_PAGO").toDouble(), 120.00);
    // A U pairs with the T directly before it and uses it up, so the second U in a row is left
    // alone. A T proves to be alone when the next record is not a U, yet it is reported at its own
    // line: 6 before another T, 9 before the lot trailer.
    ASSERT_EQ(lido.descartadas.size(), 3);
    EXPECT_EQ(lido.descartadas[0].linha, 5);
    EXPECT_TRUE(lido.descartadas[0].motivo.contains("segmento U"));
    EXPECT_EQ(lido.descartadas[1].linha, 6);
    EXPECT_TRUE(lido.descartadas[1].motivo.contains("segmento T"));
    EXPECT_EQ(lido.descartadas[2].linha, 9);
    EXPECT_TRUE(lido.descartadas[2].motivo.contains("segmento T"));
}

TEST(LeituraCnab240, DataDeOitoDigitosInvalidaDescartaOPar) {
    SegmentoU u;
    // 31 February has the right length and digits but is no calendar date. Unlike the zeros or
    // blanks of an absent credit date, it discards the pair.
    u.dataOcorrencia = "31022025";
    const ArquivoLido lido = AnalisaRetorno(
        LeiauteCnab240(), arquivo(completo({SegmentoT().texto(), u.texto()})));
    // The pair goes with the U's reason: the title's values are never half staged.
    EXPECT_TRUE(lido.linhas.empty());
    ASSERT_EQ(lido.descartadas.size(), 1);
    EXPECT_EQ(lido.descartadas[0].linha, 4);
    EXPECT_TRUE(lido.descartadas[0].motivo.contains("138")) << lido.descartadas[0].motivo.toStdString();
}

// Bank 237 of the ledger stores the CNAB 240 importer: account 10 (nº 12345), title 1001
// (nosso número 12345).
class Cnab240 : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        // The base SetUp goes first, as the UPDATE changes a row for bank 237 that has to exist by
        // then.
        RetornoTeste::SetUp();
        executa(
            "UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
            "'ex_importa_retorno_cobranca_cnab240' WHERE CODIGO_BANCO = 237");
    }
    std::vector<QSqlRecord> linhasGravadas() {
        // Reads back what the current importacao stored under its return number, so importacao
        // must be set before the call. Ordering by LINHA and then by id lets the tests match rows
        // to cases by index.
        Consulta q(
            "SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
            "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("r", importacao->SequencialRetorno()).executa();
        std::vector<QSqlRecord> r;
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
};

TEST_P(Cnab240, ParesImportadosELinhaSemParDescartada) {
    // The account number is the 12345 that SegmentoT carries at 24-35.
    novoRetorno(237, 12345);
    QStringList detalhes;
    for (const CasoPar& c : casosPar()) detalhes << c.t.texto() << c.u.texto();
    detalhes << SegmentoT().texto();  // line 9: no U follows
    ASSERT_TRUE(importa(arquivo("CB150101.RET", completo(detalhes)), 0));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), casosPar().size());
    for (size_t i = 0; i < linhas.size(); ++i) {
        const CasoPar& c = casosPar()[i];
        const QSqlRecord& l = linhas[i];
        SCOPED_TRACE(c.descricao);
        // A count of the T segments, not the file's line.
        EXPECT_EQ(l.value("LINHA").toInt(), 1 + static_cast<int>(i));
        EXPECT_EQ(l.value("SEU_NUMERO").toString(), "0000000010000000000001001");
        EXPECT_EQ(l.value("NOSSO_NUMERO").toString(), "00000000000000012345");
        EXPECT_EQ(l.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 10);
        EXPECT_EQ(l.value("CODIGO_OCORRENCIA").toInt(), c.ocorrencia);
        EXPECT_DOUBLE_EQ(l.value("VALOR_PAGO").toDouble(), c.pago);
        EXPECT_DOUBLE_EQ(l.value("VALOR_DESPESA").toDouble(), c.despesa);
        EXPECT_EQ(l.value("DATA_MOVIMENTO").toDate(), c.movimento);
        EXPECT_EQ(l.value("DATA_CREDITO").toDate(), c.credito);
        EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
        EXPECT_EQ(l.value("MOTIVO_REJEICAO").toString(), "");
        // Set for entry, rejection and settlement alike, unlike the bank movement flag, which
        // depends on the occurrence.
        EXPECT_EQ(l.value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
        // Settles on 6, 9, 17 and 25 for a bank other than 341.
        EXPECT_EQ(l.value("EXECUTA_MOV_BANCARIO").toInt(), c.ocorrencia == 6 ? 1 : 0);
    }
    ASSERT_EQ(importacao->LinhasDescartadas().size(), 1);
    EXPECT_EQ(importacao->LinhasDescartadas()[0].linha, 9);
}

TEST_P(Cnab240, ItemUmLeONossoNumeroCurtoEItensDoisETresNadaLeem) {
    novoRetorno(237, 12345);
    const QString caminho = arquivo("CB150101.RET", completo({SegmentoT().texto(),
                                                              SegmentoU().texto()}));
    // Items 2 and 3 run first, while the return has no rows, so an empty result shows they stored
    // nothing. The empty caixas shows they also give up without a message.
    for (int item : {2, 3}) {
        EXPECT_FALSE(importa(caminho, item)) << item;
        EXPECT_TRUE(linhasGravadas().empty()) << item;
        EXPECT_TRUE(roteiro->caixas().isEmpty()) << item;
    }
    // The same file is accepted with item 1, which stores the 11-character number where item 0
    // stores all 20.
    ASSERT_TRUE(importa(caminho, 1));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].value("NOSSO_NUMERO").toString(), "00000012345");
}

TEST_P(Cnab240, NomeForaDoPadraoCitaOCodigoDoBanco) {
    novoRetorno(237, 12345);
    // The records are well formed, so the refusal comes from the name: XX and TXT in place of the
    // CB and RET used above.
    EXPECT_FALSE(importa(arquivo("XX150101.TXT", completo({SegmentoT().texto(),
                                                           SegmentoU().texto()})),
                         0));
    EXPECT_EQ(roteiro->conta(mtAdvertencia,
                             "Nome do arquivo fora do padrão para o Banco 237.\rVerifique os "
                             "prefixos e extensões de retorno, cadastrados no Banco."),
              1);
}

// Itaú (341): nosso número 41-49, account 31-35, and 8, 10 and 32 also move the account.
TEST_P(Cnab240, ItauTemSuasPosicoesESuasLiquidacoes) {
    // SetUp changes bank 237 alone, so this bank needs its own UPDATE.
    executa(
        "UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
        "'ex_importa_retorno_cobranca_cnab240' WHERE CODIGO_BANCO = 341");
    novoRetorno(341, 88888);
    struct Caso {
        const char* ocorrencia;
        int movimento;
    };
    // 02 must not move the account, so the flag is seen in both states.
    const Caso casos[] = {{"08", 1}, {"10", 1}, {"32", 1}, {"25", 1}, {"02", 0}};
    QStringList detalhes;
    for (const Caso& c : casos) {
        SegmentoT t;
        t.ocorrencia = c.ocorrencia;
        t.conta = "000000088888";
        t.nossoNumero = "000123456789XXXXXXXX";  // 38-57: 41-49 is "123456789"
        // Account key 31 with a title key of zero: the line is still stored and tied to its
        // account.
        t.seuNumero = "0000000031000000000000000";
        detalhes << t.texto() << SegmentoU().texto();
    }
    ASSERT_TRUE(importa(arquivo("IT150101.RET", completo(detalhes)), 0));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (size_t i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(casos[i].ocorrencia);
        EXPECT_EQ(linhas[i].value("NOSSO_NUMERO").toString(), "123456789");
        EXPECT_EQ(linhas[i].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 31);
        EXPECT_EQ(linhas[i].value("EXECUTA_MOV_BANCARIO").toInt(), casos[i].movimento);
    }
}

// TEST_P bodies run only for instantiated parameters; without this line the fixture's cases would
// have none to run with.
INSTANCIA_BACKENDS(Cnab240);
