// The Bradesco CNAB 400 return read through the import by name. Records are built from the
// bank's positions; the expected lines are worked out from the same table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iterator>

#include <QDate>
#include <QFile>
#include <QSqlRecord>

#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "frame/erro.h"
#include "retorno_teste.h"
#include "verificacao/verificacao_arquivo.h"

using namespace cobranca;

namespace {

// A detail record (type 1) of the Bradesco return; each member is its positions' text.
struct Detalhe {
    // The defaults describe one valid settlement, so a test changes just the field it is about.
    // The 17 digits hold agency 1234 and account 12345, the account that SetUp opens the return
    // for.
    QString identificacao = "00090123400123456";      // 021-037: carteira, agência, conta
    // The first ten digits, 0000000010, are the account key 10 and the other fifteen,
    // 000000000001001, the title key 1001. Both parts keep their zero padding: a shorter text
    // would shift the title key.
    QString seuNumero = "0000000010000000000001001";  // 038-062: account key 10, title 1001
    QString nossoNumero = "00000012345";              // 071-081
    QString ocorrencia = "06";                        // 109-110
    QString dataOcorrencia = "150125";                // 111-116
    // Amounts are whole cents without a separator: 250 here and 100 in outrasDespesas are added
    // into one VALOR_DESPESA of 3.50.
    QString tarifa = "0000000000250";                 // 176-188
    QString outrasDespesas = "0000000000100";         // 189-201
    // 12000 cents are 120.00 against a title of 100.00, so the default record also exercises the
    // surcharge of 20.00.
    QString valorPago = "0000000012000";              // 254-266
    // One day after the occurrence date and one day before the header's credit date. The three
    // dates differ so that a test can tell which of them the importer took.
    QString dataCredito = "160125";                   // 296-301
    QString motivos = "";                             // 319-338
    QString sequencia = "000002";                     // 395-400

    // Lays the members out at their 1-based start positions in a record of 400. No length is
    // checked here, so a replacement value has to fit its field or it runs into what follows.
    QString texto() const {
        return teste::registro({{1, "1"},
                                {21, identificacao},
                                {38, seuNumero},
                                {71, nossoNumero},
                                {109, ocorrencia},
                                {111, dataOcorrencia},
                                {176, tarifa},
                                {189, outrasDespesas},
                                {254, valorPago},
                                {296, dataCredito},
                                {319, motivos},
                                {395, sequencia}});
    }
};

// Builds the header, the record a file must start with to be accepted. Its credit date at 380 is
// what the importer falls back on when a detail leaves its own blank; six spaces stand for a
// header without one.
QString cabecalho(const QString& dataCredito = "170125") {
    return teste::registro({{1, "02RETORNO01COBRANCA"},
                            {27, "00000000000004567890"},
                            {47, "EMPRESA TESTE"},
                            {77, "237BRADESCO"},
                            {95, "170125"},
                            {380, dataCredito},
                            {395, "000001"}});
}

// Builds the closing record, type 9. A file that does not end with one is refused as incomplete,
// and the sequence is the caller's because it depends on how many records precede it.
QString trailer(const QString& sequencia) {
    return teste::registro({{1, "9201237"}, {395, sequencia}});
}

// The whole text of the final message when no line was dropped. With dropped lines the same text
// opens a warning that goes on to list them, so the message type tells the two outcomes apart.
const QString kFimImportacao = "Processo de Importação de títulos do Arquivo concluído!";

}  // namespace

// Fixture for a return of bank 237 on account 12345. A test writes a file, imports it, then
// compares what was stored in ARQUIVO_RETORNO and LOG_RETORNO with the message boxes recorded by
// roteiro and with the importer's own state. The queries filter by the current SequencialRetorno,
// so they follow whichever return novoRetorno opened last.
class Bradesco : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        // The base set-up goes first because novoRetorno and the queries rely on what the base
        // fixture prepares.
        RetornoTeste::SetUp();
        novoRetorno(237, 12345);
    }

    // Lines of the return as stored, by LINHA.
    std::vector<QSqlRecord> linhasGravadas() {
        // Ordering by LINHA and then by id gives a stable order, so tests can index the result by
        // the position of the detail in the file even when two rows share a line number.
        Consulta q(
            "SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
            "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("r", importacao->SequencialRetorno()).executa();
        // The records are copied out of the query, so a result taken before an import can still be
        // compared with one taken after it.
        std::vector<QSqlRecord> r;
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
    // Counts the log rows of the current return. An accepted import leaves one, also after a
    // repeated import; a refused file adds none.
    int logs() {
        return consultaUm(
                   QString(
                       "SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
                       .arg(importacao->SequencialRetorno()))
            .toInt();
    }
    // Reads one column of the log row. The column name is put into the SQL text because an
    // identifier cannot be bound as a parameter; it must therefore be a literal from the test. It
    // expects a single log row, which logs() checks.
    QVariant valorLog(const char* coluna) {
        return consultaUm(
            QString("SELECT %1 FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = %2")
                .arg(coluna)
                .arg(importacao->SequencialRetorno()));
    }
    // Writes header, details and trailer under a name that fits the bank's pattern and imports the
    // file. The return value is the importer's: true also when some or all of the details were
    // dropped, so a test about dropped lines has to look at LinhasDescartadas.
    bool importaDetalhes(const QList<Detalhe>& detalhes, bool comCabecalho = true) {
        QStringList linhas;
        if (comCabecalho) linhas << cabecalho();
        for (const Detalhe& d : detalhes) linhas << d.texto();
        // A fixed sequence, whatever the number of details. Tests in which the trailer's count
        // matters build their file themselves.
        linhas << trailer("999999");
        return importa(arquivo("CB150101.RET", linhas));
    }
};

// Follows one default settlement through every stage: values copied from the record, values looked
// up from the title and the account, and values worked out from both.
TEST_P(Bradesco, LiquidacaoCompleta) {
    Detalhe d;
    ASSERT_TRUE(importaDetalhes({d}));
    const auto linhas = linhasGravadas();
    // ASSERT rather than EXPECT: with no row, the index below would read past the end of the
    // vector.
    ASSERT_EQ(linhas.size(), 1u);
    const QSqlRecord& l = linhas[0];
    EXPECT_EQ(l.value("SEQUENCIAL_RETORNO").toLongLong(), importacao->SequencialRetorno());
    EXPECT_EQ(l.value("SEU_NUMERO").toString(), "0000000010000000000001001");
    EXPECT_EQ(l.value("NOSSO_NUMERO").toString(), "00000012345");
    EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 1001);
    EXPECT_EQ(l.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 10);
    EXPECT_EQ(l.value("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(), 10);
    EXPECT_TRUE(l.value("CODIGO_EMPRESA_BANCO").isNull());
    EXPECT_EQ(l.value("CODIGO_OCORRENCIA").toInt(), 6);
    // The occurrence date, 150125, fills both the movement date and the operation date.
    EXPECT_EQ(l.value("DATA_MOVIMENTO").toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(l.value("DATA_OPERACAO").toDate(), QDate(2025, 1, 15));
    // The 16th comes from the detail. The header says the 17th, so this also proves that the
    // header is not used while the detail has a date.
    EXPECT_EQ(l.value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
    // 250 + 100 cents: the tariff and the other expenses are summed before the division by 100.
    EXPECT_DOUBLE_EQ(l.value("VALOR_DESPESA").toDouble(), 3.50);
    EXPECT_DOUBLE_EQ(l.value("VALOR_PAGO").toDouble(), 120.00);
    EXPECT_EQ(l.value("MOTIVO_REJEICAO").toString(), "");
    EXPECT_EQ(l.value("LINHA").toInt(), 2);
    // The two flags are independent: the first is set for the occurrences tried in
    // OcorrenciasEMotivos, while the second is set there just for the settlement, which moves
    // money.
    EXPECT_EQ(l.value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
    EXPECT_EQ(l.value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    EXPECT_EQ(l.value("DESCRICAO_OCORRENCIA").toString(), "LIQUIDAÇÃO NORMAL");
    EXPECT_DOUBLE_EQ(l.value("VALOR_TITULO").toDouble(), 100.00);
    // Paid 120.00 minus the title's 100.00. The gross value stays 100.00 and the discount 0, so
    // the excess is kept apart as a surcharge.
    EXPECT_DOUBLE_EQ(l.value("VALOR_ACRESCIMO").toDouble(), 20.00);
    EXPECT_DOUBLE_EQ(l.value("VALOR_BRUTO").toDouble(), 100.00);
    EXPECT_DOUBLE_EQ(l.value("VALOR_DESCONTO").toDouble(), 0);
    EXPECT_EQ(l.value("VENCIDO").toInt(), 1);
    EXPECT_EQ(l.value("NUMERO_TITULO").toString(), "NF1001-1");
    EXPECT_EQ(l.value("CODIGO_HISTORICO").toInt(), 8);
    EXPECT_EQ(l.value("NUMERO_CONTA_CORRENTE").toString(), "12345");
    EXPECT_EQ(l.value("NUMERO_AGENCIA").toString(), "1234");
    EXPECT_EQ(l.value("CONCILIADO").toString(), "S");
    // Importing only stages the line. The state flags start at zero, and the log's IMPORTADOS is 0
    // as well although REGISTROS is 1.
    EXPECT_EQ(l.value("PROCESSADO").toInt(), 0);
    EXPECT_EQ(l.value("REJEITADO").toInt(), 0);
    EXPECT_EQ(l.value("EXCLUIDO").toInt(), 0);
    EXPECT_EQ(l.value("SELECIONA").toInt(), 0);

    EXPECT_EQ(logs(), 1);
    EXPECT_EQ(valorLog("REGISTROS").toInt(), 1);
    EXPECT_EQ(valorLog("ESTRUTURA").toString(), "OK");
    EXPECT_EQ(valorLog("ARQUIVO").toString(), importacao->ArquivoImportado);
    EXPECT_EQ(valorLog("IMPORTADOS").toInt(), 0);
    EXPECT_EQ(valorLog("EXCLUIDO").toInt(), 0);
    EXPECT_EQ(roteiro->conta(mtInformacao, kFimImportacao), 1);
    EXPECT_TRUE(importacao->LinhasDescartadas().isEmpty());
    EXPECT_EQ(cadastroRetorno->valor("NOME_ARQUIVO").toString(), "CB150101.RET");
    // The return's own record takes the file name on import, but its total stays 0 at this point.
    EXPECT_EQ(cadastroRetorno->valor("TOTAL_REGISTROS").toInt(), 0);
}

// The reason codes are read in pairs of digits, and their meaning depends on the occurrence: 10 is
// an invalid wallet under occurrence 03 but a write-off asked for by the client under 09.
TEST_P(Bradesco, OcorrenciasEMotivos) {
    struct Caso {
        const char* ocorrencia;
        const char* motivos;
        const char* motivoRejeicao;
        int movimentoBancario;
        const char* descricao;  // of the instruction the occurrence maps to
    };
    // In "0899" the pair 08 has a text and 99 has none, which leaves the separator at the end:
    // "Nosso número inválido, ". In "  0810" the blank pair is skipped without a separator. Under
    // 06 the same codes give an empty text, since a settlement has no rejection. An empty
    // description stands for an occurrence without a mapped instruction.
    const Caso casos[] = {
        {"02", "00", "Ocorrência aceita", 0, "ENTRADA CONFIRMADA"},
        {"03", "0899", "Nosso número inválido, ", 0, ""},
        {"03", "  0810", "Nosso número inválido, Carteira inválida", 0, ""},
        {"06", "0810", "", 1, "LIQUIDAÇÃO NORMAL"},
        {"09", "10", "Baixa comandada pelo cliente", 0, "BAIXADO"},
        {"28", "030408", "Tarifa de sustação, Tarifa de protesto, Custas de protesto", 0, ""},
        {"32", "86", "Seu número inválido", 0, ""},
    };
    QList<Detalhe> detalhes;
    int sequencia = 2;
    for (const auto& c : casos) {
        Detalhe d;
        d.ocorrencia = c.ocorrencia;
        d.motivos = c.motivos;
        // Six digits padded with zeros, from 000002 on, because the header holds 000001. The
        // stored order then matches the order of casos, which the loop below relies on.
        d.sequencia = QString("%1").arg(sequencia++, 6, 10, QChar('0'));
        detalhes << d;
    }
    ASSERT_TRUE(importaDetalhes(detalhes));
    const auto linhas = linhasGravadas();
    // The sizes must agree before casos and linhas are walked with one index.
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].value("MOTIVO_REJEICAO").toString(),
                  QString::fromUtf8(casos[i].motivoRejeicao))
            << casos[i].ocorrencia;
        EXPECT_EQ(linhas[i].value("EXECUTA_MOV_BANCARIO").toInt(), casos[i].movimentoBancario)
            << casos[i].ocorrencia;
        EXPECT_EQ(linhas[i].value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
        EXPECT_EQ(linhas[i].value("DESCRICAO_OCORRENCIA").toString(),
                  QString::fromUtf8(casos[i].descricao))
            << casos[i].ocorrencia;
        EXPECT_EQ(linhas[i].value("CODIGO_OCORRENCIA").toInt(),
                  QString(casos[i].ocorrencia).toInt());
    }
}

// Shows where the credit date comes from. An ordinary account uses the detail's credit date and a
// secured one, key 12, the occurrence date; either falls back to the header when its source is
// blank. Zeros count as a given but empty date and stop the fallback.
TEST_P(Bradesco, DataDeCredito) {
    struct Caso {
        const char* descricao;
        const char* chaveConta;
        const char* ocorrencia;
        const char* credito;
        const char* creditoCabecalho;
        // A null date means that the column must be NULL, except in the dropped case, where no row
        // exists to be read.
        QDate esperada;  // invalid: null
        bool descartada = false;
    };
    // Worked example: with account 12, occurrence 150125, detail 160125 and header 170125, the
    // result is the 15th. Blank the occurrence and it becomes the 17th, not the detail's 16th;
    // fill it with zeros and it is NULL.
    const Caso casos[] = {
        {"credit date of the detail", "0000000010", "150125", "160125", "170125",
         QDate(2025, 1, 16)},
        {"secured billing: occurrence date", "0000000012", "150125", "160125", "170125",
         QDate(2025, 1, 15)},
        {"secured billing, no occurrence date: header", "0000000012", "      ", "160125",
         "170125", QDate(2025, 1, 17)},
        {"secured billing, zero occurrence date", "0000000012", "000000", "160125", "170125",
         QDate()},
        {"blank: the header's credit date", "0000000010", "150125", "      ", "170125",
         QDate(2025, 1, 17)},
        {"zeros are not blank", "0000000010", "150125", "000000", "170125", QDate()},
        {"invalid date: the line is dropped", "0000000010", "150125", "310299", "170125",
         QDate(), true},
        {"blank, and none in the header", "0000000010", "150125", "      ", "      ", QDate()},
    };
    for (const auto& c : casos) {
        Detalhe d;
        // Ten digits of account key and fifteen of title key: the account varies and the title
        // stays 1001.
        d.seuNumero = QString(c.chaveConta) + "000000000001001";
        d.dataOcorrencia = c.ocorrencia;
        // Without its date a settlement is not staged at all: these rules are of the others.
        if (QString(c.ocorrencia).trimmed().remove(u'0').isEmpty()) d.ocorrencia = "02";
        d.dataCredito = c.credito;
        // Every pass imports into the same return and replaces the previous rows, so the single
        // row checked below belongs to this case.
        ASSERT_TRUE(importa(arquivo("CB150101.RET", {cabecalho(c.creditoCabecalho), d.texto(),
                                                     trailer("000003")})))
            << c.descricao;
        const auto linhas = linhasGravadas();
        if (c.descartada) {
            EXPECT_TRUE(linhas.empty()) << c.descricao;
            ASSERT_EQ(importacao->LinhasDescartadas().size(), 1) << c.descricao;
            // The reason names the field, its positions and the text found. 310299 has the right
            // shape but February has no day 31, so the line is dropped rather than stored without
            // a date.
            EXPECT_EQ(importacao->LinhasDescartadas()[0].motivo,
                      "campo dataCredito (posições 296 a 301): \"310299\" não é uma data.");
            continue;
        }
        ASSERT_EQ(linhas.size(), 1u) << c.descricao;
        if (c.esperada.isValid())
            EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), c.esperada) << c.descricao;
        else
            EXPECT_TRUE(linhas[0].value("DATA_CREDITO").isNull()) << c.descricao;
    }
}

// A secured account settles through another one. The line is booked on account 10, while account
// 12, the one named in the record, is kept as the original, and the write-off type becomes 9.
TEST_P(Bradesco, ContaCaucionadaComContaDeLiquidacao) {
    Detalhe d;
    d.seuNumero = "0000000012000000000001001";
    ASSERT_TRUE(importaDetalhes({d}));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 10);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(), 12);
    EXPECT_EQ(linhas[0].value("CODIGO_TIPO_BAIXA").toInt(), 9);
}

TEST_P(Bradesco, TituloEContaSemChavesNoSeuNumero) {
    // No keys in the control field: the title by its bank number, the account by number.
    Detalhe d;
    // Letters and a hyphen make the field unusable as two keys, so the importer has to use its
    // other lookups. The text is still stored, without the trailing blanks.
    d.seuNumero = "ABC-123                  ";
    d.nossoNumero = "00000055-5";
    // Contains account number 22222, which finds account 11. As with the secured account, the
    // booking goes to account 10 and 11 remains as the original.
    d.identificacao = "00090123400222220";
    ASSERT_TRUE(importaDetalhes({d}));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].value("SEU_NUMERO").toString(), "ABC-123");
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 1003);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 10);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_CONTA_ORIGINAL").toLongLong(), 11);
}

TEST_P(Bradesco, CasosDeBorda) {
    Detalhe semData;
    semData.ocorrencia = "02";  // a settlement without its date is not staged
    // Zeros mean that there is no date, which leaves both date columns NULL. Compare 310299 in the
    // next record, which is a date that does not exist and drops the line.
    semData.dataOcorrencia = "000000";
    semData.sequencia = "000002";
    Detalhe dataInvalida;
    dataInvalida.dataOcorrencia = "310299";
    dataInvalida.sequencia = "000003";
    Detalhe letras;
    // Both amounts of this record are unreadable, yet the line is reported once: the reason is the
    // expense at 176, not the paid value at 254.
    letras.valorPago = "00000ABC12000";
    letras.tarifa = "XXXXXXXXXXXXX";
    letras.sequencia = "000004";
    Detalhe mesmoTitulo;
    mesmoTitulo.sequencia = "000005";
    ASSERT_TRUE(importaDetalhes({semData, dataInvalida, letras, mesmoTitulo}));
    const auto l = linhasGravadas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_TRUE(l[0].value("DATA_MOVIMENTO").isNull());
    EXPECT_TRUE(l[0].value("DATA_OPERACAO").isNull());
    // Two lines for one title stay two lines.
    EXPECT_EQ(l[0].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 1001);
    // This row is the fourth detail. It repeats the default title, and the import neither merges
    // it with the first row nor rejects it.
    EXPECT_EQ(l[1].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 1001);
    EXPECT_DOUBLE_EQ(l[1].value("VALOR_PAGO").toDouble(), 120.00);
    // A date or an amount that does not convert is never read as another value.
    const auto& d = importacao->LinhasDescartadas();
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].linha, 3);
    EXPECT_EQ(d[0].motivo, "campo DATA_MOVIMENTO (posições 111 a 116): \"310299\" não é uma data.");
    EXPECT_EQ(d[1].linha, 4);
    EXPECT_EQ(d[1].motivo, "campo VALOR_DESPESA (posições 176 a 188): \"XXXXXXXXXXXXX\" não é um "
                           "valor em centavos.");
}

TEST_P(Bradesco, ArquivosSemDetalhe) {
    // A bank's "nothing today"; an empty file or another bank's file is no return at all.
    struct Caso {
        const char* descricao;
        QByteArray conteudo;
    };
    const Caso casos[] = {
        {"header and trailer only", paraCp1252(cabecalho() + "\r\n" + trailer("000002") + "\r\n")},
    };
    // With no content there is no header to recognise, so the import is refused and, as checked
    // below, no log row is written.
    EXPECT_FALSE(importa(arquivoBytes("CB000000.RET", QByteArray())));
    EXPECT_FALSE(importa(
        arquivoBytes("CB000000.RET", paraCp1252(teste::registro({{1, "7"}, {395, "000002"}})))));
    EXPECT_EQ(logs(), 0);
    for (const auto& c : casos) {
        roteiro->limpa();
        ASSERT_TRUE(importa(arquivoBytes("CB000000.RET", c.conteudo))) << c.descricao;
        // A return without movements is accepted: the log row with 0 records and the usual final
        // message are the trace that the day's file was read.
        EXPECT_EQ(importacao->cdsRetorno.quantidade(), 0) << c.descricao;
        EXPECT_EQ(logs(), 1) << c.descricao;
        EXPECT_EQ(valorLog("REGISTROS").toInt(), 0) << c.descricao;
        EXPECT_EQ(roteiro->conta(mtInformacao, kFimImportacao), 1) << c.descricao;
    }
}

// The layout item chosen on screen decides whether the file is read at all. The same file is
// accepted under items 1 and 2, refused with a message under 0 and refused silently under 3.
TEST_P(Bradesco, LayoutsDoGrupo) {
    struct Caso {
        int item;
        bool le;
        const char* aviso;  // nullptr: none
    };
    const Caso casos[] = {
        {0, false, "Layout \"CNAB240\" não disponível para o Bradesco."},
        {1, true, nullptr},
        {2, true, nullptr},
        {3, false, nullptr},
    };
    const QString caminho =
        arquivo("CB150101.RET", {cabecalho(), Detalhe().texto(), trailer("000003")});
    for (const auto& c : casos) {
        roteiro->limpa();
        // A refusal leaves earlier rows in place, so without clearing the tables item 3 would be
        // counted with the row that item 2 stored.
        Consulta("DELETE FROM KORVA_FIN.ARQUIVO_RETORNO").executa();
        Consulta("DELETE FROM KORVA_FIN.LOG_RETORNO").executa();
        // The log dataset is held in memory; closing it keeps the next import from working with
        // the row just deleted from the table.
        importacao->cdsLog.fecha();
        EXPECT_EQ(importa(caminho, c.item), c.le) << c.item;
        EXPECT_EQ(importacao->cdsRetorno.quantidade(), c.le ? 1 : 0) << c.item;
        EXPECT_EQ(logs(), c.le ? 1 : 0) << c.item;
        if (c.aviso) {
            // Checks the refusal itself; the box goes on with a description of the file, which
            // RecusaDizOQueOArquivoEEQuemOLe compares in full.
            EXPECT_EQ(recusas(QString::fromUtf8(c.aviso)), 1) << c.item;
            EXPECT_EQ(roteiro->caixas().size(), 1) << c.item;
        } else if (!c.le) {
            EXPECT_TRUE(roteiro->caixas().isEmpty()) << c.item;
        }
    }
}

// A refused file leaves the lines of the last import as they were.
TEST_P(Bradesco, NomeForaDoPadraoGuardaAsLinhasAntigas) {
    ASSERT_TRUE(importaDetalhes({Detalhe()}));
    ASSERT_EQ(linhasGravadas().size(), 1u);
    roteiro->limpa();
    // The prefix XX is not one of those registered for the bank. The file has no trailer either,
    // but the warning expected is the one about its name.
    const QString fora = arquivo("XX150101.RET", {cabecalho(), Detalhe().texto()});
    EXPECT_FALSE(importa(fora));
    EXPECT_EQ(roteiro->conta(mtAdvertencia,
                             "Nome do arquivo fora do padrão para o Banco Bradesco.\r"
                             "Verifique os prefixos e extensões de retorno, cadastrados no Banco."),
              1);
    EXPECT_EQ(linhasGravadas().size(), 1u);
    EXPECT_EQ(importacao->cdsRetorno.quantidade(), 1);
}

TEST_P(Bradesco, ArquivoBinarioRecusado) {
    QByteArray bytes = paraCp1252(Detalhe().texto());
    // A single NUL inside otherwise valid text is enough for the file to be refused as binary,
    // ahead of the complaints about its header and trailer.
    bytes[50] = '\0';
    EXPECT_FALSE(importa(arquivoBytes("CB150101.RET", bytes)));
    EXPECT_EQ(roteiro->conta(
                  mtAdvertencia,
                  "O arquivo \"CB150101.RET\" não é um arquivo de retorno: contém dados binários."),
              1);
    EXPECT_TRUE(linhasGravadas().empty());
    EXPECT_EQ(logs(), 0);
}

// A file that is not a whole return, or a link to something that is no file, is refused
// before anything is staged: the lines and the log of the last import stay as they were.
TEST_P(Bradesco, ArquivoIncompletoGuardaAImportacaoAnterior) {
    ASSERT_TRUE(importaDetalhes({Detalhe()}));
    const auto antes = linhasGravadas();
    ASSERT_EQ(antes.size(), 1u);
    const QString fifo = pasta.filePath("fila");
    // Opening a FIFO for reading blocks until someone writes to it. If the importer opened the
    // path before checking its kind, this test would hang instead of failing.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link carries a valid return name, so the name check passes and the refusal has to come
    // from what the link points to.
    const QString ligacao = pasta.filePath("CB150103.RET");
    ASSERT_TRUE(QFile::link(fifo, ligacao));
    const QString incompleto =
        "não termina pelo registro de trailer do retorno Bradesco: está incompleto.";
    struct Caso {
        QString caminho;
        QString aviso;
    };
    // One case for each way of not being a whole return: no bytes, header alone, header and detail
    // without trailer, no header, and no regular file.
    const Caso casos[] = {
        {arquivoBytes("CB150104.RET", {}), "O arquivo \"CB150104.RET\" está vazio."},
        {arquivo("CB150105.RET", {cabecalho()}), "O arquivo \"CB150105.RET\" " + incompleto},
        {arquivo("CB150106.RET", {cabecalho(), Detalhe().texto()}),
         "O arquivo \"CB150106.RET\" " + incompleto},
        {arquivo("CB150107.RET", {Detalhe().texto(), trailer("000002")}),
         "O arquivo \"CB150107.RET\" não começa pelo registro de cabeçalho do retorno Bradesco."},
        {ligacao, "O arquivo \"CB150103.RET\" não é um arquivo comum."},
    };
    for (const Caso& c : casos) {
        roteiro->limpa();
        EXPECT_FALSE(importa(c.caminho)) << c.aviso.toStdString();
        EXPECT_EQ(recusas(c.aviso), 1) << c.aviso.toStdString();
        const auto depois = linhasGravadas();
        ASSERT_EQ(depois.size(), 1u) << c.aviso.toStdString();
        // The id is compared, not just the count: rows deleted and stored again would still number
        // one but would have a new id.
        EXPECT_EQ(depois[0].value("ID_ARQUIVO_RETORNO"), antes[0].value("ID_ARQUIVO_RETORNO"));
        EXPECT_EQ(importacao->cdsRetorno.quantidade(), 1);
        EXPECT_EQ(logs(), 1);
    }
}

// Two imports into one return at once: the last one replaces the first, never adds to it;
// and an import whose return was processed meanwhile stages nothing.
TEST_P(Bradesco, DuasImportacoesAoMesmoTempo) {
    Detalhe outraLinha;
    outraLinha.sequencia = "000003";
    const QString caminho = arquivo(
        "CB150101.RET", {cabecalho(), Detalhe().texto(), outraLinha.texto(), trailer("000004")});
    ContratoImportador outra;
    // Both importers work on the same return record, so they share one SequencialRetorno. The
    // fixture's smart pointer keeps the ownership.
    outra.CadastroRetorno = cadastroRetorno.get();
    // Both have dropped the lines they hold before either stores its own.
    for (ContratoImportador* i : {importacao.get(), &outra}) {
        i->ArquivoImportado = caminho;
        i->rgLayout.ItemIndex = 1;
        // Running this for both before either imports gives the overlap. Done one after the other,
        // the second would find and drop the first one's rows, and the test would prove nothing.
        i->ExcluiLinhasRetorno();
    }
    ASSERT_TRUE(importacao->ImportaPeloNome());
    ASSERT_TRUE(outra.ImportaPeloNome());
    // Two details in the file and two imports: 2 rows, not 4. The second import has to remove what
    // was stored after its own clearing step.
    EXPECT_EQ(linhasGravadas().size(), 2u);
    EXPECT_EQ(logs(), 1);

    outra.ExcluiLinhasRetorno();
    // Plays the part of another user who processes the return between this importer's clearing
    // step and its import.
    Consulta("UPDATE KORVA_FIN.LOG_RETORNO SET PROCESSADO = 1 WHERE SEQUENCIAL_RETORNO = :r")
        .bind("r", outra.SequencialRetorno())
        .executa();
    roteiro->limpa();
    EXPECT_FALSE(outra.ImportaPeloNome());
    EXPECT_EQ(roteiro->conta(mtAdvertencia,
                             QString("O retorno %1 já foi processado. Nenhuma linha foi importada.")
                                 .arg(outra.SequencialRetorno())),
              1);
    // The refusal leaves the two stored rows, and the importer's own dataset shows them too,
    // although ExcluiLinhasRetorno had already run.
    EXPECT_EQ(linhasGravadas().size(), 2u);
    EXPECT_EQ(outra.cdsRetorno.quantidade(), 2);
}

TEST_P(Bradesco, ArquivoQueNaoAbre) {
    importacao->ArquivoImportado = pasta.filePath("CB999999.RET");
    // The steps are called one by one, so the exception is tied to ImportaPeloNome. A file that
    // cannot be opened raises Erro instead of returning false, and callers have to handle both.
    importacao->ExcluiLinhasRetorno();
    EXPECT_THROW(importacao->ImportaPeloNome(), Erro);
    EXPECT_EQ(logs(), 0);
}

// Lines the importer could not stage are dropped, counted and named.
TEST_P(Bradesco, LinhasDescartadasContadasENomeadas) {
    Detalhe boa;
    Detalhe outra;
    outra.sequencia = "000004";
    // Cut to 200 positions, as a broken transfer would leave it; the paid value at 254 is gone.
    const QString truncada = Detalhe().texto().left(200);
    // One character plus 393 gives 394 positions, so every field up to the reason codes is intact
    // and just the sequence at 395 is absent. It is dropped all the same.
    const QString curta = "1" + Detalhe().texto().mid(1, 393);  // no sequence number
    ASSERT_TRUE(importa(arquivo("CB150101.RET", {cabecalho(), boa.texto(), truncada, outra.texto(),
                                                 curta, trailer("000006")})));
    EXPECT_EQ(linhasGravadas().size(), 2u);
    ASSERT_EQ(importacao->LinhasDescartadas().size(), 2);
    EXPECT_EQ(importacao->LinhasDescartadas()[0].linha, 3);
    EXPECT_EQ(importacao->LinhasDescartadas()[0].motivo,
              "registro com 200 posições; o leiaute lê até a posição 400.");
    EXPECT_EQ(importacao->LinhasDescartadas()[1].linha, 5);
    EXPECT_EQ(roteiro->conta(mtAdvertencia, kFimImportacao +
                                                "\r\n\r\nAtenção: 2 linhas do arquivo não foram "
                                                "importadas: 3, 5. Veja os erros do retorno."),
              1);
    // The final message appears once, as a warning; the information form must not be shown as
    // well.
    EXPECT_EQ(roteiro->conta(mtInformacao), 0);
    EXPECT_EQ(valorLog("REGISTROS").toInt(), 2);
    // Error rows hang on the log row and have no return number of their own, hence the join.
    Consulta q(
        "SELECT E.LINHA, E.MENSAGEM FROM KORVA_FIN.LOG_RETORNO_ERRO E "
        "JOIN KORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO "
        "WHERE L.SEQUENCIAL_RETORNO = :r ORDER BY E.LINHA");
    q.bind("r", importacao->SequencialRetorno()).executa();
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toInt(), 3);
    EXPECT_EQ(q.valor(1).toString(),
              "Linha 3 do arquivo não importada: registro com 200 posições; o "
              "leiaute lê até a posição 400.");
    ASSERT_TRUE(q.proxima());
    EXPECT_EQ(q.valor(0).toInt(), 5);
    EXPECT_FALSE(q.proxima());

    // A clean import of the same return leaves no error rows of the earlier one.
    ASSERT_TRUE(importaDetalhes({boa}));
    EXPECT_TRUE(importacao->LinhasDescartadas().isEmpty());
    // Counted over the whole table, so rows left behind by a replaced log row would show up too.
    EXPECT_EQ(consultaUm("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
    EXPECT_EQ(logs(), 1);
}

TEST_P(Bradesco, DescontoSemInstrucaoDescartaCadaLinha) {
    // With this parameter the discount needs an instruction that the test data does not have, so
    // each line fails on its own and the import still ends normally with nothing stored.
    executa("UPDATE KORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'I'");
    Detalhe a, b;
    b.sequencia = "000003";
    ASSERT_TRUE(importaDetalhes({a, b}));
    EXPECT_TRUE(linhasGravadas().empty());
    EXPECT_EQ(importacao->LinhasDescartadas().size(), 2);
    EXPECT_EQ(roteiro->conta(mtAdvertencia), 3);  // once per line, then the final message
    EXPECT_EQ(valorLog("REGISTROS").toInt(), 0);
}

TEST_P(Bradesco, LinhaDeTituloLiquidadoMarcada) {
    Detalhe liquidado;
    // Title 1007 is already settled, on 5 January. The line is staged like any other, and
    // DATA_BAIXA is what marks it for the user.
    liquidado.seuNumero = "0000000010000000000001007";
    Detalhe aberto;
    aberto.sequencia = "000003";
    ASSERT_TRUE(importaDetalhes({liquidado, aberto}));
    ASSERT_EQ(importacao->cdsRetorno.quantidade(), 2);
    importacao->cdsRetorno.primeiro();
    EXPECT_EQ(importacao->cdsRetorno.valor("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 1007);
    EXPECT_EQ(importacao->cdsRetorno.valor("DATA_BAIXA").toDate(), QDate(2025, 1, 5));
    importacao->cdsRetorno.proximo();
    EXPECT_TRUE(importacao->cdsRetorno.valor("DATA_BAIXA").isNull());
    // The settlement date is filled in for display. It must not leave the dataset modified, or a
    // later save would try to write those rows.
    EXPECT_EQ(importacao->cdsRetorno.alteracoesPendentes(), 0);
}

TEST_P(Bradesco, ProgressoPorLinha) {
    QList<QPair<int, int>> passos;
    // The lambda holds passos by reference, so no import may run once passos has gone out of
    // scope.
    QObject::connect(&importacao->ProgressaoImportacao, &Progressao::mudou,
                     [&](int posicao, int maximo) {
                         passos.append({posicao, maximo});
                     });
    ASSERT_TRUE(importaDetalhes({Detalhe()}));
    // The maximum is the number of lines in the file, header and trailer included: 3 here. There
    // is one step at 0 before reading and one after each line, ending at the maximum.
    const QList<QPair<int, int>> esperado{{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(passos, esperado);
}

TEST_P(Bradesco, ReimportacaoSubstituiAsLinhas) {
    ASSERT_TRUE(importaDetalhes({Detalhe(), Detalhe()}));
    const QVariant log = valorLog("ID_LOG_RETORNO");
    ASSERT_TRUE(importaDetalhes({Detalhe()}));
    EXPECT_EQ(linhasGravadas().size(), 1u);
    EXPECT_EQ(logs(), 1);
    // The log row is updated, not deleted and created again, so references to its id survive a
    // repeated import.
    EXPECT_EQ(valorLog("ID_LOG_RETORNO"), log);
    EXPECT_EQ(valorLog("REGISTROS").toInt(), 1);
}

// Blanks a transfer adds: a settlement padded past its width is read; lines of blanks, in the
// middle or after the trailer, are no records and leave the trailer's count right.
TEST_P(Bradesco, BrancosDeTransferenciaNaoDescartamNada) {
    Detalhe liquidacao;
    Detalhe outra;
    outra.sequencia = "000003";
    // The blank lines carry no sequence: the details are 2 and 3 and the trailer 4, as if the
    // blanks were not there.
    ASSERT_TRUE(importa(arquivo("CB150101.RET",
                                {cabecalho(), liquidacao.texto() + QString(20, u' '), "",
                                 outra.texto(), QString(400, u' '), trailer("000004"),
                                 QString(240, u' ')})));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value("LINHA").toInt(), 2);
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_PAGO").toDouble(), 120.00);
    EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    // In the file this record is the fourth line; it is stored as 3 because the blank line before
    // it is not counted.
    EXPECT_EQ(linhas[1].value("LINHA").toInt(), 3);
    EXPECT_TRUE(importacao->LinhasDescartadas().isEmpty());
    EXPECT_TRUE(importacao->AvisosArquivo().isEmpty());
    EXPECT_EQ(roteiro->conta(mtInformacao, kFimImportacao), 1);
    EXPECT_EQ(roteiro->conta(mtAdvertencia), 0);

    // Past the width anything but blanks still drops the record, under its line.
    ASSERT_TRUE(importa(arquivo("CB150101.RET", {cabecalho(), liquidacao.texto() + "   X",
                                                 outra.texto(), trailer("000004")})));
    EXPECT_EQ(linhasGravadas().size(), 1u);
    ASSERT_EQ(importacao->LinhasDescartadas().size(), 1);
    EXPECT_EQ(importacao->LinhasDescartadas()[0].linha, 2);
    EXPECT_EQ(importacao->LinhasDescartadas()[0].motivo, "registro com 404 posições; o leiaute tem 400.");
}

// A settlement is booked on its movement date: without one it is dropped and reported, not
// staged for the run to book on the credit date. Occurrences that settle nothing keep theirs.
TEST_P(Bradesco, LiquidacaoSemDataDoMovimentoDescartada) {
    // Each case is one detail of a single file, so the result also shows that a dropped settlement
    // does not affect its neighbours.
    const struct {
        const char* ocorrencia;
        const char* data;
        bool gravada;
    } casos[] = {
        {"06", "000000", false},  // 6 -> 60, which settles
        {"06", "      ", false},
        {"06", "150125", true},
        {"02", "000000", true},   // entry confirmed: settles nothing
    };
    QStringList linhas{cabecalho()};
    for (const auto& c : casos) {
        Detalhe d;
        d.ocorrencia = c.ocorrencia;
        d.dataOcorrencia = c.data;
        // The list already holds the header, so its size plus one is the number of the line about
        // to be added: 2 for the first case.
        d.sequencia = QString::number(linhas.size() + 1).rightJustified(6, u'0');
        linhas << d.texto();
    }
    linhas << trailer(QString::number(linhas.size() + 1).rightJustified(6, u'0'));
    ASSERT_TRUE(importa(arquivo("CB150101.RET", linhas)));
    QList<int> gravadas, descartadas;
    // Case i is on line i + 2. This gives 4 and 5 as stored and 2 and 3 as dropped, and comparing
    // the whole lists also catches a line found in both or in neither.
    for (size_t i = 0; i < std::size(casos); ++i) (casos[i].gravada ? gravadas : descartadas) << int(i) + 2;
    QList<int> lidas;
    for (const QSqlRecord& l : linhasGravadas()) lidas << l.value("LINHA").toInt();
    EXPECT_EQ(lidas, gravadas);
    QList<int> motivos;
    for (const LinhaDescartada& d : importacao->LinhasDescartadas()) {
        motivos << d.linha;
        EXPECT_EQ(d.motivo, "a ocorrência 6 liquida o título e a data do movimento está zerada "
                            "ou em branco.");
    }
    EXPECT_EQ(motivos, descartadas);
}

// A file refused for its layout or its bank: the refusal, then what the file checker says it
// is and which importer, at which layout item, reads it (and the company's accounts that name
// that importer).
TEST_P(Bradesco, RecusaDizOQueOArquivoEEQuemOLe) {
    const QString cnab400 = arquivo("CB150101.RET", {cabecalho(), Detalhe().texto(), trailer("000003")});
    // A CNAB 240 return of bank 237: file header, lot header, T and U, lot and file trailers.
    const QString cnab240 = arquivo(
        "CB150102.RET",
        {teste::registro({{1, "23700000"}, {143, "2"}}, 240),
         teste::registro({{1, "23700011T"}}, 240),
         teste::registro({{1, "23700013"}, {9, "00001"}, {14, "T"}, {16, "06"}}, 240),
         teste::registro({{1, "23700013"}, {9, "00002"}, {14, "U"}, {138, "15012025"}}, 240),
         teste::registro({{1, "23700015"}, {18, "000004"}}, 240),
         teste::registro({{1, "23799999"}, {18, "000001"}, {24, "000006"}}, 240)});
    const QString remessa = arquivo(
        "CB150103.RET", {teste::registro({{1, "01REMESSA01COBRANCA"}, {77, "237BRADESCO"}, {395, "000001"}}),
                         teste::registro({{1, "1"}, {395, "000002"}}),
                         teste::registro({{1, "9"}, {395, "000003"}})});
    // The lines start with 0, 1 and 9 like header, detail and trailer, so the file gets past the
    // checks on its first and last record and is refused for having no readable detail.
    const QString texto = arquivo("CB150104.RET", {"02 LISTA DE TITULOS", "1 TITULO 1001", "9 FIM"});
    // recusa is the importer's own message and identificacao what the file checker adds; they are
    // joined before the comparison.
    const struct {
        const char* nome;
        QString caminho;
        int item;
        QString recusa;
        QString identificacao;
    } casos[] = {
        {"texto de largura nenhuma", texto, 1,
         "O arquivo \"CB150104.RET\" não tem nenhum registro de detalhe do retorno Bradesco que se "
         "possa ler.",
         "O verificador de arquivos não o reconhece: os registros não têm 240, 400 nem 444 posições "
         "(o primeiro tem 19)."},
        {"CNAB 400 no item do CNAB 240", cnab400, 0, "Layout \"CNAB240\" não disponível para o Bradesco.",
         "O verificador de arquivos o identifica como retorno CNAB 400 do banco 237 (BRADESCO).\r"
         "Quem o lê: o importador ex_importa_retorno_cobranca_bradesco, item de layout 1.\r"
         "Conta(s) corrente(s) da empresa que o indicam: 77777-4 (ITAU PROPRIA)."},
        {"CNAB 240 num importador de CNAB 400", cnab240, 1,
         "O arquivo \"CB150102.RET\" não começa pelo registro de cabeçalho do retorno Bradesco.",
         "O verificador de arquivos o identifica como retorno CNAB 240 do banco 237.\r"
         "Quem o lê: o importador ex_importa_retorno_cobranca_cnab240, item de layout 0.\r"
         "Nenhuma conta corrente da empresa indica esse importador."},
        {"remessa dada como retorno", remessa, 1,
         "O arquivo \"CB150103.RET\" não começa pelo registro de cabeçalho do retorno Bradesco.",
         "O verificador de arquivos o identifica como remessa CNAB 400 do banco 237 (BRADESCO), "
         "layout %1: é um arquivo de remessa, não de retorno."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        roteiro->limpa();
        EXPECT_FALSE(importa(c.caminho, c.item));
        // Which of the bank's remittance layouts ranks first is the checker's own business.
        QString identificacao = c.identificacao;
        // The remittance case alone has the marker. Its layout name is taken from the checker
        // itself, so the test does not depend on how the candidates are ranked, only on the first
        // being a remittance.
        if (identificacao.contains("%1")) {
            QFile f(c.caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const Identificacao id = IdentificaArquivo(f.readAll());
            ASSERT_FALSE(id.candidatos.isEmpty());
            EXPECT_EQ(id.candidatos.first().leiaute->sentido, DescricaoLeiaute::Sentido::Remessa);
            identificacao = identificacao.arg(id.candidatos.first().leiaute->nome);
        }
        // Refusal and identification must form one box, separated by two carriage returns. On
        // failure the text of the first box is printed.
        EXPECT_EQ(roteiro->conta(mtAdvertencia, c.recusa + "\r\r" + identificacao), 1)
            << roteiro->caixas().value(0).texto.toStdString();
        EXPECT_EQ(roteiro->caixas().size(), 1);
    }
}

// TEST_P bodies run only through an instantiation of their suite; this one runs each test above
// once per database backend.
INSTANCIA_BACKENDS(Bradesco);

// The importer chosen by the name the bank or the account stores.
class ImportacaoPorNome : public teste::RetornoTeste {};

// A misspelt name, one with another capital, an empty one and two that belong to no return
// importer all end in the same error, with nothing staged and no log row. The comparison is
// therefore exact as to case.
TEST_P(ImportacaoPorNome, NomesQueNaoImportam) {
    const QString caminho = arquivo("CB150101.RET", {cabecalho(), Detalhe().texto()});
    for (const char* nome :
         {"ex_importa_retorno_cobranca_bradsco", "ex_importa_retorno_cobranca_Bradesco", "",
          "DBSyncXE", "ex_gera_remessa_cobranca_bradesco"}) {
        // A new return for each name, so the log count below cannot include rows of an earlier
        // pass.
        novoRetorno(237, 12345);
        roteiro->limpa();
        // The name is changed after the return was opened and still takes effect, so the importer
        // is looked up when the import runs.
        Consulta(
            "UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = :nome WHERE CODIGO_BANCO = "
            "237")
            .bind("nome", QString(nome))
            .executa();
        EXPECT_FALSE(importa(caminho)) << nome;
        EXPECT_EQ(
            roteiro->conta(mtErro, "Não foi possível Importar os títulos do arquivo retorno!"), 1)
            << nome;
        EXPECT_EQ(roteiro->caixas().size(), 1) << nome;
        EXPECT_EQ(importacao->cdsRetorno.quantidade(), 0) << nome;
        EXPECT_EQ(
            consultaUm(
                QString("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = %1")
                    .arg(importacao->SequencialRetorno()))
                .toInt(),
            0)
            << nome;
    }
    // Blanks around the stored name are ignored, unlike a difference in letters or case.
    EXPECT_NE(LocalizaImportador("  ex_importa_retorno_cobranca_bradesco "), nullptr);
}

// The account's importer takes precedence over the bank's. The three returns of bank 341 cover no
// account, an account without its own importer, and one that names the Bradesco importer, which
// then reads the Bradesco file.
TEST_P(ImportacaoPorNome, ImportadorDaConta) {
    const QString caminho =
        arquivo("IT150101.RET", {cabecalho(), Detalhe().texto(), trailer("000003")});
    // Account 0 means none chosen. The import stops with a request for one and writes no log row.
    novoRetorno(341, 0);
    EXPECT_FALSE(importa(caminho));
    EXPECT_EQ(roteiro->conta(mtAdvertencia, "Por favor Informe uma Conta Corrente! "), 1);
    EXPECT_EQ(consultaUm("SELECT COUNT(*) FROM KORVA_FIN.LOG_RETORNO").toInt(), 0);

    roteiro->limpa();
    novoRetorno(341, 88888);  // the bank's name, which the library does not export
    EXPECT_FALSE(importa(caminho));
    EXPECT_EQ(roteiro->conta(mtErro, "Não foi possível Importar os títulos do arquivo retorno!"),
              1);

    roteiro->limpa();
    novoRetorno(341, 77777);  // the account's own importer
    EXPECT_TRUE(importa(caminho));
    EXPECT_EQ(importacao->cdsRetorno.quantidade(), 1);
    EXPECT_EQ(roteiro->conta(mtInformacao, kFimImportacao), 1);
}

INSTANCIA_BACKENDS(ImportacaoPorNome);
