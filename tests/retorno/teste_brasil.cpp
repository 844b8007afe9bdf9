// Banco do Brasil CNAB 400 return and the FIDCS EXODUS file on the same layout: records built
// at the layout's positions, the reason table read by occurrence and code, and both imported
// through the names their banks store.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "retorno/importa_retorno_brasil.h"
#include "retorno/leiaute_retorno.h"
#include "retorno_teste.h"

using namespace cobranca;
using teste::registro;

namespace {

// Banco do Brasil detail (type 7): account 23-30, seu número 39-63 (account key 39-48, title
// key 49-63), nosso número 64-80, billing types 81 and 82, reason 87-88, occurrence 109-110,
// its date 111-116, credit date 176-181, expenses 189-201, paid 254-266, sequence 395-400.
struct DetalheBrasil {
    QString conta = "00054321";
    // Ten digits of account key, 0000000040, then fifteen of title key, 000000000003001: account
    // 40 and title 3001 of the ledger built in SetUp.
    QString seuNumero = "0000000040000000000003001";
    QString nossoNumero = "12345670000000042";
    QString motivo = "";
    QString ocorrencia = "06";
    QString data = "150125";
    QString credito = "160125";
    // Money has two implied decimals: 250 here is 2.50, and the 12000 in pago is 120.00.
    QString despesa = "0000000000250";
    QString pago = "0000000012000";
    QString sequencia = "000002";

    QString texto() const {
        return registro({{1, "7"}, {23, conta}, {39, seuNumero}, {64, nossoNumero}, {81, "1"},
                         {82, "2"}, {87, motivo}, {109, ocorrencia}, {111, data},
                         {176, credito}, {189, despesa}, {254, pago}, {395, sequencia}});
    }
};

// FIDCS EXODUS detail (type 1): account 18-28, seu número 38-62, nosso número 63-77.
struct DetalheFidcs {
    QString ocorrencia = "33";
    QString data = "150125";
    QString sequencia = "000002";

    QString texto() const {
        // Reason 99 is filled in at 87-88 although this layout has no reason column, which lets
        // the tests show that it is ignored.
        return registro({{1, "1"}, {18, "00000054321"}, {38, "0000000040000000000003001"},
                         {63, "000000000000042"}, {87, "99"}, {109, ocorrencia}, {111, data},
                         {176, "160125"}, {189, "0000000000250"}, {254, "0000000012000"},
                         {395, sequencia}});
    }
};

QString cabecalho(const QString& data = "170125") {
    return registro({{1, "02RETORNO01COBRANCA"}, {77, "001BANCO DO BRASIL"}, {95, data},
                     {395, "000001"}});
}
QString trailer() {
    return registro({{1, "9201001"}, {395, "999999"}});
}

// Turns the lines into the bytes AnalisaRetorno takes, as Windows-1252 text with CRLF endings.
// Inside the Brasil fixture the name arquivo means the inherited method that also takes a file
// name, which hides this one.
QByteArray arquivo(const QStringList& linhas) {
    QByteArray bytes;
    for (const QString& l : linhas) bytes += paraCp1252(l) + "\r\n";
    return bytes;
}

}  // namespace

// The type 1 record sits between a complete detail and the trailer. It must add no line and must
// not be listed in descartadas either: an ignored record type is not the same as a discarded line.
TEST(LeituraBrasil, DetalheTipoSeteLidoETipoUmIgnorado) {
    DetalheBrasil d;
    d.motivo = "01";
    const QString tipoUm = registro({{1, "1"}, {109, "06"}, {395, "000003"}});
    const ArquivoLido lido = AnalisaRetorno(
        LeiauteBrasil(), arquivo({cabecalho(), d.texto(), tipoUm, trailer()}));
    ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
    EXPECT_TRUE(lido.descartadas.isEmpty());
    ASSERT_EQ(lido.linhas.size(), 1u);
    const LinhaLida& l = lido.linhas[0];
    EXPECT_EQ(l.valor("numeroConta").toDouble(), 54321);
    EXPECT_EQ(l.valor("SEU_NUMERO").toString(), "0000000040000000000003001");
    // The same 25 characters are read in four ways: whole as SEU_NUMERO and as identificacao, and
    // split into the keys 40 and 3001.
    EXPECT_EQ(l.valor("identificacao").toString(), "0000000040000000000003001");
    EXPECT_EQ(l.valor("chaveConta").toDouble(), 40);
    EXPECT_EQ(l.valor("chaveTitulo").toDouble(), 3001);
    EXPECT_EQ(l.valor("NOSSO_NUMERO").toString(), "12345670000000042");
    EXPECT_EQ(l.valor("TIPO_COBRANCA1").toInt(), 1);
    EXPECT_EQ(l.valor("TIPO_COBRANCA2").toInt(), 2);
    EXPECT_EQ(l.valor("motivos").toString(), "01");
    EXPECT_EQ(l.valor("CODIGO_OCORRENCIA").toInt(), 6);
    EXPECT_EQ(l.valor("DATA_MOVIMENTO").toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(l.valor("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
    EXPECT_DOUBLE_EQ(l.valor("VALOR_DESPESA").toDouble(), 2.50);
    EXPECT_DOUBLE_EQ(l.valor("VALOR_PAGO").toDouble(), 120.00);
    EXPECT_EQ(l.valor("LINHA").toInt(), 2);
    // The header's date is kept on the detail line as raw text. The import falls back on it when a
    // detail of a caucionada account has no occurrence date.
    EXPECT_EQ(l.valor("dataCabecalho").toString(), "170125");
}

TEST(LeituraBrasil, FidcsExodusEmSuasPosicoes) {
    const ArquivoLido lido = AnalisaRetorno(
        LeiauteFidcsExodus(), arquivo({cabecalho(), DetalheFidcs().texto(), trailer()}));
    ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
    ASSERT_EQ(lido.linhas.size(), 1u);
    const LinhaLida& l = lido.linhas[0];
    EXPECT_EQ(l.valor("numeroConta").toDouble(), 54321);
    EXPECT_EQ(l.valor("SEU_NUMERO").toString(), "0000000040000000000003001");
    EXPECT_EQ(l.valor("chaveConta").toDouble(), 40);
    EXPECT_EQ(l.valor("chaveTitulo").toDouble(), 3001);
    EXPECT_EQ(l.valor("NOSSO_NUMERO").toString(), "000000000000042");
    EXPECT_EQ(l.valor("CODIGO_OCORRENCIA").toInt(), 33);
    // A column this layout does not have comes back as an invalid QVariant, even though 87-88 of
    // the record holds 99.
    EXPECT_FALSE(l.valor("TIPO_COBRANCA1").isValid());
    EXPECT_FALSE(l.valor("motivos").isValid());
}

TEST(MotivosBrasil, TextosPorOcorrenciaECodigo) {
    struct Caso {
        int ocorrencia;
        const char* codigo;
        const char* texto;
    };
    // Code 01 alone says nothing: it is an invalid identification under 3, a normal settlement
    // under 5 and 6, and has no text under 4. A lookup that finds nothing gives an empty string.
    const Caso casos[] = {
        {2, "00", "Por meio Magnético/Teletransmissao"},
        {2, "18", "Por Alteração da Carteira"},
        {3, "01", "Identificacao invalida"},
        {3, "10", "Fora do prazo /Só admissivel na carteira 11/"},
        {3, "72", "Pedido de Protesto Recusado - Cidade do Sacado Não Protesta Títulos. do sacado"},
        {3, "99", "Outros motivos"},
        {3, "66", ""},  // not in the bank's list
        {5, "01", "Liquidação Normal"},
        {6, "01", "Liquidação Normal"},
        {8, "09", "Liquidação em Cartório"},
        {15, "04", "Liquidação com Cheque a Compensar"},
        {9, "00", "Solicitada pelo Cliente"},
        {20, "90", "Automática"},
        {10, "33", "Incobrável por Nosso Intermédio"},
        {72, "52", "Reembolso de titulo Vendor ou Descontado"},
        {4, "01", ""},  // an occurrence without descriptions
    };
    // The codes are plain digits, so Latin-1 is enough for them; the accented texts are UTF-8 in
    // the source and have to be decoded as such to compare equal.
    for (const Caso& c : casos)
        EXPECT_EQ(MotivosBrasil().descreve(c.ocorrencia, QString::fromLatin1(c.codigo)),
                  QString::fromUtf8(c.texto))
            << c.ocorrencia << "/" << c.codigo;
    EXPECT_TRUE(MotivosBrasil().repetidos().isEmpty());
}

// Bank 1 and the fund share the ledger's bank code; each test points the bank at its importer.
class Brasil : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        // The rows that follow go in from parent to child: agency 10 names bank 1, the accounts
        // name agency 10 and the titles name the accounts. The file name CBR15011.RET built in
        // arquivoRetorno fits the prefix CBR and the extension RET stored on the bank, so changing
        // one means changing the other.
        RetornoTeste::SetUp();
        executa(
            "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, "
            "PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES "
            "(1, 'BANCO DO BRASIL', 'ex_importa_retorno_cobranca_brasil', 'CBR', 'RET')");
        executa(
            "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, "
            "DIGITO) VALUES (10, 1, 3000, '1')");
        // Accounts 40 and 41 differ in number and in COBRANCA_CAUCIONADA, and the tests below
        // expect a different source for the credit date on each.
        executa(
            "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
            "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, SEQ_CONTA_CREDITO, "
            "COBRANCA_CAUCIONADA, VALIDA_PREFIXO_EXT_RETORNO) VALUES "
            "(40, 1, 10, 54321, '0', 'BB', 'S', NULL, 0, 1), "
            "(41, 1, 10, 65432, '0', 'BB CAUCIONADA', 'S', NULL, 1, 1)");
        executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "NUMERO_TITULO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
            "SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO) VALUES "
            "(3001, 1, 'NF3001-1', '2025-01-10', 120.00, 1, 1, 40, '12345670000000042'), "
            "(3002, 1, 'NF3002-1', '2025-01-10', 120.00, 1, 1, 41, '12345670000000043')");
        executa(
            "INSERT INTO KORVA_FIN.INSTRUCAO_BANCO (ID_INSTRUCAO_BANCO, CODIGO_BANCO, "
            "CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA) VALUES (10, 1, 6, 60), (11, 1, 2, 61)");
    }
    // Replaces the importer that SetUp stores on bank 1. Call it before importa, which goes by the
    // stored name.
    void importador(const char* nome) {
        executa(QString("UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = '%1' "
                        "WHERE CODIGO_BANCO = 1")
                    .arg(nome));
    }
    // Reads the rows of the current registration, so it is for use after importa.
    // ID_ARQUIVO_RETORNO settles the order between rows with an equal LINHA, which keeps indexing
    // stable.
    std::vector<QSqlRecord> linhasGravadas() {
        Consulta q(
            "SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
            "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("r", importacao->SequencialRetorno()).executa();
        std::vector<QSqlRecord> r;
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
    QString arquivoRetorno(const QStringList& detalhes, const QString& data = "170125") {
        return arquivo("CBR15011.RET", QStringList{cabecalho(data)} + detalhes +
                                           QStringList{trailer()});
    }
};

TEST_P(Brasil, OcorrenciasComMotivosEExecucao) {
    struct Caso {
        const char* ocorrencia;
        const char* motivo;
        const char* texto;
        int movimento;
    };
    // Reason 66 is not in the table: its line must still be stored, with an empty text, and pass
    // the same checks as the others.
    const Caso casos[] = {
        {"06", "01", "Liquidação Normal", 1},
        {"03", "99", "Outros motivos", 0},
        {"03", "66", "", 0},
        {"02", "11", "Por Via Convencional", 0},
    };
    novoRetorno(1, 54321);
    QStringList detalhes;
    int seq = 2;
    for (const Caso& c : casos) {
        DetalheBrasil d;
        d.ocorrencia = c.ocorrencia;
        d.motivo = c.motivo;
        d.sequencia = QString("%1").arg(seq++, 6, 10, QChar('0'));
        detalhes << d.texto();
    }
    ASSERT_TRUE(importa(arquivoRetorno(detalhes)));
    const auto linhas = linhasGravadas();
    // Fatal, because the loop indexes linhas and casos with the same i and a mismatch in length
    // would read past the end of one of them.
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (size_t i = 0; i < linhas.size(); ++i) {
        const QSqlRecord& l = linhas[i];
        SCOPED_TRACE(casos[i].ocorrencia + std::string("/") + casos[i].motivo);
        EXPECT_EQ(l.value("MOTIVO_REJEICAO").toString(), QString::fromUtf8(casos[i].texto));
        EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 3001);
        EXPECT_EQ(l.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 40);
        EXPECT_EQ(l.value("TIPO_COBRANCA1").toInt(), 1);
        EXPECT_EQ(l.value("TIPO_COBRANCA2").toInt(), 2);
        EXPECT_EQ(l.value("DATA_OPERACAO").toDate(), QDate(2025, 1, 15));
        EXPECT_EQ(l.value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
        EXPECT_EQ(l.value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
        // Of the four lines, 06 alone moves the bank, while the instruction flag above is set for
        // all of them.
        EXPECT_EQ(l.value("EXECUTA_MOV_BANCARIO").toInt(), casos[i].movimento);
    }
}

// Both details carry the 16th as credit date at 176-181, and neither row may show it: on account
// 41, with COBRANCA_CAUCIONADA set, the credit date is the occurrence date. The first detail has
// 000000 there and falls back to the header's 170125, giving the 17th; the second has 140125 and
// gives the 14th.
TEST_P(Brasil, CaucionadaSemDataDeOcorrenciaTomaADataDoCabecalho) {
    novoRetorno(1, 65432);
    DetalheBrasil d;
    d.conta = "00065432";
    d.seuNumero = "0000000041000000000003002";
    d.nossoNumero = "12345670000000043";
    d.data = "000000";
    d.ocorrencia = "02";  // a settlement without its date is not staged
    // Copied once d is complete, so the two details differ in the date and the sequence alone.
    DetalheBrasil comData = d;
    comData.data = "140125";
    comData.sequencia = "000003";
    ASSERT_TRUE(importa(arquivoRetorno({d.texto(), comData.texto()}, "170125")));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 41);
    EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 1, 17));
    EXPECT_EQ(linhas[1].value("DATA_CREDITO").toDate(), QDate(2025, 1, 14));
}

// Same ledger and account as the bank's own tests, with another importer stored on bank 1.
// Occurrence 33 moves the account and 09 does not. The reason 99 in both details leaves no text,
// and DATA_OPERACAO stays null, where the bank's own importer stores the occurrence date.
TEST_P(Brasil, FidcsExodusMovimentaPorSuaLista) {
    importador("ex_importa_retorno_cobranca_fidcs_exodus");
    novoRetorno(1, 54321);
    DetalheFidcs movimenta, naoMovimenta;
    naoMovimenta.ocorrencia = "09";
    naoMovimenta.sequencia = "000003";
    ASSERT_TRUE(importa(arquivoRetorno({movimenta.texto(), naoMovimenta.texto()})));
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    EXPECT_EQ(linhas[1].value("EXECUTA_MOV_BANCARIO").toInt(), 0);
    for (const QSqlRecord& l : linhas) {
        EXPECT_EQ(l.value("MOTIVO_REJEICAO").toString(), "");
        EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
        EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 3001);
    }
}

// The file name and the detail follow the pattern that the other tests import, so the refusal
// comes from item 0 and not from the file.
TEST_P(Brasil, ItemZeroRecusaOCnab240) {
    novoRetorno(1, 54321);
    EXPECT_FALSE(importa(arquivoRetorno({DetalheBrasil().texto()}), 0));
    EXPECT_EQ(recusas("Layout \"CNAB240\" não disponível para o Banco do Brasil."), 1);
}

INSTANCIA_BACKENDS(Brasil);
