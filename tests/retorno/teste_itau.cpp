// Itaú and UBS Pactual returns: details placed at the layout's positions, read without a
// database, then imported through the banks' importer names, with the Itaú error rows.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "retorno/importa_retorno_itau.h"
#include "retorno/leiaute_retorno.h"
#include "retorno_teste.h"

using namespace cobranca;
using teste::registro;

namespace {

// The defaults describe a plain settlement of title 3001, and each test changes only the fields it
// is about. Values are texts already padded to the width of their field: amounts are 13 digits in
// cents, so 0000000010000 is 100.00, and dates are day, month and two-digit year, so 110225 is 11
// February 2025.
struct Detalhe {
    QString ocorrencia = "06";
    QString seuNumero = "0000000031000000000003001";  // account 31, title 3001
    QString nossoNumero = "10012345";
    QString tarifa = "0000000000000";
    QString desconto = "0000000000000";
    QString principal = "0000000010000";
    QString credito = "110225";
    QString motivos;
    QString linha = "000002";
};

// Detail: identification 18-29 (account 24-28), seu número 38-62, nosso número 63-70,
// occurrence 109-110 and its date 111-116, 117-126 the company's number, tariff 176-188,
// discount 241-253, principal 254-266, credit date 296-301, reasons 378-385, sequence 395-400.
QString detalhe(const Detalhe& d) {
    // Each pair is a position counted from 1 and the text that starts there. The twelve characters
    // at 18 end at 29, which puts 88888, the account number the tests expect, at 24-28 and leaves
    // the final 5 at 29.
    return registro({{1, "1"}, {18, "005700888885"}, {38, d.seuNumero}, {63, d.nossoNumero},
                     {109, d.ocorrencia}, {111, "100225"}, {117, "NF3001-01"}, {176, d.tarifa},
                     {241, d.desconto}, {254, d.principal}, {296, d.credito}, {378, d.motivos},
                     {395, d.linha}});
}

QStringList arquivoItau(const QStringList& detalhes) {
    return QStringList{registro({{1, "02RETORNO01COBRANCA"}, {77, "341BANCO ITAU SA"}})} +
           detalhes + QStringList{registro({{1, "9201341"}})};
}

// Windows-1252 stores each character in one byte, so an accented letter does not shift the
// positions after it as UTF-8 would. Every record, the last included, ends in CR LF.
QByteArray bytes(const QStringList& linhas) {
    QByteArray b;
    for (const QString& l : linhas) b += paraCp1252(l) + "\r\n";
    return b;
}

const QString kNaoRegistrado = QStringLiteral("TÍTULO NÃO REGISTRADO NO SISTEMA");

}  // namespace

TEST(LeituraItau, CamposDoDetalhe) {
    Detalhe d;
    d.tarifa = "0000000000250";
    d.desconto = "0000000000100";
    d.principal = "0000000009750";
    d.motivos = "21";
    // Only the layout and the bytes go in, so a failure here points at the positions or
    // conversions and not at the import or the database.
    const ArquivoLido lido = AnalisaRetorno(LeiauteItau(), bytes(arquivoItau({detalhe(d)})));
    ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
    ASSERT_EQ(lido.linhas.size(), 1u);
    const LinhaLida& l = lido.linhas[0];
    EXPECT_EQ(l.valor("identificacao").toString(), "005700888885");
    EXPECT_EQ(l.valor("numeroConta").toDouble(), 88888);
    // The 25 characters at 38 carry both keys: the first ten, 0000000031, give account 31 and the
    // other fifteen give title 3001. The SEU_NUMERO column is filled from the company's number at
    // 117 instead.
    EXPECT_EQ(l.valor("chaveConta").toDouble(), 31);
    EXPECT_EQ(l.valor("chaveTitulo").toDouble(), 3001);
    EXPECT_EQ(l.valor("NOSSO_NUMERO").toString(), "10012345");
    EXPECT_EQ(l.valor("CODIGO_OCORRENCIA").toInt(), 6);
    EXPECT_EQ(l.valor("DATA_MOVIMENTO").toDate(), QDate(2025, 2, 10));
    EXPECT_EQ(l.valor("SEU_NUMERO").toString(), "NF3001-01");
    EXPECT_DOUBLE_EQ(l.valor("VALOR_DESPESA").toDouble(), 2.50);
    EXPECT_DOUBLE_EQ(l.valor("VALOR_DESCONTO").toDouble(), 1.00);
    EXPECT_DOUBLE_EQ(l.valor("principal").toDouble(), 97.50);
    EXPECT_EQ(l.valor("motivos").toString(), "21");
    EXPECT_EQ(l.valor("LINHA").toInt(), 2);
    // UBS Pactual: no account number, no discount, the principal is what was paid.
    const ArquivoLido ubs = AnalisaRetorno(LeiauteUbsPactual(), bytes(arquivoItau({detalhe(d)})));
    ASSERT_EQ(ubs.linhas.size(), 1u);
    EXPECT_FALSE(ubs.linhas[0].valor("numeroConta").isValid());
    EXPECT_FALSE(ubs.linhas[0].valor("VALOR_DESCONTO").isValid());
    EXPECT_DOUBLE_EQ(ubs.linhas[0].valor("VALOR_PAGO").toDouble(), 97.50);
}

// The reasons field is read two digits at a time, and the occurrence decides what a code means.
// "2221" under 16 becomes the texts of 22 and 21, in that order and joined by a comma, while "21"
// under 6 gives no text. The trailing space in "CEP INVÁLIDO " is part of the expected text.
TEST(LeituraItau, MotivosPelaOcorrencia) {
    struct Caso {
        int ocorrencia;
        const char* campo;
        QString esperado;
    } casos[] = {
        {16, "21", kNaoRegistrado},
        {16, "2221", "TÍTULO BAIXADO OU LIQUIDADO, " + kNaoRegistrado},
        {3, "0304", "NÃO FOI POSSÍVEL ATRIBUIR A AGÊNCIA PELO CEP OU CEP INVÁLIDO, SIGLA DO "
                    "ESTADO INVÁLIDA"},
        {17, "11", "CEP INVÁLIDO "},
        {6, "21", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(MotivosItau().descreve(c.ocorrencia, QString::fromLatin1(c.campo)), c.esperado);
    }
    EXPECT_TRUE(MotivosItau().repetidos().isEmpty());
}

class Itau : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        // The base fixture goes first because the statements below build on its data: the UPDATE
        // would silently change nothing if bank 341 had no row yet.
        RetornoTeste::SetUp();
        executa(
            "UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
            "'ex_importa_retorno_cobranca_itau_jan00' WHERE CODIGO_BANCO = 341");
        // Bank 208 is built from the top down, each row naming the one before it: the bank, agency
        // 21, account 32 and then title 3002. Prefix IT and extension RET agree with the file name
        // the test imports.
        executa(
            "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, "
            "PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES "
            "(208, 'UBS PACTUAL', 'ex_importa_retorno_cobranca_ubspactual', 'IT', 'RET')");
        executa(
            "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, "
            "DIGITO) VALUES (21, 208, 1, '0')");
        executa(
            "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
            "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, COBRANCA_CAUCIONADA, "
            "VALIDA_PREFIXO_EXT_RETORNO) VALUES (32, 1, 21, 13579, '2', 'UBS', 'S', 0, 0)");
        // The bank's numbers 10012345 and 20012345 are the ones the details carry as nosso número,
        // and the title and account keys match those packed into seuNumero.
        executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "NUMERO_TITULO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
            "SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO) VALUES "
            "(3001, 1, 'NF3001-01', '2025-02-10', 100.00, 1, 341, 31, '10012345'), "
            "(3002, 1, 'NF3002-01', '2025-02-10', 100.00, 1, 208, 32, '20012345')");
        executa(
            "INSERT INTO KORVA_FIN.INSTRUCAO_BANCO (ID_INSTRUCAO_BANCO, CODIGO_BANCO, "
            "CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA) VALUES (30, 341, 6, 60)");
    }
    // Ordering by line makes index i the i-th detail of the file, which the tests rely on when
    // they compare rows by index. The records are copied out, so they remain usable after the
    // query is gone.
    std::vector<QSqlRecord> linhasGravadas() {
        Consulta q(
            "SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
            "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("r", importacao->SequencialRetorno()).executa();
        std::vector<QSqlRecord> r;
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
    // The error rows as the window's list selects them: through the return's log row.
    QList<std::pair<int, QString>> errosGravados() {
        Consulta q(
            "SELECT E.LINHA, E.MENSAGEM FROM KORVA_FIN.LOG_RETORNO_ERRO E "
            "JOIN KORVA_FIN.LOG_RETORNO L ON L.ID_LOG_RETORNO = E.ID_LOG_RETORNO "
            "WHERE L.SEQUENCIAL_RETORNO = :r ORDER BY E.ID_LOG_RETORNO_ERRO");
        q.bind("r", importacao->SequencialRetorno()).executa();
        QList<std::pair<int, QString>> r;
        while (q.proxima()) r.append({q.valor(0).toInt(), q.valor(1).toString()});
        return r;
    }
};

// A liquidation, a rejected instruction for an unknown title, one rejected for another reason
// first, a rejected entry; the first import already shows the one error row.
TEST_P(Itau, OcorrenciasMotivosELinhasDeErro) {
    novoRetorno(341, 88888);
    // Neither key 9999 nor number 99999999 belongs to a title inserted in SetUp, yet the row must
    // still be stored. The paid amount is the principal plus the tariff, 97.50 + 2.50 = 100.00,
    // and a credit date of all zeros becomes null.
    Detalhe liquidada;  // a tariff of 2,50 over a principal of 97,50, unknown title
    liquidada.seuNumero = "0000000031000000000009999";
    liquidada.nossoNumero = "99999999";
    liquidada.tarifa = "0000000000250";
    liquidada.principal = "0000000009750";
    liquidada.credito = "000000";
    Detalhe naoRegistrado;
    naoRegistrado.ocorrencia = "16";
    naoRegistrado.motivos = "21";
    // Day 32 must leave the credit date null without stopping the import or dropping the row.
    naoRegistrado.credito = "320225";  // no such date
    naoRegistrado.linha = "000003";
    // The copy keeps occurrence 16 and the impossible date. Reason 21 now comes second, after 22,
    // and that is not enough to produce an error row.
    Detalhe outroMotivo = naoRegistrado;
    outroMotivo.motivos = "2221";
    outroMotivo.linha = "000004";
    Detalhe entrada;
    entrada.ocorrencia = "03";
    entrada.motivos = "0304";
    entrada.linha = "000005";
    const QString caminho = arquivo(
        "IT100225.RET", arquivoItau({detalhe(liquidada), detalhe(naoRegistrado),
                                     detalhe(outroMotivo), detalhe(entrada)}));
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);  // a second import replaces the rows of the first
        ASSERT_TRUE(importa(caminho));
        const auto linhas = linhasGravadas();
        ASSERT_EQ(linhas.size(), 4u);
        EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_PAGO").toDouble(), 100.00);
        EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_DESPESA").toDouble(), 2.50);
        EXPECT_TRUE(linhas[0].value("DATA_CREDITO").isNull());
        EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(), "");
        EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
        EXPECT_EQ(linhas[0].value("DATA_OPERACAO").toDate(), QDate(2025, 2, 10));
        EXPECT_EQ(linhas[1].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 3001);
        EXPECT_EQ(linhas[1].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 31);
        EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(), kNaoRegistrado);
        EXPECT_TRUE(linhas[1].value("DATA_CREDITO").isNull());
        EXPECT_EQ(linhas[1].value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
        EXPECT_EQ(linhas[1].value("EXECUTA_MOV_BANCARIO").toInt(), 0);
        EXPECT_TRUE(linhas[2].value("MOTIVO_REJEICAO").toString().startsWith(
            "TÍTULO BAIXADO OU LIQUIDADO"));
        EXPECT_TRUE(linhas[3].value("MOTIVO_REJEICAO").toString().startsWith("NÃO FOI POSSÍVEL"));
        const auto erros = errosGravados();
        ASSERT_EQ(erros.size(), 1);
        EXPECT_EQ(erros[0].first, 3);
        EXPECT_EQ(erros[0].second, QString::fromUtf8(kInstrucaoRejeitadaItau));
    }
}

// The four details differ only in occurrence and line number, so the bank movement flag can depend
// on nothing else: it is set for 06 and 08 and clear for 16 and 09.
TEST_P(Itau, UbsPactualSemLinhasDeErroEMovimentoEm6E8) {
    novoRetorno(208, 13579);
    QStringList detalhes;
    const struct {
        const char* ocorrencia;
        int movimento;
    } casos[] = {{"06", 1}, {"08", 1}, {"16", 0}, {"09", 0}};
    // Numbering starts at 2, after the header, and is padded to six digits: 000002 up to 000005.
    int n = 2;
    for (const auto& c : casos) {
        Detalhe d;
        d.seuNumero = "0000000032000000000003002";
        d.nossoNumero = "20012345";
        d.ocorrencia = c.ocorrencia;
        d.motivos = "21";
        d.tarifa = "0000000000250";
        d.principal = "0000000009750";
        d.linha = QString::number(n++).rightJustified(6, u'0');
        detalhes << detalhe(d);
    }
    ASSERT_TRUE(importa(arquivo("IT100225.RET", arquivoItau(detalhes))));
    const auto linhas = linhasGravadas();
    // The sizes must agree before the loop, because casos is indexed with the row's position.
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (size_t i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(casos[i].ocorrencia);
        EXPECT_EQ(linhas[i].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 3002);
        EXPECT_EQ(linhas[i].value("EXECUTA_MOV_BANCARIO").toInt(), casos[i].movimento);
        EXPECT_TRUE(linhas[i].value("DATA_OPERACAO").isNull());
        EXPECT_EQ(linhas[i].value("DATA_CREDITO").toDate(), QDate(2025, 2, 11));
    }
    // Index 2 is the detail with occurrence 16. It gets the same reason text as in the Itaú
    // import, but for this bank no error row goes with it.
    EXPECT_EQ(linhas[2].value("MOTIVO_REJEICAO").toString(), kNaoRegistrado);
    EXPECT_TRUE(errosGravados().isEmpty());
}

// TEST_P only defines the test bodies; they run once the suite is instantiated with its
// parameters, so a new parameterized fixture needs a line like this too.
INSTANCIA_BACKENDS(Itau);
