/*
 * Prepares a small billing ledger and an importer for the tests of bank return files, and gives
 * them the steps of an import. SetUp fills the tables and creates the importer; a test then
 * registers a return with novoRetorno, writes a file with arquivo or arquivoBytes and passes its
 * path to importa. The importer and the registry row are shared through the fixture, the importer
 * holding a plain pointer to the row. Results are read back with consultaUm, and refusals are
 * counted from the message boxes kept by the script.
 */
#include "retorno_teste.h"

#include <QFile>

#include "frame/consulta.h"
#include "frame/cp1252.h"
#include "retorno/cadastro_retorno.h"

namespace teste {

// Rows go in from the referenced table to the referencing one, bank before agency, agency before
// account, account before title, so a new row needs its parents inserted above it.
void RetornoTeste::SetUp() {
    BancoTeste::SetUp();
    // In place before the importer exists, so that its messages reach the script that recusas()
    // reads.
    roteiro = std::make_unique<cobranca::RoteiroMensagens>();
    executa(
        "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'EMPRESA TESTE')");
    // Three situations for finding the importer: 237 names one, 748 has none, and 341 names one
    // ending in inexistente.
    executa(
        "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, "
        "PREFIXO_RETORNO, EXTENSAO_RETORNO) VALUES "
        "(237, 'BRADESCO', 'ex_importa_retorno_cobranca_bradesco', 'CB', 'RET'), "
        "(748, 'SICREDI', NULL, NULL, NULL), "
        "(341, 'ITAU', 'ex_importa_retorno_cobranca_inexistente', 'IT', 'RET')");
    executa(
        "INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO) "
        "VALUES (1, 237, 1234, '5'), (2, 748, 710, '1'), (3, 341, 500, '0')");
    // Account 30 names its own importer, stored with a blank at each end, while 31 leaves the
    // column null and has just the bank's. Accounts 10 and 12 check file names, 10 with no prefix
    // of its own and 12 with BRAD and TXT.
    executa(
        "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
        "SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, ATIVA, SEQ_CONTA_CREDITO, "
        "COBRANCA_CAUCIONADA, CODIGO_EMPRESA_BANCO, IDENTIFICACAO_EMPRESA_COBRANCA, "
        "CODIGO_CEDENTE, "
        "POSTO_AGENCIA, VALIDA_PREFIXO_EXT_RETORNO, PREFIXO_RETORNO, EXTENSAO_RETORNO, "
        "RETORNO_COBRANCA_ELETRONICA) VALUES "
        "(10, 1, 1, 12345, '6', 'MOVIMENTO', 'S', NULL, 0, 4567890, NULL, NULL, NULL, 1, NULL, "
        "NULL, NULL), "
        "(11, 1, 1, 22222, '0', 'CREDITA NA 10', 'S', 10, 0, NULL, NULL, NULL, NULL, 0, NULL, "
        "NULL, NULL), "
        "(12, 1, 1, 33333, '1', 'CAUCIONADA', 'S', NULL, 1, NULL, '0009.1234/5', NULL, NULL, 1, "
        "'BRAD', 'TXT', NULL), "
        "(13, 1, 1, 44444, '2', 'INATIVA', 'N', NULL, 0, NULL, NULL, NULL, NULL, 0, NULL, NULL, "
        "NULL), "
        "(20, 1, 2, 55555, '3', 'SICREDI', 'S', NULL, 0, NULL, NULL, 98765, 3, 0, NULL, NULL, "
        "NULL), "
        "(30, 1, 3, 77777, '4', 'ITAU PROPRIA', 'S', NULL, 0, NULL, NULL, NULL, NULL, 0, NULL, "
        "NULL, "
        "' ex_importa_retorno_cobranca_bradesco '), "
        "(31, 1, 3, 88888, '5', 'ITAU', 'S', NULL, 0, NULL, NULL, NULL, NULL, 0, NULL, NULL, "
        "NULL)");
    // Codes 9 and 19 differ from the 7 and 8 in PARAMETROS below, so a test can tell which source
    // was used.
    executa(
        "INSERT INTO KORVA_FIN.CONTA_CORRENTE_RETORNO (ID_CONTA_CORRENTE_RETORNO, "
        "SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_CONTA_LIQUIDACAO, CODIGO_TIPO_BAIXA, "
        "CODIGO_HISTORICO) "
        "VALUES (1, 12, 10, 9, 19)");
    // Both portfolios of 237 have code 09; IMPRIME_BOLETO is what separates them.
    executa(
        "INSERT INTO KORVA_FIN.CARTEIRA (ID_CARTEIRA, CODIGO_BANCO, DESCRICAO, CARTEIRA_REMESSA, "
        "CARTEIRA_IMPRESSAO, IMPRIME_BOLETO) VALUES (1, 237, 'BANCO IMPRIME', '09', '09', 0), "
        "(2, 237, 'EMPRESA IMPRIME', '09', '09', 1), (3, 748, 'SICREDI', '1', '1', 1)");
    executa(
        "INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, CODIGO_BANCO, "
        "ID_CARTEIRA) VALUES (1, 'BANCO IMPRIME', 237, 1), (2, 'EMPRESA IMPRIME', 237, 2), "
        "(3, 'SICREDI', 748, 3)");
    // Titles 1004 and 1005 share bank number 900 on different accounts, so the number alone does
    // not identify a title. 1006 belongs to bank 748 with 237 as correspondent, 1007 is already
    // settled, 1010 has no bank number and 1011 also has an identifier.
    executa(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
        "NUMERO_TITULO, DATA_VENCIMENTO, VALOR, DESCONTO, DATA_DESCONTO, ID_ESPECIE_COBRANCA, "
        "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO, BANCO_CORRESPONDENTE, "
        "SEQ_CONTA_CORRESPONDENTE, IDENTIFICADOR_TITULO_BANCO, DATA_BAIXA) VALUES "
        "(1001, 1, 'NF1001-1', '2025-01-10', 100.00, NULL, NULL, 1, 237, 10, '12345', NULL, NULL, "
        "NULL, NULL), "
        "(1002, 1, 'NF1002-1', '2025-02-10', 200.00, NULL, NULL, 2, 237, 10, '777', NULL, NULL, "
        "NULL, NULL), "
        "(1003, 1, 'NF1003-1', '2025-02-10', 300.00, NULL, NULL, 1, 237, 10, '555', NULL, NULL, "
        "NULL, NULL), "
        "(1004, 1, 'NF1004-1', '2025-02-10', 400.00, NULL, NULL, 1, 237, 11, '900', NULL, NULL, "
        "NULL, NULL), "
        "(1005, 1, 'NF1005-1', '2025-02-10', 500.00, NULL, NULL, 1, 237, 12, '900', NULL, NULL, "
        "NULL, NULL), "
        "(1006, 1, 'NF1006-1', '2025-02-10', 600.00, NULL, NULL, 3, 748, 20, '4242', 237, 10, "
        "NULL, NULL), "
        "(1007, 1, 'NF1007-1', '2025-02-10', 700.00, NULL, NULL, 2, 237, 10, '888', NULL, NULL, "
        "NULL, "
        "'2025-01-05'), "
        "(1008, 1, 'NF1008-1', '2025-03-10', 100.00, 10, '2025-03-05', 1, 237, 10, '1008', NULL, "
        "NULL, NULL, NULL), "
        "(1009, 1, 'NF1009-1', '2025-03-10', 100.00, 10, '2025-03-05', 1, 237, 10, '1009', NULL, "
        "NULL, NULL, NULL), "
        "(1010, 1, 'NF1010-1', '2025-03-10', 50.00, NULL, NULL, 1, 237, 10, NULL, NULL, NULL, "
        "NULL, NULL), "
        "(1011, 1, 'NF1011-1', '2025-03-10', 50.00, NULL, NULL, 1, 237, 10, '1011', NULL, NULL, "
        "5555, NULL), "
        "(2001, 1, 'NF2001-1', '2025-03-10', 80.00, NULL, NULL, 3, 748, 20, '25200001', NULL, "
        "NULL, NULL, NULL)");
    // Leaves 70 of the 100 open on 1009, whose twin 1008 has the same discount and no receipt.
    executa(
        "INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, "
        "SEQUENCIAL_TITULO_RECEBER, "
        "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 1009, '2025-02-01', 30.00, 30.00)");
    executa(
        "INSERT INTO KORVA_FIN.PARAMETROS (ID_PARAMETRO, CODIGO_EMPRESA, CONTA_ACRESCIMO1, "
        "CONTA_DESCONTO1, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO) "
        "VALUES (1, 1, 501, 502, 7, 8, 'REC')");
    // Instruction 62 has null flags, to be told apart from the explicit zeros of 61.
    executa(
        "INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, "
        "GERA_REMESSA, "
        "LIQUIDA_TITULO) VALUES (60, 'LIQUIDAÇÃO NORMAL', 0, 1), (61, 'ENTRADA CONFIRMADA', 0, 0), "
        "(62, 'BAIXADO', NULL, NULL), (1, 'REMESSA', 1, 1)");
    executa(
        "INSERT INTO KORVA_FIN.INSTRUCAO_BANCO (ID_INSTRUCAO_BANCO, CODIGO_BANCO, "
        "CODIGO_INSTRUCAO, "
        "CODIGO_INSTRUCAO_COBRANCA) VALUES (1, 237, 6, 60), (2, 237, 2, 61), (3, 237, 9, 62), "
        "(4, 237, 1, 1)");
    // A fatal failure in SetUp makes GoogleTest skip the test body, yet TearDown still runs, with
    // importacao null.
    ASSERT_TRUE(pasta.isValid());
    importacao = std::make_unique<cobranca::ContratoImportador>();
}

// The importer goes first because it points at cadastroRetorno without owning it; the database is
// closed down last, after the objects that use it.
void RetornoTeste::TearDown() {
    importacao.reset();
    cadastroRetorno.reset();
    roteiro.reset();
    BancoTeste::TearDown();
}

void RetornoTeste::novoRetorno(int banco, qint64 numeroConta) {
    const qint64 sequencial = cobranca::NovoRetorno(banco, numeroConta);
    cadastroRetorno = std::make_unique<cobranca::ConjuntoDados>();
    cobranca::AbreCadastroRetorno(*cadastroRetorno, sequencial);
    // ASSERT needs a function returning void, and it leaves just this helper, not the test that
    // called it.
    ASSERT_EQ(cadastroRetorno->quantidade(), 1);
    // Has to be set again on each call, since the previous data set was destroyed by the
    // assignment above.
    importacao->CadastroRetorno = cadastroRetorno.get();
    importacao->AbreRetorno();
}

// Written without text mode, so line ends and bytes above 127 reach the disk unchanged. A second
// call with the same name replaces the content, and the file is closed when f goes out of scope.
QString RetornoTeste::arquivoBytes(const QString& nome, const QByteArray& bytes) {
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return caminho;
}

// One byte for each character keeps accented text in its layout columns; UTF-8 would shift the
// fields after it.
QString RetornoTeste::arquivo(const QString& nome, const QStringList& linhas) {
    QByteArray bytes;
    for (const QString& l : linhas) bytes += cobranca::paraCp1252(l) + "\r\n";
    return arquivoBytes(nome, bytes);
}

bool RetornoTeste::importa(const QString& caminho, int layout) {
    importacao->ArquivoImportado = caminho;
    importacao->rgLayout.ItemIndex = layout;
    // Without this, lines of an earlier import in the same test would mix with the new ones.
    importacao->ExcluiLinhasRetorno();
    return importacao->ImportaPeloNome();
}

// The line is not posted here, so lookups find it as the current one.
void RetornoTeste::linhaEmEdicao(const QVariantMap& valores) {
    importacao->cdsRetorno.acrescenta();
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        importacao->cdsRetorno.defineValor(it.key(), it.value());
}

// A longer message that merely begins with the same words is not counted: after the text there
// must be nothing or two carriage returns.
qsizetype RetornoTeste::recusas(const QString& texto) const {
    qsizetype n = 0;
    for (const cobranca::CaixaMostrada& c : roteiro->caixas())
        if (c.tipo == cobranca::mtAdvertencia &&
            (c.texto == texto || c.texto.startsWith(texto + "\r\r")))
            ++n;
    return n;
}

QVariant RetornoTeste::consultaUm(const QString& sql) {
    return cobranca::Consulta(sql).valorUnico();
}

}  // namespace teste
