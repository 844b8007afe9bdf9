// Caixa (both versions) and Sicredi returns: files built at the banks' positions, read with no
// database (the first pass over the file), then imported through the importer names.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>

#include "comum/registros_retorno.h"
#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "retorno/leiaute_retorno.h"
#include "retorno_teste.h"

using namespace cobranca;
using teste::registro;

namespace {

QByteArray bytes(const QStringList& linhas) {
    QByteArray b;
    for (const QString& l : linhas) b += paraCp1252(l) + "\r\n";
    return b;
}

// Caixa detail: company 22-27 (version 2: 21-27), nosso número 57-73, reason 80-82,
// occurrence 109-110, its date 111-116, seu número 117-126, tariff 176-188, discount 241-253,
// paid 254-266, credit date 294-299, sequence 395-400.
QString detalheCaixa(const QString& empresa, const QString& motivo, const QString& credito,
                     const QString& sequencia) {
    // The company code ends at 27 in both versions, so its length picks the start: seven digits go
    // to 21-27, six to 22-27. Callers choose the version through this text alone, so a code of the
    // wrong length builds the other version's record.
    const int deEmpresa = empresa.size() == 7 ? 21 : 22;
    return registro({{1, "1"}, {deEmpresa, empresa}, {57, "14000000000004001"}, {80, motivo},
                     {109, "02"}, {111, "100225"}, {117, "0000004001"}, {176, "0000000000150"},
                     {241, "0000000000200"}, {254, "0000000009000"}, {294, credito},
                     {395, sequencia}});
}
// Version 1 has the account in five digits right after the short 02RET, at 6-10; version 2 has it
// in seven digits at 31-37.
QString cabecalhoCaixa(bool v2, const QString& conta) {
    return v2 ? registro({{1, "02RETORNO01COBRANCA"}, {31, conta}})
              : registro({{1, "02RET"}, {6, conta}});
}

// Sicredi detail: nosso número 48-62, occurrence 109-110, its date 111-116, seu número 117-126,
// tariff 176-188, discount 241-253, principal 254-266, reasons 319-328, credit date 329-336.
QString detalheSicredi(const QString& ocorrencia, const QString& motivos, const QString& tarifa,
                       const QString& credito, const QString& sequencia) {
    // The occurrence date is six digits, day first, while the credit date at 329 is eight, year
    // first: 20250211 is 11 February 2025. The discount is fixed at zero and the principal at
    // 99.00, so the tariff is what varies the paid value.
    return registro({{1, "1"}, {48, "252000017"}, {109, ocorrencia}, {111, "100225"},
                     {117, "0000002001"}, {176, tarifa}, {241, "0000000000000"},
                     {254, "0000000009900"}, {319, motivos}, {329, credito}, {395, sequencia}});
}
// The beneficiary code goes into the header at 27 and into the trailer at 6, and one argument
// keeps the two records in agreement.
QStringList arquivoSicredi(const QString& beneficiario, const QStringList& detalhes) {
    return QStringList{registro({{1, "02RETORNO01COBRANCA"}, {27, beneficiario}})} + detalhes +
           QStringList{registro({{1, "91748"}, {6, beneficiario}})};
}

}  // namespace

// Accounts 3001 and 4002 stand in the two headers, with a detail after each, and both details must
// report 4002. A reader that filled in the account on the way down would give 3001 for the first.
// The second detail has a blank reason and a credit date of zeros and must still become a line,
// not a discarded one.
TEST(LeituraCaixa, OUltimoCabecalhoValeParaOArquivoTodo) {
    for (const bool v2 : {false, true}) {
        SCOPED_TRACE(v2 ? "caixav2" : "caixa");
        const LeiauteRetorno* l = LeiauteRetornoPorNome(v2 ? u"caixav2" : u"caixa");
        ASSERT_NE(l, nullptr);
        const QString empresa = v2 ? "7654321" : "654321";
        // The details before the second header read the second header's account: two passes.
        const ArquivoLido lido = AnalisaRetorno(
            *l, bytes({cabecalhoCaixa(v2, v2 ? "0003001" : "03001"),
                       detalheCaixa(empresa, "109", "110225", "000002"),
                       cabecalhoCaixa(v2, v2 ? "0004002" : "04002"),
                       detalheCaixa(empresa, "", "000000", "000004"), registro({{1, "9"}})}));
        ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
        EXPECT_TRUE(lido.descartadas.isEmpty());
        ASSERT_EQ(lido.linhas.size(), 2u);
        for (const LinhaLida& d : lido.linhas) EXPECT_EQ(d.valor("numeroConta").toDouble(), 4002);
        const LinhaLida& d = lido.linhas[0];
        EXPECT_EQ(d.valor("identificacao").toString(), empresa);
        EXPECT_EQ(d.valor("NOSSO_NUMERO").toString(), "14000000000004001");
        // All three characters of 80-82 are kept at this stage; picking the code out of them is
        // left to the import.
        EXPECT_EQ(d.valor("motivos").toString(), "109");
        EXPECT_EQ(d.valor("CODIGO_OCORRENCIA").toInt(), 2);
        EXPECT_EQ(d.valor("DATA_MOVIMENTO").toDate(), QDate(2025, 2, 10));
        EXPECT_EQ(d.valor("SEU_NUMERO").toString(), "0000004001");
        EXPECT_EQ(d.valor("chaveTitulo").toDouble(), 4001);
        EXPECT_DOUBLE_EQ(d.valor("VALOR_DESPESA").toDouble(), 1.50);
        EXPECT_DOUBLE_EQ(d.valor("VALOR_DESCONTO").toDouble(), 2.00);
        EXPECT_DOUBLE_EQ(d.valor("VALOR_PAGO").toDouble(), 90.00);
        EXPECT_EQ(d.valor("LINHA").toInt(), 2);
    }
}

TEST(LeituraSicredi, CodigoDoBeneficiarioVemDoTrailer) {
    const LeiauteRetorno* l = LeiauteRetornoPorNome(u"sicredi");
    ASSERT_NE(l, nullptr);
    const ArquivoLido lido = AnalisaRetorno(
        *l, bytes(arquivoSicredi("98765", {detalheSicredi("06", "A", "0000000000100", "20250211",
                                                          "000002")})));
    ASSERT_TRUE(lido.recusa.isEmpty()) << lido.recusa.toStdString();
    ASSERT_EQ(lido.linhas.size(), 1u);
    const LinhaLida& d = lido.linhas[0];
    EXPECT_EQ(d.valor("codigoBeneficiario").toDouble(), 98765);
    EXPECT_EQ(d.valor("NOSSO_NUMERO").toString(), "252000017");
    // The short form drops the last of the nine digits: 252000017 becomes 25200001.
    EXPECT_EQ(d.valor("nossoNumeroCurto").toString(), "25200001");
    // The 99.00 at 254 is read as principal and not as VALOR_PAGO, because the paid value that the
    // import stores also includes the tariff.
    EXPECT_DOUBLE_EQ(d.valor("principal").toDouble(), 99.00);
}

namespace {

class RetornoCaixaSicredi : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        // The Caixa ledger is built below from bank to title. Sicredi's bank 748, account 20 and
        // title 2001 are used by the tests without being inserted here, so they have to come from
        // the base SetUp.
        RetornoTeste::SetUp();
        executa(
            "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, "
            "PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES "
            "(104, 'CAIXA', 'ex_importa_retorno_cobranca_caixa', 'CX', 'RET')");
        executa(
            "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, "
            "DIGITO) VALUES (40, 104, 123, '0')");
        // Account 40 is Caixa's, number 3001 with company code 654321. Account 21 is a second
        // Sicredi account with code 11111, which lets a file name an account other than the
        // registration's.
        executa(
            "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
            "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, COBRANCA_CAUCIONADA, "
            "CODIGO_EMPRESA_BANCO, CODIGO_CEDENTE, VALIDA_PREFIXO_EXT_RETORNO) VALUES "
            "(40, 1, 40, 3001, '4', 'CAIXA', 'S', 0, 654321, NULL, 0), "
            "(21, 1, 2, 66666, '1', 'SICREDI OUTRA', 'S', 0, NULL, 11111, 0)");
        executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "NUMERO_TITULO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
            "SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO) VALUES "
            "(4001, 1, 'NF4001-1', '2025-02-10', 90.00, 1, 104, 40, '14000000000004001')");
        // Sicredi's importer chosen by the account: the registration's account is 20.
        executa(
            "UPDATE KORVA_FIN.CONTA_CORRENTE SET RETORNO_COBRANCA_ELETRONICA = "
            "'ex_importa_retorno_cobranca_sicredi' WHERE SEQUENCIAL_CONTA_CORRENTE = 20");
    }
    // Goes by the registration's current number, so a test that calls novoRetorno in a loop gets
    // the rows of its latest round.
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

}  // namespace

TEST_P(RetornoCaixaSicredi, CaixaDuasVersoes) {
    for (const bool v2 : {false, true}) {
        SCOPED_TRACE(v2 ? "caixav2" : "caixa");
        executa(QString("UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
                        "'ex_importa_retorno_cobranca_%1' WHERE CODIGO_BANCO = 104")
                    .arg(v2 ? "caixav2" : "caixa"));
        // A new registration for each version keeps the three rows of the first round out of the
        // count of the second.
        novoRetorno(104, 3001);
        // The leading zero makes the code seven digits long for version 2 and leaves its value at
        // 654321, the one stored on account 40.
        const QString empresa = v2 ? "0654321" : "654321";
        // The reason's second and third characters, whatever the occurrence; a credit date
        // that is no date leaves the date out, not the line.
        ASSERT_TRUE(importa(arquivo(
            "CX100225.RET", {cabecalhoCaixa(v2, v2 ? "0003001" : "03001"),
                             detalheCaixa(empresa, "109", "110225", "000002"),
                             detalheCaixa(empresa, " 82", "000000", "000003"),
                             detalheCaixa(empresa, "199", "310225", "000004"),
                             registro({{1, "9"}})})));
        const auto linhas = linhasGravadas();
        ASSERT_EQ(linhas.size(), 3u);
        // 109 gives code 09, which has a text. 199 gives 99, and its row is stored with an empty
        // reason.
        EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(),
                  "Nosso Número não pertence ao Beneficiário");
        EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(), "");  // " 82" trimmed: "2"
        EXPECT_EQ(linhas[2].value("MOTIVO_REJEICAO").toString(), "");
        EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 2, 11));
        EXPECT_TRUE(linhas[1].value("DATA_CREDITO").isNull());
        // 310225 would be 31 February.
        EXPECT_TRUE(linhas[2].value("DATA_CREDITO").isNull());
        for (const QSqlRecord& l : linhas) {
            EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 4001);
            EXPECT_EQ(l.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 40);
            EXPECT_EQ(l.value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
            EXPECT_DOUBLE_EQ(l.value("VALOR_PAGO").toDouble(), 90.00);
            // Version 2 stores the occurrence date as DATA_OPERACAO and version 1 leaves it null,
            // the one stored column in which this test expects the two to differ.
            if (v2)
                EXPECT_EQ(l.value("DATA_OPERACAO").toDate(), QDate(2025, 2, 10));
            else
                EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
        }
    }
}

// Reason codes are two characters wide and depend on the occurrence: B3 has a text under 28 and
// none under 02. The field "A D ZZ01" splits into A, D, ZZ and 01; the unknown ZZ still takes its
// place in the list, which leaves an empty entry between two commas.
TEST_P(RetornoCaixaSicredi, SicrediMotivosValorPagoEDataDeCredito) {
    novoRetorno(748, 55555);
    ASSERT_TRUE(importa(arquivo(
        "SIC10022.CRT",
        arquivoSicredi("98765", {detalheSicredi("28", "B3", "0000000000100", "20250211", "000002"),
                                 detalheSicredi("02", "B3", "0000000000000", "00000000", "000003"),
                                 detalheSicredi("03", "A D ZZ01", "0000000000000", "", "000004")}))));
    // The beneficiary code names the registration's own account: nothing asked.
    EXPECT_EQ(roteiro->conta(mtConfirmacao), 0);
    const auto linhas = linhasGravadas();
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(),
              "Tarifa de registro de entrada do título");
    EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(), "");
    EXPECT_EQ(linhas[2].value("MOTIVO_REJEICAO").toString(),
              "Aceito, Desprezado, , Código do banco inválido");
    // Principal plus tariff: 99.00 + 1.00 = 100.00 for the first detail and 99.00 + 0.00 = 99.00
    // for the second.
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_PAGO").toDouble(), 100.00);
    EXPECT_DOUBLE_EQ(linhas[1].value("VALOR_PAGO").toDouble(), 99.00);
    EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 2, 11));
    EXPECT_TRUE(linhas[1].value("DATA_CREDITO").isNull());
    EXPECT_TRUE(linhas[2].value("DATA_CREDITO").isNull());
    for (const QSqlRecord& l : linhas) {
        EXPECT_EQ(l.value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 2001);
        EXPECT_EQ(l.value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 20);
        EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
    }
}

// Code 11111 belongs to account 21 while the registration is for account 20, so the question comes
// up. A No is not a failed import: importa still returns true, and the difference shows in the
// rows, none after No and one after Yes.
TEST_P(RetornoCaixaSicredi, SicrediPerguntaQuandoAContaDoArquivoEOutra) {
    const QString pergunta =
        "Conta Corrente Selecionada na Tela diferente de Conta Corrente do Arquivo que esta: "
        "11111! Deseja Continuar?";
    for (const int resposta : {kRespostaNao, kRespostaSim}) {
        SCOPED_TRACE(resposta);
        novoRetorno(748, 55555);
        roteiro->limpa();
        // The reply is set after limpa() and before importa, since the question is asked during
        // the import.
        roteiro->responde(resposta);
        // The import goes on to its log and final message either way.
        EXPECT_TRUE(importa(arquivo(
            "SIC10022.CRT",
            arquivoSicredi("11111", {detalheSicredi("06", "", "0000000000000", "", "000002")}))));
        EXPECT_EQ(roteiro->conta(mtConfirmacao, pergunta), 1);
        EXPECT_EQ(linhasGravadas().size(), resposta == kRespostaSim ? 1u : 0u);
    }
}

// The file's account is compared with the registration's own, also when the importer is the
// bank's and no account names it: the right account asks nothing, another one asks.
TEST_P(RetornoCaixaSicredi, SicrediComImportadorDoBancoComparaComAContaDoRetorno) {
    // Takes the importer name off the account, so that the one the next statement stores on bank
    // 748 is used.
    executa(
        "UPDATE KORVA_FIN.CONTA_CORRENTE SET RETORNO_COBRANCA_ELETRONICA = NULL "
        "WHERE SEQUENCIAL_CONTA_CORRENTE = 20");
    executa(
        "UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = "
        "'ex_importa_retorno_cobranca_sicredi' WHERE CODIGO_BANCO = 748");
    // No reply is set for 11111 and its one row is still expected, so the roteiro's answer when
    // nothing was set has to let the import go on.
    const struct {
        const char* beneficiario;
        qsizetype perguntas;
    } casos[] = {{"98765", 0}, {"11111", 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.beneficiario);
        novoRetorno(748, 55555);
        roteiro->limpa();
        ASSERT_TRUE(importa(arquivo(
            "SIC10022.CRT", arquivoSicredi(c.beneficiario, {detalheSicredi("06", "", "0000000000000",
                                                                            "", "000002")}))));
        EXPECT_EQ(roteiro->conta(mtConfirmacao), c.perguntas);
        EXPECT_EQ(linhasGravadas().size(), 1u);
    }
}

INSTANCIA_BACKENDS(RetornoCaixaSicredi);
