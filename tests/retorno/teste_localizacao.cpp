/*
 * Runs the importer's lookups against fixture rows in a database and compares the keys, codes and
 * staging values they give. Tests in both classes register a return for a bank and account number
 * with novoRetorno, and some lookups take the account from that return rather than from their
 * arguments. The first class checks lookups that answer through a result or output parameters,
 * with 0 for nothing found. The second opens a staging line in cdsRetorno, lets BuscaDadosTitulo
 * fill it, then reads the fields back, cancelling the line before another is opened in the same
 * test. The suites are parameterised and instantiated once per class.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "frame/erro.h"
#include "retorno_teste.h"

using namespace cobranca;

// There is no SetUp here: each test calls novoRetorno itself, since some need a different account
// number or a fresh return for each case.
class Localizacao : public teste::RetornoTeste {
  protected:
    // A key or account of 0 means "not given", and a result of 0 means no title was found.
    qint64 titulo(int banco, qint64 chave, const QString& nossoNumero, qint64 conta) {
        return importacao->LocalizaSequencialTitulo(banco, chave, nossoNumero, conta);
    }
};

TEST_P(Localizacao, TituloNasQuatroTentativas) {
    novoRetorno(237, 12345);
    struct Caso {
        const char* descricao;
        int banco;
        qint64 chave;
        QString nossoNumero;
        qint64 conta;
        qint64 esperado;
    };
    // The digit opening a description is the attempt that must answer. "0000055-5" is reduced to
    // 555 and finds 1003 at attempt 2. "900" with account 99 fails attempt 2, which is bound to
    // the account, and matches as text at attempt 3. "0900" with account 99 differs as text, so
    // only attempt 4, digits without the account, reaches 1004. The trailing blank in
    // "000000007776 " is enough to lose a match at attempt 3.
    const Caso casos[] = {
        {"1: the key wins over the number", 237, 1001, "777", 0, 1001},
        {"1: a key that does not exist falls through", 237, 999999, "12345", 0, 1001},
        {"2: digits as numbers, zeros and dash ignored", 237, 0, "0000055-5", 0, 1003},
        {"2: with an account, the title of that account", 237, 0, "900", 12, 1005},
        {"2: without account, the smallest key", 237, 0, "900", 0, 1004},
        {"2: correspondent bank", 237, 0, "4242", 0, 1006},
        {"2: correspondent account", 237, 0, "4242", 10, 1006},
        {"3: printed number of a wallet the company prints", 237, 0, "000000007776", 0, 1002},
        {"3: printed number compared as text", 237, 0, "000000007776 ", 0, 0},
        {"3: a wallet the bank prints compares the stored number", 237, 0, "900", 99, 1004},
        {"3: settled titles are left out", 237, 0, "000000008888", 0, 0},
        {"3: Sicredi's printed number", 748, 0, "252000017", 0, 2001},
        {"4: digits again without the account", 237, 0, "0900", 99, 1004},
        {"nothing matches", 237, 0, "31415", 0, 0},
        {"no key, no account, no number", 237, 0, "", 0, 0},
        {"another bank's titles are not seen", 748, 0, "12345", 0, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(titulo(c.banco, c.chave, c.nossoNumero, c.conta), c.esperado) << c.descricao;
}

TEST_P(Localizacao, TituloComOsIndicesDeUmLote) {
    novoRetorno(237, 12345);
    // The counters read below belong to the context that exists while this object is alive, so the
    // lookups and the checks on them must stay within its scope.
    ContratoImportador::Lote lote(*importacao);
    EXPECT_EQ(titulo(237, 0, "000000007776", 0), 1002);
    EXPECT_EQ(titulo(237, 0, "0000055-5", 0), 1003);
    EXPECT_EQ(titulo(237, 0, "0900", 99), 1004);
    EXPECT_EQ(titulo(237, 1008, "", 0), 1008);
    EXPECT_EQ(titulo(237, 0, "x", 0), 0);
    // Five lookups were made and each must have ended in a different slot. By the numbering of the
    // previous test, 1008 is found at attempt 1, "0000055-5" at 2, "000000007776" at 3 and "0900"
    // at 4, while "x" is the miss. A lookup answered by the wrong attempt would return the right
    // key and still upset these counts.
    const auto& t = importacao->contextoAtual()->tentativas();
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], 1);
    EXPECT_EQ(t[2], 1);
    EXPECT_EQ(t[3], 1);
    EXPECT_EQ(t[4], 1);
}

TEST_P(Localizacao, NumeroImpressoDeCadaBancoConsulta) {
    // Every bank of the printed-number table builds a statement both backends run.
    novoRetorno(237, 12345);
    // The key found is ignored: what matters is that the statement built for each bank runs. The
    // expectation is not fatal, so one failing bank is reported by number and the others are still
    // tried.
    for (int banco : {1,   104, 237, 229, 633, 653, 246, 348, 224, 707, 399,
                      637, 320, 409, 422, 453, 745, 33,  353, 4,   748, 999})
        EXPECT_NO_THROW(titulo(banco, 0, "ABC", 0)) << banco;
}

TEST_P(Localizacao, TituloFactoring) {
    novoRetorno(237, 12345);
    EXPECT_EQ(importacao->LocalizaTituloFactoring(237, 5555), 1011);
    // The bank does not narrow this search: number 5555 gives title 1011 for bank 1 as well as for
    // 237. A number of 0 matches nothing.
    EXPECT_EQ(importacao->LocalizaTituloFactoring(1, 5555), 1011);
    EXPECT_EQ(importacao->LocalizaTituloFactoring(237, 5556), 0);
    EXPECT_EQ(importacao->LocalizaTituloFactoring(237, 0), 0);
}

TEST_P(Localizacao, ContaNasSeteTentativas) {
    novoRetorno(237, 12345);
    struct Caso {
        const char* descricao;
        int banco;
        double numero;
        QString identificacao;
        qint64 titulo;
        qint64 entrada;
        qint64 conta, original;
        int caucionada;
    };
    // The last three values are the account that posts, the account originally located and the
    // pledged flag. Key 11 posts to its credit account 10 with the flag at 0, so a redirection
    // alone does not set it. Where the liquidation account 12 comes in, the original becomes 12,
    // the posting account is 10 and the flag is 1. An inactive account is accepted by key (13) but
    // not by number, with or without its digit (44444, 444442).
    const Caso casos[] = {
        {"1: the key given, its credit account posts", 237, 0, "", 0, 11, 10, 11, 0},
        {"1: an inactive account by key", 237, 0, "", 0, 13, 13, 13, 0},
        {"1: a missing key finds nothing", 237, 0, "", 0, 999, 0, 0, 0},
        {"2: active account of the bank by number", 237, 22222, "", 0, 0, 10, 11, 0},
        {"2: an inactive account is not found by number", 237, 44444, "", 0, 0, 0, 0, 0},
        {"2: another bank's account is not found", 748, 12345, "", 0, 0, 0, 0, 0},
        {"3: company code as a number", 237, 0, "00000000004567890", 0, 0, 10, 10, 0},
        {"3: digits of the identification as a number, then liquidation account", 237, 999999,
         "00000000000912345", 0, 0, 10, 12, 1},
        {"3: an identification that is no number finds nothing", 237, 0, "ABC", 0, 0, 0, 0, 0},
        {"5: liquidation account replaces the key found by number", 237, 33333, "", 1001, 0, 10, 12,
         1},
        {"6: number and digit together", 237, 123456, "", 0, 0, 10, 10, 0},
        {"6: an inactive account's number and digit", 237, 444442, "", 0, 0, 0, 0, 0},
        {"7: Sicredi beneficiary code, only after the others", 748, 98765, "", 0, 0, 20, 20, 0},
        {"7: only for Sicredi", 237, 98765, "", 0, 0, 0, 0, 0},
        {"2 before 7: Sicredi by account number", 748, 55555, "", 0, 0, 20, 20, 0},
    };
    for (const auto& c : casos) {
        // conta goes in as the key given and comes out as the posting account, so it is set anew
        // for each case. The -1 values prove that the other two outputs are written even when
        // nothing is found, where 0 is expected.
        qint64 conta = c.entrada, original = -1;
        int caucionada = -1;
        importacao->LocalizaChaveConta(c.banco, c.numero, c.identificacao, c.titulo, 0, conta, original,
                                   caucionada);
        EXPECT_EQ(conta, c.conta) << c.descricao;
        EXPECT_EQ(original, c.original) << c.descricao;
        EXPECT_EQ(caucionada, c.caucionada) << c.descricao;
    }
}

TEST_P(Localizacao, LiquidacaoSoComContaOriginal) {
    novoRetorno(237, 12345);
    // A liquidation row for a portfolio: only that portfolio moves the posting account.
    executa(
        "INSERT INTO KORVA_FIN.CONTA_CORRENTE_RETORNO (ID_CONTA_CORRENTE_RETORNO, "
        "SEQUENCIAL_CONTA_CORRENTE, CARTEIRA_BANCO, SEQUENCIAL_CONTA_LIQUIDACAO) VALUES (2, 10, 9, "
        "11)");
    qint64 conta = 0, original = 0;
    int caucionada = 0;
    // The fifth argument is the portfolio. Number 12345 locates account 10, and the row inserted
    // for portfolio 9 moves the posting to 11 while the original stays 10.
    importacao->LocalizaChaveConta(237, 12345, "", 0, 9, conta, original, caucionada);
    EXPECT_EQ(conta, 11);
    EXPECT_EQ(original, 10);
    // The first call left 11 here. Without this reset the second call would take it as a key given
    // and skip the search by number.
    conta = 0;
    importacao->LocalizaChaveConta(237, 12345, "", 0, 5, conta, original, caucionada);
    EXPECT_EQ(conta, 10);
}

TEST_P(Localizacao, Instrucoes) {
    novoRetorno(237, 12345);
    EXPECT_EQ(importacao->BuscaInstrucaoBanco(6, 237), 60);
    EXPECT_EQ(importacao->BuscaInstrucaoBanco(2, 237), 61);
    EXPECT_EQ(importacao->BuscaInstrucaoBanco(1, 237), 0);  // sent to banks, not a return
    EXPECT_EQ(importacao->BuscaInstrucaoBanco(99, 237), 0);
    EXPECT_EQ(importacao->BuscaInstrucaoBanco(6, 748), 0);
    struct Caso {
        int ocorrencia, banco, liquida;
    };
    // Only occurrence 6 of bank 237 settles. The lookup answers 0, not an error, for an unknown
    // occurrence, for bank 0 and for a negative code, so -6 is not read as 6.
    for (const Caso& c : {Caso{6, 237, 1}, Caso{2, 237, 0}, Caso{9, 237, 0}, Caso{1, 237, 0},
                          Caso{99, 237, 0}, Caso{0, 237, 0}, Caso{6, 0, 0}, Caso{-6, 237, 0}})
        EXPECT_EQ(importacao->BuscaInstrucaoBancoLiquida(c.ocorrencia, c.banco), c.liquida)
            << c.ocorrencia << "/" << c.banco;
}

TEST_P(Localizacao, ValidarPadraoNomeArquivo) {
    novoRetorno(237, 12345);
    // Zero and negative keys ask for no name check, but a positive key without an account (999,
    // below) does. Account 11 answers false both with its stored value and after that value
    // becomes NULL, so NULL counts as "do not check".
    EXPECT_FALSE(importacao->ValidarPadraoNomeArquivo(0));
    EXPECT_FALSE(importacao->ValidarPadraoNomeArquivo(-1));
    EXPECT_TRUE(importacao->ValidarPadraoNomeArquivo(10));
    EXPECT_FALSE(importacao->ValidarPadraoNomeArquivo(11));
    executa(
        "UPDATE KORVA_FIN.CONTA_CORRENTE SET VALIDA_PREFIXO_EXT_RETORNO = NULL WHERE "
        "SEQUENCIAL_CONTA_CORRENTE = 11");
    EXPECT_FALSE(importacao->ValidarPadraoNomeArquivo(11));
    EXPECT_TRUE(importacao->ValidarPadraoNomeArquivo(999));  // no such account
}

TEST_P(Localizacao, NomeArquivoPadraoBanco) {
    struct Caso {
        qint64 numeroConta;  // of the registry row
        const char* arquivo;
        bool aceito;
    };
    // Only the file name counts, not its folders: "/dados/CB/151201.RET" is refused because the
    // prefix is in the path. The name must start with the prefix and carry the extension, in
    // either letter case. A pattern is accepted from the bank or from the account of the return,
    // which is why BRAD0001.TXT passes for 33333 and fails for 12345.
    const Caso casos[] = {
        {12345, "/dados/retornos/CB151201.RET", true},
        {12345, "/dados/retornos/cb151201.ret", true},
        {12345, "/dados/CB.dir/CB151201.RET", true},
        {12345, "/dados/retornos/XCB151201.RET", false},
        {12345, "/dados/retornos/CB151201.TXT", false},
        {12345, "/dados/retornos/CB151201", false},
        {12345, "/dados/CB/151201.RET", false},
        {12345, "/dados/retornos/BRAD0001.TXT", false},  // another account's pattern
        {33333, "/dados/retornos/BRAD0001.TXT", true},   // the registry's own account
        {33333, "/dados/retornos/CB151201.RET", true},   // the bank's pattern still holds
        {22222, "/dados/retornos/QUALQUER.XYZ", true},   // the account does not check names
    };
    for (const auto& c : casos) {
        // The account number is not an argument of the method under test, so every case needs its
        // own return registered first.
        novoRetorno(237, c.numeroConta);
        EXPECT_EQ(importacao->NomeArquivoPadraoBanco(237, c.arquivo), c.aceito) << c.arquivo;
    }
    // A bank without prefix matches nothing; an account with no prefix neither.
    novoRetorno(237, 12345);
    // This same prefix and extension were accepted for account 12345 in the first case, so the
    // missing bank prefix alone explains the refusal.
    executa("UPDATE KORVA_FIN.BANCO SET PREFIXO_RETORNO = NULL WHERE CODIGO_BANCO = 237");
    EXPECT_FALSE(importacao->NomeArquivoPadraoBanco(237, "/dados/CB151201.RET"));
}

TEST_P(Localizacao, BuscaRetornoCobrancaConta) {
    novoRetorno(237, 12345);
    qint64 conta = -1;
    EXPECT_EQ(importacao->BuscaRetornoCobrancaConta(341, 77777, conta),
              "ex_importa_retorno_cobranca_bradesco");
    EXPECT_EQ(conta, 30);
    EXPECT_EQ(importacao->BuscaRetornoCobrancaConta(341, 88888, conta),
              "ex_importa_retorno_cobranca_inexistente");
    EXPECT_EQ(conta, 31);
    // Number 12345 exists, but not for bank 341. The variable still holds 31 from the previous
    // call, so the 0 below shows that a failed search clears it.
    EXPECT_EQ(importacao->BuscaRetornoCobrancaConta(341, 12345, conta), "");
    EXPECT_EQ(conta, 0);
    // Without an account number the bank alone decides, and account 30 is chosen over 31.
    EXPECT_EQ(importacao->BuscaRetornoCobrancaConta(341, 0, conta),
              "ex_importa_retorno_cobranca_bradesco");
    EXPECT_EQ(conta, 30);
    EXPECT_EQ(importacao->BuscaRetornoCobrancaConta(999, 0, conta), "");
    EXPECT_EQ(conta, 0);
}

// GoogleTest runs the bodies of a TEST_P suite only when it is instantiated, so each fixture class
// needs its own line like this one.
INSTANCIA_BACKENDS(Localizacao);

// BuscaDadosTitulo writes into the current staging line.
class BuscaDadosTitulo : public teste::RetornoTeste {
  protected:
    // GoogleTest calls only the most derived SetUp, so the base one must be called explicitly, and
    // before novoRetorno uses what it prepares.
    void SetUp() override {
        RetornoTeste::SetUp();
        novoRetorno(237, 12345);
    }
    // Returns the QVariant itself so that a test can tell NULL from zero. The helper below turns
    // NULL into 0, so tests for an unfilled field use isNull() on this one.
    QVariant campo(const char* nome) { return importacao->cdsRetorno.valor(nome); }
    double dinheiro(const char* nome) { return campo(nome).toDouble(); }
};

TEST_P(BuscaDadosTitulo, ValoresDoPagamento) {
    struct Caso {
        const char* descricao;
        qint64 titulo;
        double pago;
        QDate movimento;
        double valorTitulo, desconto, acrescimo, bruto;
    };
    // In every row the gross value equals paid plus discount minus surcharge: 120 + 0 - 20 = 100,
    // 60 + 40 - 0 = 100, and 0 when nothing is paid. The discount for title 1008 still holds on 5
    // March, its last day. On 6 March the 5 missing from 95 is again a discount, but as the rest
    // of a partial payment.
    const Caso casos[] = {
        {"paid above the open value: surcharge", 1001, 120.00, QDate(2025, 1, 15), 100, 0, 20, 100},
        {"paid in full", 1001, 100.00, QDate(2025, 1, 15), 100, 0, 0, 100},
        {"partial payment: the rest is discount", 1001, 60.00, QDate(2025, 1, 15), 100, 40, 0, 100},
        {"nothing paid", 1001, 0, QDate(2025, 1, 15), 100, 0, 0, 0},
        {"discount within its date", 1008, 90.00, QDate(2025, 3, 4), 100, 10, 0, 100},
        {"discount on its last day", 1008, 90.00, QDate(2025, 3, 5), 100, 10, 0, 100},
        {"discount after its date: partial payment", 1008, 95.00, QDate(2025, 3, 6), 100, 5, 0,
         100},
        {"discount only before the first receipt", 1009, 60.00, QDate(2025, 3, 4), 70, 10, 0, 70},
    };
    for (const auto& c : casos) {
        linhaEmEdicao(
            {{"CODIGO_OCORRENCIA", 6}, {"VALOR_PAGO", c.pago}, {"DATA_MOVIMENTO", c.movimento}});
        EXPECT_TRUE(importacao->BuscaDadosTitulo(10, 10, c.titulo)) << c.descricao;
        EXPECT_DOUBLE_EQ(dinheiro("VALOR_TITULO"), c.valorTitulo) << c.descricao;
        EXPECT_DOUBLE_EQ(dinheiro("VALOR_DESCONTO"), c.desconto) << c.descricao;
        EXPECT_DOUBLE_EQ(dinheiro("VALOR_ACRESCIMO"), c.acrescimo) << c.descricao;
        EXPECT_DOUBLE_EQ(dinheiro("VALOR_BRUTO"), c.bruto) << c.descricao;
        EXPECT_DOUBLE_EQ(dinheiro("VALOR_PAGO"), c.pago) << c.descricao;
        // Discards the line and its values, so the next case starts from an empty one.
        importacao->cdsRetorno.cancela();
    }
}

TEST_P(BuscaDadosTitulo, TituloEContaEncontrados) {
    linhaEmEdicao(
        {{"CODIGO_OCORRENCIA", 6}, {"VALOR_PAGO", 100.0}, {"DATA_MOVIMENTO", QDate(2025, 1, 15)}});
    EXPECT_TRUE(importacao->BuscaDadosTitulo(10, 10, 1001));
    EXPECT_EQ(campo("DESCRICAO_OCORRENCIA").toString(), "LIQUIDAÇÃO NORMAL");
    EXPECT_TRUE(campo("OBS_IMPORTACAO").isNull());
    // The movement date, 15 January, is after the due date of 10 January.
    EXPECT_EQ(campo("VENCIDO").toInt(), 1);
    EXPECT_EQ(campo("DATA_VENCIMENTO").toDate(), QDate(2025, 1, 10));
    EXPECT_EQ(campo("CARTEIRA_TITULO").toInt(), 1);
    EXPECT_EQ(campo("CODIGO_EMPRESA").toInt(), 1);
    EXPECT_EQ(campo("CONTA_ACRESCIMO1").toInt(), 501);
    EXPECT_EQ(campo("CONTA_DESCONTO1").toInt(), 502);
    EXPECT_EQ(campo("CODIGO_TIPO_BAIXA").toInt(), 7);
    EXPECT_EQ(campo("CODIGO_HISTORICO").toInt(), 8);
    EXPECT_EQ(campo("CODIGO_ESPECIE_MOVIMENTO").toString(), "REC");
    EXPECT_EQ(campo("NUMERO_TITULO").toString(), "NF1001-1");
    EXPECT_EQ(campo("ATUALIZA_NOSSO_NUMERO").toInt(), 0);
    EXPECT_EQ(campo("NUMERO_CONTA_CORRENTE").toString(), "12345");
    EXPECT_EQ(campo("DIGITO_CONTA_CORRENTE").toString(), "6");
    EXPECT_EQ(campo("NUMERO_AGENCIA").toString(), "1234");
    EXPECT_EQ(campo("DIGITO_AGENCIA").toString(), "5");
}

TEST_P(BuscaDadosTitulo, DataDeReferenciaDoVencimento) {
    struct Caso {
        QDate operacao, movimento, credito;
        int vencido;  // due 2025-01-10
    };
    // The first date present decides, in the order operation, movement, credit. In the third row
    // the movement falls on the due date, so the title is not overdue although the credit date is
    // later: the comparison is strict and later dates are not consulted. With no date at all the
    // answer is 0.
    const Caso casos[] = {
        {QDate(2025, 1, 11), QDate(2025, 1, 9), QDate(), 1},
        {QDate(), QDate(2025, 1, 11), QDate(2025, 1, 9), 1},
        {QDate(), QDate(2025, 1, 10), QDate(2025, 1, 11), 0},
        {QDate(), QDate(), QDate(2025, 1, 11), 1},
        {QDate(), QDate(), QDate(2025, 1, 9), 0},
        {QDate(), QDate(), QDate(), 0},
    };
    // In Qt 6 a QVariant holding an invalid QDate is not null itself, so an absent date is passed
    // as a null variant of the date type.
    auto data = [](const QDate& d) {
        return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
    };
    for (const auto& c : casos) {
        linhaEmEdicao({{"CODIGO_OCORRENCIA", 6},
                       {"DATA_OPERACAO", data(c.operacao)},
                       {"DATA_MOVIMENTO", data(c.movimento)},
                       {"DATA_CREDITO", data(c.credito)}});
        importacao->BuscaDadosTitulo(10, 10, 1001);
        EXPECT_EQ(campo("VENCIDO").toInt(), c.vencido)
            << c.operacao.toString().toStdString() << " " << c.movimento.toString().toStdString()
            << " " << c.credito.toString().toStdString();
        importacao->cdsRetorno.cancela();
    }
}

TEST_P(BuscaDadosTitulo, Observacoes) {
    struct Caso {
        qint64 conta, titulo;
        int ocorrencia;
        bool achou;
        const char* observacao;
    };
    // A missing title or account makes the result false, and the note names whichever key is 0. An
    // occurrence that is not registered only leaves a note: the result stays true because both
    // keys were found. The texts are compared in full, so any change of wording must be made here
    // too.
    const Caso casos[] = {
        {0, 0, 6, false, "Chave Tít(0) Chave Conta Corrente(0) não encontrados!"},
        {10, 0, 6, false, "Chave Tít(0) não encontrado!"},
        {0, 1001, 6, false, "Chave Conta Corrente(0) não encontrados!"},
        {10, 1001, 99, true,
         "Chave Tít(1001) - Código Instrução (99) Não Cadastrado para esse Banco. Por favor "
         "Verifique "
         "no cadasro de Instrução Cobrança, Grade Instrução Banco !"},
    };
    for (const auto& c : casos) {
        linhaEmEdicao({{"CODIGO_OCORRENCIA", c.ocorrencia}, {"VALOR_PAGO", 50.0}});
        EXPECT_EQ(importacao->BuscaDadosTitulo(c.conta, c.conta, c.titulo), c.achou) << c.observacao;
        EXPECT_EQ(campo("OBS_IMPORTACAO").toString(), QString::fromUtf8(c.observacao));
        importacao->cdsRetorno.cancela();
    }
}

TEST_P(BuscaDadosTitulo, SemTituloSoDadosDaConta) {
    linhaEmEdicao({{"CODIGO_OCORRENCIA", 6}, {"VALOR_PAGO", 50.0}});
    // With no title the result is false, yet the account's fields are still copied and the paid
    // value is kept. The title's fields stay NULL, while the flag for updating the bank's number
    // is written as 0.
    EXPECT_FALSE(importacao->BuscaDadosTitulo(10, 10, 0));
    EXPECT_EQ(campo("NUMERO_CONTA_CORRENTE").toString(), "12345");
    EXPECT_TRUE(campo("NUMERO_TITULO").isNull());
    EXPECT_EQ(campo("ATUALIZA_NOSSO_NUMERO").toInt(), 0);
    EXPECT_TRUE(campo("VALOR_TITULO").isNull());
    EXPECT_DOUBLE_EQ(dinheiro("VALOR_PAGO"), 50.0);
}

TEST_P(BuscaDadosTitulo, OcorrenciaNaoCadastradaNaoCopiaParametros) {
    linhaEmEdicao({{"CODIGO_OCORRENCIA", 99}, {"VALOR_PAGO", 50.0}});
    // A true result does not mean that the line was filled: callers must also look at the note,
    // since here neither the title's values nor the account's were copied.
    EXPECT_TRUE(importacao->BuscaDadosTitulo(10, 10, 1001));
    EXPECT_TRUE(campo("DESCRICAO_OCORRENCIA").isNull());
    EXPECT_TRUE(campo("CODIGO_HISTORICO").isNull());
    EXPECT_TRUE(campo("VALOR_TITULO").isNull());
    EXPECT_TRUE(campo("NUMERO_CONTA_CORRENTE").isNull());
}

TEST_P(BuscaDadosTitulo, TituloSemNossoNumero) {
    linhaEmEdicao({{"CODIGO_OCORRENCIA", 2}});
    EXPECT_TRUE(importacao->BuscaDadosTitulo(10, 10, 1010));
    // Title 1010 has no bank number stored, so the line asks for it to be updated; title 1001,
    // which has one, gives 0 in the earlier test.
    EXPECT_EQ(campo("ATUALIZA_NOSSO_NUMERO").toInt(), 1);
    EXPECT_EQ(campo("DESCRICAO_OCORRENCIA").toString(), "ENTRADA CONFIRMADA");
}

TEST_P(BuscaDadosTitulo, ContaDeLiquidacaoDaOsCodigos) {
    linhaEmEdicao({{"CODIGO_OCORRENCIA", 6}, {"VALOR_PAGO", 100.0}});
    // The second argument is the original account and supplies the settlement and history codes: 9
    // and 19 from account 12, against 7 and 8 when account 10 is passed twice. The surcharge
    // account is 501 either way.
    EXPECT_TRUE(importacao->BuscaDadosTitulo(10, 12, 1001));
    EXPECT_EQ(campo("CODIGO_TIPO_BAIXA").toInt(), 9);
    EXPECT_EQ(campo("CODIGO_HISTORICO").toInt(), 19);
    EXPECT_EQ(campo("CONTA_ACRESCIMO1").toInt(), 501);
}

TEST_P(BuscaDadosTitulo, ChavesDesligadas) {
    linhaEmEdicao({{"CODIGO_OCORRENCIA", 6}, {"VALOR_PAGO", 120.0}});
    // Four switches are off and the last is on. The groups they turn off must stay unfilled, while
    // the branch number and the due date are still written.
    EXPECT_TRUE(importacao->BuscaDadosTitulo(10, 10, 1001, false, false, false, false, true));
    EXPECT_TRUE(campo("DESCRICAO_OCORRENCIA").isNull());
    EXPECT_TRUE(campo("CODIGO_EMPRESA").isNull());
    EXPECT_TRUE(campo("VALOR_BRUTO").isNull() || dinheiro("VALOR_BRUTO") == 0);
    EXPECT_TRUE(campo("NUMERO_CONTA_CORRENTE").isNull());
    EXPECT_EQ(campo("NUMERO_AGENCIA").toString(), "1234");
    EXPECT_EQ(campo("DATA_VENCIMENTO").toDate(), QDate(2025, 1, 10));
}

TEST_P(BuscaDadosTitulo, DescontoComoAbatimentoSemInstrucao) {
    executa("UPDATE KORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'I'");
    linhaEmEdicao({{"CODIGO_OCORRENCIA", 6}, {"VALOR_PAGO", 100.0}});
    // Title 1001 is paid in full, with no discount involved, and the call still aborts: the check
    // depends on the parameters, not on the values of this line.
    EXPECT_THROW(importacao->BuscaDadosTitulo(10, 10, 1001), AbortoSilencioso);
    EXPECT_EQ(
        roteiro->conta(mtAdvertencia,
                       "Nos parametros financeiros foi informado que quando houver desconto terá "
                       "que gerar uma instrução de abatimento porém a mesma não foi configurada, "
                       "por favor, informe-a na aba \"Cobrança, quadro Arquivos Remessa/Retorno, "
                       "campo Forma de Desconto"),
        1);
    // The exception left the line in edit, so it is dropped before the same case is tried again
    // with the instruction configured.
    importacao->cdsRetorno.cancela();
    executa("UPDATE KORVA_FIN.PARAMETROS SET INSTRUCAO_ABATIMENTO_COBRANCA = 40");
    linhaEmEdicao({{"CODIGO_OCORRENCIA", 6}, {"VALOR_PAGO", 100.0}});
    EXPECT_TRUE(importacao->BuscaDadosTitulo(10, 10, 1001));
}

INSTANCIA_BACKENDS(BuscaDadosTitulo);
