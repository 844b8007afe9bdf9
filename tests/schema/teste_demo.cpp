// The reference schema's tables and the demo data set, on every backend.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cobranca/exportacoes.h"
#include "comum/banco_teste.h"
#include "demo.h"
#include "esquema.h"
#include "frame/consulta.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"
#include "frame/catalogo_leiautes.h"
#include "retorno/cadastro_retorno.h"
#include "retorno/contexto_importacao.h"
#include "retorno/contrato_importador.h"

using namespace cobranca;

// Failures show texts as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Bare fixture that adds nothing to BancoTeste, so its tests meet the schema with no demo rows in
// it. The Demo fixture further down starts from the same base and loads the data set. Tests that
// need no database, such as the script splitter's, are plain TESTs and run once instead of once
// per backend.
class Esquema : public teste::BancoTeste {};

// The columns the library's statements read and write, table by table.
// A script is run statement by statement: semicolons inside quotes, dollar-quoted bodies and
// comments do not end one.
TEST(ScriptSql, InstrucoesSeparadasPeloPontoEVirgulaQueAsTermina) {
    // Expected texts come back trimmed and without their closing semicolon, and the last statement
    // needs none. A doubled quote ('it''s; x') stays inside its literal. The lone $1 must not be
    // taken for the start of a dollar-quoted body. In the last case the comments and the empty
    // statements of ";;" yield nothing, so only "SELECT 3" is left.
    const struct {
        const char* script;
        QStringList esperadas;
    } casos[] = {
        {"CREATE SCHEMA a; CREATE SCHEMA b;", {"CREATE SCHEMA a", "CREATE SCHEMA b"}},
        {"INSERT INTO t VALUES ('a;b', 'it''s; x');\nSELECT 1",
         {"INSERT INTO t VALUES ('a;b', 'it''s; x')", "SELECT 1"}},
        {"DO $$\nBEGIN\n  NULL;\nEND $$;\nSELECT 2;",
         {"DO $$\nBEGIN\n  NULL;\nEND $$", "SELECT 2"}},
        {"CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $corpo$ SELECT 1; $corpo$; SELECT $1",
         {"CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $corpo$ SELECT 1; $corpo$", "SELECT $1"}},
        {"-- a comment; not a statement\nSELECT 3; /* nor; this */ ;;\n", {"SELECT 3"}},
    };
    // Whole lists are compared, so a statement too many, one missing or one out of order fails as
    // surely as a wrong text.
    for (const auto& c : casos)
        EXPECT_EQ(esquema::instrucoesSql(QString::fromUtf8(c.script)), c.esperadas) << c.script;
}

// The statement that fails is the one reported, however many succeeded before it and
// whatever fails after it because of it.
TEST_P(Esquema, ScriptRelataOPrimeiroErro) {
    // The script and the DROP at the end share this one connection, because a temporary table is
    // visible only to the session that created it.
    QSqlDatabase db = teste::conexaoDireta(servidor);
    try {
        // Three statements with three fates: the first succeeds, the second names a missing table,
        // and the third would fail for a different missing table. The two names differ so that the
        // message shows which error was reported.
        esquema::executaScript(db,
                               "CREATE TEMP TABLE SCRIPT_OK (A INTEGER);\n"
                               "INSERT INTO KORVA.TABELA_QUE_NAO_EXISTE VALUES (1);\n"
                               "INSERT INTO SCRIPT_OK SELECT * FROM KORVA.OUTRA_QUE_FALTA;",
                               "teste.sql");
        // FAIL() records the failure and, by default, returns from the test without throwing, so
        // the catch below sees only what executaScript throws. The DROP at the end is not reached
        // on that path.
        FAIL() << "o script falhou sem erro";
    } catch (const std::exception& e) {
        // Lower case makes the checks independent of how a server folds unquoted names in its
        // messages.
        const QString texto = QString::fromUtf8(e.what()).toLower();
        // The script's name, given as the last argument, has to open the message, so that a
        // failure among several scripts can be traced to its file.
        EXPECT_TRUE(texto.startsWith("teste.sql: ")) << e.what();
        EXPECT_TRUE(texto.contains("tabela_que_nao_existe")) << e.what();
        EXPECT_FALSE(texto.contains("outra_que_falta")) << e.what();
    }
    // The result is not looked at. If the failed script left no table behind, exec just returns
    // false and nothing is thrown.
    QSqlQuery(db).exec("DROP TABLE SCRIPT_OK");
}

// Asks the database to resolve each listed column without needing any data. The lists are kept by
// hand: a column that a statement starts to use is checked only once it is added to its table's
// entry here.
TEST_P(Esquema, ColunasQueAsRotinasUsam) {
    const struct {
        const char* tabela;
        // Pasted as it stands into the SELECT list. Adjacent literals are joined by the compiler,
        // so each piece that is continued must end in ", " or two column names run together.
        const char* colunas;
    } casos[] = {
        {"KORVA_FIN.RETORNO",
         "SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, NOME_ARQUIVO, "
         "SEQUENCIAL_CONTA_CORRENTE, SITUACAO_PLUGBOLETO, TOKEN_RETORNO_PLUGBOLETO, EXCLUIDO, "
         "ARQUIVO_RETORNO"},
        {"KORVA_FIN.ARQUIVO_RETORNO",
         "ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, LINHA, CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, "
         "MOTIVO_REJEICAO, MOTIVO_PROTESTO, OBS_IMPORTACAO, SEU_NUMERO, NOSSO_NUMERO, "
         "NOSSO_NUMERO_CORRESPONDENTE, NUMERO_TITULO, IDENTIFICADOR_TITULO_BANCO, "
         "IDENTIFICACAO_EMPRESA, CODIGO_EMPRESA_BANCO, SEQUENCIAL_TITULO_RECEBER, "
         "SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_CONTA_ORIGINAL, CODIGO_EMPRESA, "
         "NUMERO_CONTA_CORRENTE, DIGITO_CONTA_CORRENTE, NUMERO_AGENCIA, DIGITO_AGENCIA, "
         "CARTEIRA_BANCO, CARTEIRA_TITULO, TIPO_COBRANCA1, TIPO_COBRANCA2, DATA_MOVIMENTO, "
         "DATA_CREDITO, DATA_OPERACAO, DATA_VENCIMENTO, VENCIDO, VALOR_PAGO, VALOR_DESPESA, "
         "VALOR_ENCARGOS, VALOR_ACRESCIMO, VALOR_DESCONTO, VALOR_BRUTO, VALOR_TITULO, "
         "CONTA_ACRESCIMO1, CONTA_DESCONTO1, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO, "
         "CODIGO_ESPECIE_MOVIMENTO, COMPLEMENTO, EXECUTA_RET_INSTRUCAO, EXECUTA_MOV_BANCARIO, "
         "ATUALIZA_NOSSO_NUMERO, REJEITADO, PROCESSADO, SITUACAO, SELECIONA, EXCLUIDO, CONCILIADO"},
        {"KORVA_FIN.LOG_RETORNO",
         "ID_LOG_RETORNO, SEQUENCIAL_RETORNO, DATA, EXCLUIDO, ARQUIVO, ESTRUTURA, REGISTROS, "
         "IMPORTADOS, REJEITADOS, PROCESSADO"},
        {"KORVA_FIN.LOG_RETORNO_ITEM",
         "ID_LOG_RETORNO_ITEM, ID_LOG_RETORNO, SEQUENCIAL_TITULO_RECEBER, CODIGO_OCORRENCIA, "
         "DESCRICAO_OCORRENCIA, DATA_VENCIMENTO, DATA_LIQUIDACAO, ACRESCIMO, DESCONTO, "
         "VALOR_TITULO, VALOR_PAGO, MOTIVO, LIQUIDADO, CARTEIRA_BANCO"},
        {"KORVA_FIN.LOG_RETORNO_ERRO", "ID_LOG_RETORNO_ERRO, ID_LOG_RETORNO, LINHA, MENSAGEM"},
        {"KORVA_FIN.TITULO_RECEBER",
         "SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, "
         "CODIGO_REPRESENTANTE, NUMERO_TITULO, NUMERO_TITULO_BANCO, CODIGO_BANCO, "
         "BANCO_CORRESPONDENTE, SEQUENCIAL_CONTA_CORRENTE, SEQ_CONTA_CORRESPONDENTE, DATA_BAIXA, "
         "IDENTIFICADOR_TITULO_BANCO, NOSSO_NUMERO_BCOCORRESPONDENTE, CARTEIRA_RETORNO_BANCO, "
         "RETORNADO_CARTEIRA_COBRANCA, USUARIO_RETORNO_CARTEIRA, DATA_RETORNO_CARTEIRA, "
         "SEQUENCIAL_BORDERO, DESPESAS, VALOR, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, "
         "DATA_DESCONTO, DESCONTO, VALOR_MORA_DIARIA, PORCENTAGEM_MORA_DIARIA, "
         "ID_ESPECIE_COBRANCA"},
        {"KORVA_FIN.CONTA_CORRENTE",
         "SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, "
         "NOME, ATIVA, SEQ_CONTA_CREDITO, COBRANCA_CAUCIONADA, CODIGO_EMPRESA_BANCO, "
         "IDENTIFICACAO_EMPRESA_COBRANCA, CODIGO_CEDENTE, POSTO_AGENCIA, UTILIZA_COBREBEMX, "
         "TIPO_REMESSA, LAYOUT_REMESSA, LAYOUT_RETORNO, RETORNO_COBRANCA_ELETRONICA, "
         "PREFIXO_RETORNO, EXTENSAO_RETORNO, VALIDA_PREFIXO_EXT_RETORNO, "
         "RETORNO_DATA_BAIXA_TITULO"},
        {"KORVA_FIN.BANCO",
         "CODIGO_BANCO, NOME, RETORNO_COBRANCA_ELETRONICA, PREFIXO_RETORNO, EXTENSAO_RETORNO, "
         "OBSERVACAO_BOLETO"},
        {"KORVA_FIN.AGENCIA", "SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO"},
        {"KORVA_FIN.CARTEIRA",
         "ID_CARTEIRA, IMPRIME_BOLETO, CARTEIRA_REMESSA, CARTEIRA_IMPRESSAO, VARIACAO"},
        {"KORVA_FIN.ESPECIE_COBRANCA", "ID_ESPECIE_COBRANCA, DESCRICAO, CODIGO_BANCO, ID_CARTEIRA"},
        {"KORVA_FIN.INSTRUCAO_COBRANCA",
         "CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, GERA_REMESSA, LIQUIDA_TITULO, TIPO_COMPLEMENTO, "
         "OCORRENCIA_PLUGBOLETO"},
        {"KORVA_FIN.INSTRUCAO_BANCO",
         "CODIGO_BANCO, CODIGO_INSTRUCAO, CODIGO_INSTRUCAO_COBRANCA, "
         "RETORNA_TIT_CARTEIRA_COBRANCA, TIPO_COBRANCA1, TIPO_COBRANCA2"},
        {"KORVA_FIN.TIPO_BAIXA", "CODIGO_TIPO_BAIXA, TIPO"},
        {"KORVA_FIN.PARAMETROS",
         "ID_PARAMETRO, CODIGO_EMPRESA, DIRETORIO_RETORNO, BANCO_PADRAO, TIPO_DESCONTO_COBRANCA, "
         "TIPO_ACRESCIMO_COBRANCA, INSTRUCAO_ABATIMENTO_COBRANCA, TIPO_BAIXA_DESCONTO_DUPLICATA, "
         "CONTA_ACRESCIMO1, CONTA_DESCONTO1, CODIGO_TIPO_BAIXA, CODIGO_HISTORICO, "
         "CODIGO_ESPECIE_MOVIMENTO"},
        {"KORVA_FIN.DESCONTO_DUPLICATA_FACTORING", "ID_PARAMETRO, CODIGO_FACTORING, TIPO_BAIXA"},
        {"KORVA_FIN.BORDERO", "SEQUENCIAL_BORDERO, CODIGO_FACTORING, CODIGO_BANCO"},
        {"KORVA_FIN.FACTORING", "CODIGO_FACTORING, RAZAO_SOCIAL"},
        {"KORVA_FIN.INSTRUCAO_TITULO",
         "SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
         "DATA, USUARIO, SEQUENCIAL_RETORNO, COMPLEMENTO, OBSERVACAO"},
        {"KORVA_FIN.MOVIMENTO_BANCARIO",
         "SEQUENCIAL_MOVIMENTO_BANCARIO, ORIGEM, CODIGO_HISTORICO, VALOR, "
         "SEQUENCIAL_CONTA_CORRENTE, DATA, DOCUMENTO, CODIGO_ESPECIE_MOVIMENTO, CODIGO_EMPRESA"},
        {"KORVA_FIN.RECEBIMENTO_TITULO",
         "ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_MOVIMENTO_BANCARIO, "
         "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, CONTA_ACRESCIMO1, "
         "DESCONTO1, CONTA_DESCONTO1, USUARIO"},
        {"KORVA_FIN.RECEBIMENTO_FATURA",
         "SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, "
         "VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, "
         "CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, DATA_BASE, CONTA_DESCONTO1, CONTA_DESCONTO2"},
        {"KORVA_FIN.RELAC_ABATIMENTO_COBRANCA",
         "ID_RELAC_ABATIMENTO_COBRANCA, SEQUENCIAL_INSTRUCAO_RECEBER, ID_RECEBIMENTO_TITULO"},
        {"KORVA_FIN.CLIENTE", "CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA"},
        {"KORVA_FIN.TITULO_RECEBER_BOLETO",
         "SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, MENSAGEM_COMPLETA, LINHA_INSTRUCAO_1, "
         "LINHA_INSTRUCAO_8"},
        {"korva_fin.relacionamento_titulo_receber",
         "sequencial_titulo_receber, sequencial_nota_saida, sequencial_pedido"},
        {"korva_mat.nota_saida", "sequencial_nota_saida, nota_saida"},
        {"korva_ven.pedido", "sequencial_pedido, numero_pedido"},
        {"KORVA_FIS.EMPRESA", "CODIGO_EMPRESA, RAZAO_SOCIAL"},
        {"KORVA_FIS.FILIAL", "CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL"},
        {"KORVA.EMPRESAS_PERMITIDAS", "CODIGO_EMPRESA"},
        {"KORVA.CONFIG_KORVA", "EMPRESA_PADRAO, ativa_log_auditoria"},
        {"korva.log_korva", "usuario, data, form, action, observacao"},
        {"KORVA.CLAUSULA_IN", "CHAVE, NUMERO, DATA, CARACTER"},
    };
    for (const auto& c : casos) {
        // Caught inside the loop and reported with the non-fatal ADD_FAILURE, so one broken table
        // does not hide the others.
        try {
            // WHERE 1 = 0 returns no rows, yet the server still has to find the table and every
            // column named, so a missing one raises an error even on an empty table.
            Consulta(QString("SELECT %1 FROM %2 WHERE 1 = 0").arg(c.colunas, c.tabela)).executa();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.tabela << ": " << e.what();
        }
    }
}

// Fixture with the demo data loaded. GoogleTest builds a new object for each test, so the load and
// the temporary folder are repeated per test and per backend.
class Demo : public teste::BancoTeste {
  protected:
    // The base is set up first, since the load writes through conexao(). A fatal failure here,
    // such as an invalid folder, makes GoogleTest skip the test body. The load also leaves the
    // sample return file in the folder it is given and records that folder as DIRETORIO_RETORNO.
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(pasta.isValid());
        esquema::carregaDemo(conexao(), pasta.path());
    }

    // Reads a single value. The key is bound to ":k" only when one is passed: the default QVariant
    // is invalid and means that the statement has no parameter. A statement containing :k must
    // therefore be called with a key.
    static QVariant valor(const QString& sql, const QVariant& chave = QVariant()) {
        Consulta q(sql);
        if (chave.isValid()) q.bind("k", chave);
        return q.valorUnico();
    }
    // Amounts are compared as whole cents, because the product of a double is rarely exact: 19.99
    // * 100 gives 1998.9999..., which rounds to 1999 where a plain cast would give 1998. A null
    // amount converts to 0.
    static qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }
    // The title's face value in cents, read from the database, so the tests state only differences
    // from it and do not repeat the demo's amounts.
    static qint64 valorTitulo(int chave) {
        return centavos(
            valor("SELECT VALOR FROM KORVA_FIN.TITULO_RECEBER "
                  "WHERE SEQUENCIAL_TITULO_RECEBER = :k",
                  chave));
    }

    // Removed with its contents when the fixture object is destroyed, so files the load puts here
    // last only for the one test.
    QTemporaryDir pasta;
};

// Follows the demo's chain from the default company through its branch to the banks and their
// accounts. The checks are mostly non-fatal, so one run lists every gap.
TEST_P(Demo, EmpresaBancosEContas) {
    EXPECT_EQ(ValorConfiguracao("EMPRESA_PADRAO").toInt(), esquema::demo::kEmpresa);
    EXPECT_EQ(valor("SELECT CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL WHERE CODIGO_EMPRESA = :k",
                    esquema::demo::kFilial)
                  .toInt(),
              esquema::demo::kEmpresa);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA.EMPRESAS_PERMITIDAS").toInt(), 2);

    const struct {
        int banco;
        // The full export name, compared as exact text with the bank's own row. Accounts may name
        // another importer, which a later test covers.
        const char* importador;
    } bancos[] = {{237, "ex_importa_retorno_cobranca_bradesco"},
                  {1, "ex_importa_retorno_cobranca_brasil"},
                  {341, "ex_importa_retorno_cobranca_itau_jan00"},
                  {33, "ex_importa_retorno_cobranca_santander"},
                  {104, "ex_importa_retorno_cobranca_caixa"},
                  {748, "ex_importa_retorno_cobranca_sicredi"},
                  {756, "ex_importa_retorno_cobranca_sicoob"},
                  {208, "ex_importa_retorno_cobranca_ubspactual"},
                  {453, "ex_importa_retorno_cobranca_rural"},
                  {409, "ex_importa_retorno_cobranca_unibanco"},
                  {745, "ex_importa_retorno_cobranca_citibank"},
                  {399, "ex_importa_retorno_cobranca_hsbc"},
                  {422, "ex_importa_retorno_cobranca_safra"},
                  {707, "ex_importa_retorno_cobranca_daycoval"},
                  {637, "ex_importa_retorno_cobranca_sofisa"},
                  {638, "ex_importa_retorno_cobranca_prosper"},
                  {229, "ex_importa_retorno_cobranca_cruzeirodosul"},
                  {655, "ex_importa_retorno_cobranca_votorantim"},
                  {107, "ex_importa_retorno_cobranca_bocombbm"},
                  {329, "ex_importa_retorno_cobranca_qi_quata"},
                  {457, "ex_importa_retorno_cobranca_uy3"},
                  {94, "ex_importa_retorno_cobranca_finaxis"},
                  {348, "ex_importa_retorno_cobranca_sifra_opiniao"}};
    // For each bank, three things must hold together: the importer on its row, an active account
    // reached through an agency, and a billing species.
    for (const auto& b : bancos) {
        EXPECT_EQ(valor("SELECT RETORNO_COBRANCA_ELETRONICA FROM KORVA_FIN.BANCO "
                        "WHERE CODIGO_BANCO = :k",
                        b.banco)
                      .toString(),
                  b.importador);
        // Each bank has an active billing account of the company, with wallet and species.
        EXPECT_GE(valor("SELECT COUNT(*) FROM KORVA_FIN.CONTA_CORRENTE C JOIN KORVA_FIN.AGENCIA A "
                        "ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                        "WHERE A.CODIGO_BANCO = :k AND C.ATIVA = 'S'",
                        b.banco)
                      .toInt(),
                  1)
            << b.banco;
        // The inner join drops a species whose wallet does not exist, so a dangling ID_CARTEIRA
        // does not count.
        EXPECT_GE(
            valor("SELECT COUNT(*) FROM KORVA_FIN.ESPECIE_COBRANCA E JOIN KORVA_FIN.CARTEIRA C "
                  "ON C.ID_CARTEIRA = E.ID_CARTEIRA WHERE E.CODIGO_BANCO = :k",
                  b.banco)
                .toInt(),
            1)
            << b.banco;
    }

    // The second argument is an SQL expression and not just a column name: prefix "CB" and
    // extension "RET" are joined by the server into "CB.RET".
    EXPECT_EQ(ConsultaValor("KORVA_FIN.BANCO", "PREFIXO_RETORNO || '.' || EXTENSAO_RETORNO",
                            "CODIGO_BANCO", 237)
                  .toString(),
              "CB.RET");
    // The Bradesco account, found by its number, checks file names.
    EXPECT_EQ(valor("SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE C "
                    "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                    "WHERE A.CODIGO_BANCO = 237 AND C.ATIVA = 'S' AND C.NUMERO_CONTA = :k",
                    esquema::demo::kNumeroContaBradesco)
                  .toInt(),
              esquema::demo::kContaBradesco);
    // This flag holds "1", unlike ATIVA, which holds 'S'. A demo row written with 'S' here would
    // fail.
    EXPECT_EQ(ConsultaValor("KORVA_FIN.CONTA_CORRENTE", "VALIDA_PREFIXO_EXT_RETORNO",
                            "SEQUENCIAL_CONTA_CORRENTE", esquema::demo::kContaBradesco)
                  .toString(),
              "1");
    // The stored value is the absolute path of the folder passed to the load, hence the same
    // conversion on the expected side.
    EXPECT_EQ(ConsultaValor("KORVA_FIN.PARAMETROS", "DIRETORIO_RETORNO", "CODIGO_EMPRESA",
                            esquema::demo::kEmpresa)
                  .toString(),
              QDir(pasta.path()).absolutePath());
}

// Funds and factoring companies that share bank 237 (or 341) reach their importer through an
// account of their own; every such name is an importer of the library.
TEST_P(Demo, ContasDosFundosEFactoringsEscolhemOImportador) {
    // Names are matched exactly, letter case included. ex_importa_retorno_RedFactoring lacks the
    // "cobranca_" part the others have, so these cannot be built from one prefix.
    const char* importadores[] = {
        "ex_importa_retorno_cobranca_athena",        "ex_importa_retorno_cobranca_sulinvest",
        "ex_importa_retorno_cobranca_vale_cred",     "ex_importa_retorno_RedFactoring",
        "ex_importa_retorno_cobranca_factoring_na",  "ex_importa_retorno_cobranca_trend_bank",
        "ex_importa_retorno_cobranca_creditpartners", "ex_importa_retorno_cobranca_kobold"};
    for (const char* nome : importadores) {
        SCOPED_TRACE(nome);
        // The name must be known to the library as well as stored in the database, since a row
        // alone would let a misspelt importer pass.
        EXPECT_NE(LocalizaImportador(nome), nullptr);
        // Exactly one active account per name: a second one added to the demo fails here just as a
        // missing one does.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA_FIN.CONTA_CORRENTE "
                        "WHERE RETORNO_COBRANCA_ELETRONICA = :k AND ATIVA = 'S'",
                        QString::fromLatin1(nome))
                      .toInt(),
                  1);
    }
}

// The web-service account and the movement codes its retrieval maps to ledger instructions.
TEST_P(Demo, ContaDoServicoDeCobranca) {
    // The account is looked up by bank and number, not by its key, so renumbering the demo's keys
    // leaves this check valid.
    EXPECT_EQ(valor("SELECT C.TIPO_REMESSA FROM KORVA_FIN.CONTA_CORRENTE C JOIN KORVA_FIN.AGENCIA A "
                    "ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                    "WHERE A.CODIGO_BANCO = 237 AND C.NUMERO_CONTA = :k AND C.ATIVA = 'S'",
                    770700)
                  .toString(),
              "PM");
    // Exactly one instruction per code. With two, a lookup by OCORRENCIA_PLUGBOLETO alone could
    // not tell which is meant. The code is bound as text.
    for (const char* codigo : {"2", "6", "28"})
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_COBRANCA "
                        "WHERE OCORRENCIA_PLUGBOLETO = :k",
                        QString::fromLatin1(codigo))
                      .toInt(),
                  1)
            << codigo;
}

TEST_P(Demo, TitulosAbertos) {
    // A title is open while DATA_BAIXA is null. The total is the sum of two constants, so an open
    // title added to the demo has to be counted in one of them.
    EXPECT_EQ(
        valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE DATA_BAIXA IS NULL").toInt(),
        esquema::demo::kTitulosAbertos + esquema::demo::kTitulosRemessaExemplo);
    // The sample remittance's titles, on its account, under the keys its control numbers carry.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE DATA_BAIXA IS NULL "
                    "AND CODIGO_BANCO = 237 AND SEQUENCIAL_CONTA_CORRENTE = :k "
                    "AND SEQUENCIAL_TITULO_RECEBER BETWEEN 4100 AND 4109",
                    esquema::demo::kContaRemessaExemplo)
                  .toInt(),
              esquema::demo::kTitulosRemessaExemplo);
    // Every open title needs an existing account. A null account counts as missing too: the
    // equality is never true for null, so NOT EXISTS holds and the title is counted.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T WHERE DATA_BAIXA IS NULL "
                    "AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.CONTA_CORRENTE C "
                    "WHERE C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE)")
                  .toInt(),
              0);
    // The open amount is worked out by a database routine. The dialect supplies the name under
    // which this backend calls it, while the parameter stays ":k" for all.
    const QString aberto =
        "SELECT " + dialeto().rotina("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO") + "(:k) AS V";
    // Title 4 has nothing booked, 11 was paid in part, 12 has a rebate of 10.00.
    EXPECT_EQ(centavos(valor(aberto, 4)), valorTitulo(4));
    // Only bounds are checked for the part-paid title: the open amount must lie strictly between
    // zero and the face value, so the demo's payment can change without touching the test.
    EXPECT_LT(centavos(valor(aberto, 11)), valorTitulo(11));
    EXPECT_GT(centavos(valor(aberto, 11)), 0);
    // The rebate of 10.00 is 1000 cents, and it must lower the open amount by exactly that much.
    EXPECT_EQ(centavos(valor(aberto, 12)), valorTitulo(12) - 1000);
    // Sequences continue after the demo's own keys.
    const int movimentos = valor(
                               "SELECT MAX(SEQUENCIAL_MOVIMENTO_BANCARIO) FROM "
                               "KORVA_FIN.MOVIMENTO_BANCARIO")
                               .toInt();
    // The demo's rows bring their own keys, so the sequence has to stand past the highest one or
    // the next booking would collide with it. The call itself uses up a number, so a second call
    // here would no longer match.
    EXPECT_EQ(ProximoSequencial("KORVA_FIN.SQ_MOVIMENTO_BANCARIO"), movimentos + 1.0);
}

// The return file, checked against the Bradesco CNAB 400 return layout position by position.
TEST_P(Demo, ArquivoRetornoBradesco) {
    QFile f(QDir(pasta.path()).filePath(esquema::demo::kArquivoRetornoBradesco));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Fatal because the splitting below relies on it: without a final line feed, removeLast would
    // throw away the trailer instead of an empty piece.
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // The cast matters where char is signed: bytes above 127 would otherwise compare as negative
    // and be reported as NUL.
    for (const char c : bytes) ASSERT_GT(static_cast<unsigned char>(c), 0) << "NUL";
    QList<QByteArray> registros = bytes.split('\n');
    registros.removeLast();          // after the last CR LF
    ASSERT_EQ(registros.size(), 9);  // header, 7 details, trailer
    // Taken by reference because the CR is cut off in place. After this loop each record is
    // exactly 400 bytes, which campo depends on for its positions.
    for (QByteArray& r : registros) {
        ASSERT_TRUE(r.endsWith('\r'));
        r.chop(1);
        ASSERT_EQ(r.size(), 400);
        ASSERT_FALSE(r.contains('\r'));
    }
    // Takes positions as the layout gives them, counted from 1 with both ends included: campo(0,
    // 77, 79) becomes mid(76, 3). Latin-1 maps one byte to one character, so positions stay byte
    // positions. Record 0 is the header, 1 to 7 the details and 8 the trailer.
    auto campo = [&](int registro, int inicio, int fim) {
        return QString::fromLatin1(registros[registro].mid(inicio - 1, fim - inicio + 1));
    };

    // Header: return header "02", bank 237, file date 15/12/25, credit date 16/12/25.
    EXPECT_EQ(campo(0, 1, 2), "02");
    EXPECT_EQ(campo(0, 3, 9), "RETORNO");
    EXPECT_EQ(campo(0, 77, 79), "237");
    EXPECT_EQ(campo(0, 95, 100), "151225");
    EXPECT_EQ(campo(0, 380, 385), "161225");
    EXPECT_EQ(campo(0, 395, 400), "000001");

    // Nosso número with its digit, modulo 11 weights 2..7 over wallet 09 + 11 digits
    // (9x7 = 63 from the wallet): 1001: 1x2 + 1x5 = 7, 70 % 11 = 4 -> 7; 1002: 4 + 5, 72 % 11
    // = 6 -> 5; 1003: 6 + 5, 74 % 11 = 8 -> 3; 1004: 8 + 5, 76 % 11 = 10 -> 1; 1005: 10 + 5,
    // 78 % 11 = 1 -> P; 1006: 12 + 5, 80 % 11 = 3 -> 8; 1007: 14 + 5, 82 % 11 = 5 -> 6.
    const struct {
        int titulo;
        const char* ocorrencia;
        // Eleven digits followed by the check digit. It stays text because that digit can be the
        // letter P, as for title 5.
        const char* nossoNumero;
        qint64 acrescimoAoValor;  // paid = title value + this, for settlements
        // Thirteen digits in cents, so "0000000000195" is 1.95. Only the settlements carry a
        // charge.
        const char* tarifa;
        // Day, month and year in two digits each, or zeros where nothing was credited.
        const char* credito;
        // The first ten characters of a field of twenty. The other ten are expected blank.
        const char* motivos;
    } detalhes[] = {
        {1, "02", "000000010017", 0, "0000000000000", "000000", "00        "},
        {2, "02", "000000010025", 0, "0000000000000", "000000", "00        "},
        {3, "02", "000000010033", 0, "0000000000000", "000000", "00        "},
        {4, "06", "000000010041", 0, "0000000000195", "161225", "00        "},
        {5, "06", "00000001005P", 321, "0000000000195", "161225", "00        "},
        {6, "06", "000000010068", -500, "0000000000195", "161225", "00        "},
        {7, "03", "000000010076", 0, "0000000000000", "000000", "0810      "},
    };
    for (int i = 0; i < 7; ++i) {
        const auto& d = detalhes[i];
        // Record 0 is the header, so detail i sits in record i + 1.
        const int r = i + 1;
        SCOPED_TRACE(registros[r].toStdString());
        EXPECT_EQ(campo(r, 1, 1), "1");
        // Company identification: 0, wallet 009, agency 01234, account 0012345-5; the
        // importer reads the account number at 31-36.
        EXPECT_EQ(campo(r, 21, 37), "00090123400123455");
        // Positions 31-36 hold "012345", the account's last six digits without its check digit,
        // and toInt drops the leading zero: 12345.
        EXPECT_EQ(campo(r, 31, 36).toInt(), esquema::demo::kNumeroContaBradesco);
        // Control field: account key (10) and title key (15).
        EXPECT_EQ(campo(r, 38, 47).toInt(), esquema::demo::kContaBradesco);
        // The title key written here is what ties a line of the file to a row of TITULO_RECEBER.
        EXPECT_EQ(campo(r, 48, 62).toInt(), d.titulo);
        EXPECT_EQ(campo(r, 38, 62).size(), 25);
        EXPECT_EQ(campo(r, 71, 82), d.nossoNumero);
        EXPECT_EQ(campo(r, 109, 110), d.ocorrencia);
        EXPECT_EQ(campo(r, 111, 116), "151225");
        // The expected amount comes from the database, so changing a demo title without the file,
        // or the file without the title, fails here.
        EXPECT_EQ(campo(r, 153, 165).toLongLong(), valorTitulo(d.titulo));
        EXPECT_EQ(campo(r, 176, 188), d.tarifa);
        EXPECT_EQ(campo(r, 189, 201), "0000000000000");
        // QByteArray compares the characters. Comparing the two const char pointers directly would
        // compare addresses.
        const bool liquidacao = QByteArray(d.ocorrencia) == "06";
        // A settlement pays the face value plus the difference in the table: title 5 pays 3.21
        // more and title 6 pays 5.00 less. For other occurrences the field must be zero.
        EXPECT_EQ(campo(r, 254, 266).toLongLong(),
                  liquidacao ? valorTitulo(d.titulo) + d.acrescimoAoValor : 0);
        EXPECT_EQ(campo(r, 254, 266).size(), 13);
        EXPECT_EQ(campo(r, 296, 301), d.credito);
        EXPECT_EQ(campo(r, 319, 338), QString(d.motivos) + QString(10, ' '));
        // Records are numbered from 1 with the header included, so the first detail carries
        // "000002" and the seventh "000008", padded with zeros to six digits.
        EXPECT_EQ(campo(r, 395, 400), QString("%1").arg(r + 1, 6, 10, QChar('0')));
    }
    EXPECT_EQ(campo(8, 1, 1), "9");
    EXPECT_EQ(campo(8, 395, 400), "000009");
}

// Every importer name of the export table resolves in the built library as the host looks it
// up (dlsym), is catalogued with its bank, and is reachable from the demo: an active account
// whose importer name (its own, else its bank's) is this one takes a new return, and so does
// the bank the layout itself serves.
TEST_P(Demo, CadaImportadorDaTabelaChegaAoBancoDaDemonstracao) {
    // RTLD_NOW resolves every function at load, so an unresolved one fails here and not at a later
    // call. RTLD_LOCAL keeps the library's symbols from being offered to other libraries loaded
    // later.
    void* biblioteca = dlopen(COBRANCA_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(biblioteca, nullptr) << dlerror();
    std::vector<std::string> nomes;
    // The table holds only the layout part of each name, so the prefix is put in front. The Red
    // Factoring importer does not come from the table and is added separately.
    for (std::string_view n : kLayoutsRetorno)
        nomes.push_back(std::string(kPrefixoImportador) + std::string(n));
    nomes.push_back(std::string(kImportadorRedFactoring));
    // 51 names from the table plus the separate one. Adding an importer means raising this number,
    // and also giving it a catalogue entry and a demo account, or the loop below fails.
    ASSERT_EQ(nomes.size(), 52u);

    ContextoImportacao contexto;
    for (const std::string& nome : nomes) {
        SCOPED_TRACE(nome);
        const QString exportacao = QString::fromStdString(nome);
        EXPECT_NE(dlsym(biblioteca, nome.c_str()), nullptr) << "ausente da biblioteca";
        const auto& catalogo = CatalogoLeiautes();
        // Direction and export name must both match, so an entry catalogued for another direction
        // does not count for a return importer.
        const auto leiaute =
            std::find_if(catalogo.begin(), catalogo.end(), [&](const LeiauteCatalogado& c) {
                return c.sentido == LeiauteCatalogado::Sentido::Retorno &&
                       c.exportacao == exportacao;
            });
        // Reports and moves on to the next name, since the end iterator must not be dereferenced
        // below.
        if (leiaute == catalogo.end()) {
            ADD_FAILURE() << "sem leiaute catalogado";
            continue;
        }
        // An entry with bank 0 names no single bank, so there is nothing to open here and the
        // importer is tested only through the accounts.
        if (leiaute->banco != 0) {
            EXPECT_NO_THROW(NovoRetorno(leiaute->banco, 0))
                << "o banco " << leiaute->banco << " não está na demonstração";
        }
        // Read whole first: the lookups below run on the same connection.
        std::vector<std::pair<int, qint64>> contas;
        {
            // The inner block also destroys the query once the rows are copied, so none is still
            // open when the lookups start.
            Consulta c(
                "SELECT A.CODIGO_BANCO, C.NUMERO_CONTA FROM KORVA_FIN.CONTA_CORRENTE C "
                "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                "WHERE C.ATIVA = 'S' ORDER BY C.SEQUENCIAL_CONTA_CORRENTE");
            while (c.proxima()) contas.emplace_back(c.valor(0).toInt(), c.valor(1).toLongLong());
        }
        int alcancam = 0;
        for (const auto& [banco, numero] : contas) {
            qint64 chave = 0;
            // Returns the importer that this account ends up with. A fund's account under bank 237
            // therefore counts for the fund's own importer and not for the Bradesco one. The call
            // needs chave, but its value is not read here.
            if (contexto.retornoCobrancaConta(banco, numero, chave) != exportacao) continue;
            ++alcancam;
            EXPECT_NO_THROW(NovoRetorno(banco, numero)) << banco << "/" << numero;
        }
        // One account is enough. Several may choose the same importer, and each of them must be
        // able to start a return.
        EXPECT_GT(alcancam, 0) << "nenhuma conta da demonstração escolhe este importador";
    }
    // Its own copy of the services and windows goes before its code does.
    if (auto sair = reinterpret_cast<FnLibExit>(dlsym(biblioteca, "LibExit"))) sair();
    dlclose(biblioteca);
}

// The demo's rows are the lines of its table files, every one of them: a line added to a file
// is a row of the database, and a line the database refuses stops the load.
TEST_P(Demo, CadaLinhaDosArquivosDeTabelaEUmaLinha) {
    // Hides the fixture's temporary folder of the same name: this one is the set of table files
    // built into the program as Qt resources.
    const QDir pasta(QStringLiteral(":/esquema/demo/tabelas"));
    const QStringList arquivos = pasta.entryList({"*.csv"}, QDir::Files, QDir::Name);
    // Without a lower limit, resources that failed to be linked in would give an empty list and
    // the loop would pass without checking anything.
    ASSERT_GE(arquivos.size(), 20);
    for (const QString& a : arquivos) {
        QFile f(pasta.filePath(a));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << a.toStdString();
        // Starting at -1 cancels the header: a header and three rows give 3. Blank lines and those
        // starting with '#' are skipped. Every other line counts as a row, so a value may not
        // contain a line break.
        qint64 linhas = -1;  // the header
        for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (!l.trimmed().isEmpty() && !l.startsWith(u'#')) ++linhas;
        // The table's name follows the first hyphen: a file called 10-KORVA_FIN.BANCO.csv, say,
        // gives KORVA_FIN.BANCO. completeBaseName removes only the last extension, where baseName
        // would cut at the first dot and lose the table.
        const QString tabela = QFileInfo(a).completeBaseName().section(u'-', 1);
        EXPECT_GT(linhas, 0) << a.toStdString();
        // Equality with the whole table means that its rows must all come from this one file.
        // Splitting a table over two files would break the count for both.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM " + tabela).toLongLong(), linhas) << a.toStdString();
    }
}

// A row the database refuses stops the load and leaves nothing of the demo behind.
TEST_P(Esquema, DemoRecusadaNaoDeixaLinhas) {
    QTemporaryDir pasta;
    // Takes the key of a bank that the demo also inserts, so the load fails on the duplicate.
    Consulta("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (237, 'JÁ EXISTE')")
        .executa();
    EXPECT_ANY_THROW(esquema::carregaDemo(conexao(), pasta.path()));
    // No company may remain, whether the load reached that table before the failure or not.
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KORVA_FIS.EMPRESA").valorUnico().toInt(), 0);
    // The row inserted before the load must survive: the failed load takes back its own work and
    // nothing else. A count above 1 would mean that other demo banks stayed behind.
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM KORVA_FIN.BANCO").valorUnico().toInt(), 1);
}

// TEST_P bodies run only through an instantiation, so each parameterised fixture needs its own
// line here. ScriptSql is a plain TEST and needs none.
INSTANCIA_BACKENDS(Esquema);
INSTANCIA_BACKENDS(Demo);
