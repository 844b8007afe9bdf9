/*
 * Checks what one call of BlocoLancamento::executa leaves in the ledger: receipt, bank movement,
 * instruction, rebate link and the changes to the title itself. Each test creates its titles,
 * fills a ParametrosLancamento, runs the block and reads the tables back. The block receives its
 * "today" in the constructor, so expected dates do not depend on the clock. Several tests send
 * more than one parameter set through the same block, so values left over from an earlier call
 * would show up. The suite is parameterised and relies on the macro at the end to supply its
 * backends.
 */
#include <gtest/gtest.h>

#include "comum/banco_teste.h"
#include "frame/consulta.h"
#include "lancamento/bloco_lancamento.h"
#include "lancamento/fixtura_processamento.h"

using namespace cobranca;
using namespace teste::processamento;

namespace {

// Later than both kMovimento and kCredito, so a date that fell back to today cannot be mistaken
// for one taken from the parameters.
const QDate kHoje(2024, 4, 2);

// A full settlement of 100.00 of title t in return 1.
ParametrosLancamento recebimento(qlonglong t) {
    // Asks for both an instruction and a receipt, with paid equal to gross, so there is neither
    // surcharge nor discount. Tests change the fields they are about. Return 1 is the one created
    // in SetUp.
    ParametrosLancamento p;
    p.sequencialTituloReceber = t;
    p.sequencialRetorno = 1;
    p.insereInstrucao = 1;
    p.instrucaoRetornada = kInstrucaoLiquidacao;
    p.insereRecebimento = 1;
    p.codigoTipoBaixa = kTipoBaixaNormal;
    p.dataOperacao = kMovimento;
    p.dataCredito = kCredito;
    p.valorBruto = 100;
    p.valorPago = 100;
    p.contaAcrescimo1 = 501;
    p.contaDesconto1 = 502;
    p.codigoHistorico = 30;
    p.sequencialContaCorrente = kContaArquivo;
    p.numeroTitulo = QString("NF%1").arg(t);
    p.codigoEspecieMovimento = "DP";
    p.codigoEmpresa = 1;
    p.instrucaoAbatimentoCobranca = kInstrucaoAbatimento;
    return p;
}

// Returns the first row, or an empty record when there is none, which callers can test with
// isEmpty. Further rows are dropped without notice, so a check for duplicates needs a COUNT.
QSqlRecord linhaDe(const QString& sql, const QVariantMap& parametros) {
    Consulta q(sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it) q.bind(it.key(), it.value());
    q.executa();
    QSqlRecord r;
    if (q.proxima()) r = q.registro();
    // Reads on to the end of the result after the first row has been copied, so the query is not
    // left half read.
    while (q.proxima()) {
    }
    return r;
}

// The LEFT JOIN keeps a receipt that has no bank movement, with null movement columns. The aliases
// are needed because R.* already brings a DATA column of its own.
QSqlRecord recebimentoDe(qlonglong titulo) {
    return linhaDe(
        "SELECT R.*, M.DATA AS DATA_MOVIMENTO, M.VALOR AS VALOR_MOVIMENTO"
        " FROM KORVA_FIN.RECEBIMENTO_TITULO R LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M"
        " ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = R.SEQUENCIAL_MOVIMENTO_BANCARIO"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :T",
        {{"T", titulo}});
}

// Goes through QDateTime so that a column delivered as a date and one delivered with a time
// compare alike. A null value becomes an invalid date, which equals no real one.
QDate data(const QVariant& v) {
    return v.toDateTime().date();
}

}  // namespace

class Bloco : public teste::BancoTeste {
  protected:
    // The base set-up comes first because the inserts need the database it prepares. Every test
    // then starts with the basic records and return 1, but without titles.
    void SetUp() override {
        BancoTeste::SetUp();
        cadastroBasico();
        retorno(1);
    }
};

// The receipt prefers the operation date and the bank movement the credit date. Each borrows the
// other when its own is missing, and both take today when neither is usable. With the operation in
// 1900 and the credit on 6 March, both come out as 6 March.
TEST_P(Bloco, DatasAusentesOuDe1900) {
    struct Caso {
        QDate operacao, credito;
        QDate lancamento, movimento;  // receipt date, bank movement date
    };
    const QDate d1900(1900, 1, 1);
    // The last two rows pin the limit: 31 December 1899 counts as missing, just like 1 January
    // 1900, while 1 January 1901 is taken as a real date.
    const Caso casos[] = {
        {kMovimento, kCredito, kMovimento, kCredito},
        {QDate(), QDate(), kHoje, kHoje},
        {d1900, kCredito, kCredito, kCredito},
        {kMovimento, d1900, kMovimento, kMovimento},
        {d1900, d1900, kHoje, kHoje},
        {QDate(1899, 12, 31), QDate(), kHoje, kHoje},
        {QDate(1901, 1, 1), QDate(), QDate(1901, 1, 1), QDate(1901, 1, 1)},
    };
    // Shared by all cases, so the second one, which has no dates, would expose dates kept from the
    // first.
    BlocoLancamento bloco(kHoje);
    // Incremented before use, giving titles 101 to 107. A title of its own for each case means
    // recebimentoDe finds exactly that case's receipt.
    qlonglong t = 100;
    for (const auto& c : casos) {
        titulo(++t, 100.0);
        ParametrosLancamento p = recebimento(t);
        p.dataOperacao = c.operacao;
        p.dataCredito = c.credito;
        bloco.executa(p);
        const QSqlRecord r = recebimentoDe(t);
        // Ends the test here, since comparing columns of an empty record would only add misleading
        // failures.
        ASSERT_FALSE(r.isEmpty()) << t;
        EXPECT_EQ(data(r.value("DATA")), c.lancamento) << t;
        EXPECT_EQ(data(r.value("DATA_MOVIMENTO")), c.movimento) << t;
    }
}

// The first set fills as much as it can and the second as little as it can, both through one
// block. Whatever the second title shows beyond its own few fields must have come from the first.
TEST_P(Bloco, NadaPassaDeUmaLinhaParaOutra) {
    titulo(101, 100.0);
    titulo(102, 100.0);
    BlocoLancamento bloco(kHoje);
    ParametrosLancamento a = recebimento(101);
    // These amounts need not add up; they only have to be non-zero so that a leftover is visible
    // in the second receipt.
    a.valorPago = 105;
    a.valorAcrescimo = 5;
    a.insereInstrucaoAbatimento = 1;
    a.valorDesconto = 3;
    a.complemento = "primeira";
    bloco.executa(a);

    ParametrosLancamento b;  // only what the second line has: a receipt without dates
    b.sequencialTituloReceber = 102;
    b.sequencialRetorno = 1;
    b.insereRecebimento = 1;
    b.insereInstrucao = 1;
    b.instrucaoRetornada = kInstrucaoLiquidacao;
    b.valorBruto = b.valorPago = 100;
    b.sequencialContaCorrente = kContaArquivo;
    bloco.executa(b);

    const QSqlRecord r = recebimentoDe(102);
    EXPECT_EQ(data(r.value("DATA")), kHoje);
    EXPECT_EQ(r.value("ACRESCIMO1").toDouble(), 0.0);
    EXPECT_TRUE(r.value("CONTA_ACRESCIMO1").isNull());
    EXPECT_TRUE(r.value("CODIGO_TIPO_BAIXA").isNull());
    EXPECT_EQ(r.value("DESCONTO1").toDouble(), 0.0);
    // A rebate request carried over from the first set would make this two.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE "
                    "SEQUENCIAL_TITULO_RECEBER = 102"),
              1);
    // A missing complement is stored as "-", neither as null nor as the earlier "primeira".
    EXPECT_EQ(valor("SELECT COMPLEMENTO FROM KORVA_FIN.INSTRUCAO_TITULO WHERE "
                    "SEQUENCIAL_TITULO_RECEBER = 102")
                  .toString(),
              "-");
    // The second set has no numeroTitulo, so NF101 must not turn up as the document of its
    // movement.
    EXPECT_TRUE(valor("SELECT DOCUMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO M JOIN "
                      "KORVA_FIN.RECEBIMENTO_TITULO R"
                      " ON R.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO"
                      " WHERE R.SEQUENCIAL_TITULO_RECEBER = 102")
                    .isNull());
}

// In a partial settlement the gross follows the amount paid and not valorBruto: 90 paid of 100 is
// recorded as gross 90, net 90, discount 0. The discount account stays null although 502 was
// passed.
TEST_P(Bloco, LiquidacaoParcialNaoConcedeDesconto) {
    titulo(101, 100.0);
    ParametrosLancamento p = recebimento(101);
    p.liquidacaoParcial = 1;
    p.valorPago = 90;
    p.valorDesconto = 10;
    p.valorBruto = 100;
    BlocoLancamento(kHoje).executa(p);
    const QSqlRecord r = recebimentoDe(101);
    EXPECT_EQ(r.value("VALOR_BRUTO").toDouble(), 90.0);
    EXPECT_EQ(r.value("VALOR_LIQUIDO").toDouble(), 90.0);
    EXPECT_EQ(r.value("DESCONTO1").toDouble(), 0.0);
    EXPECT_TRUE(r.value("CONTA_DESCONTO1").isNull());
    EXPECT_EQ(r.value("VALOR_MOVIMENTO").toDouble(), 90.0);
}

// The counterpart of the partial case: gross 100 less discount 5 gives net 95, and the discount
// brings its account 502. Account 501 was passed as well but is not written, because there is no
// surcharge.
TEST_P(Bloco, DescontoConcedidoComSuaConta) {
    titulo(101, 100.0);
    ParametrosLancamento p = recebimento(101);
    p.valorPago = 95;
    p.valorDesconto = 5;
    p.valorBruto = 100;
    BlocoLancamento(kHoje).executa(p);
    const QSqlRecord r = recebimentoDe(101);
    EXPECT_EQ(r.value("VALOR_BRUTO").toDouble(), 100.0);
    EXPECT_EQ(r.value("VALOR_LIQUIDO").toDouble(), 95.0);
    EXPECT_EQ(r.value("DESCONTO1").toDouble(), 5.0);
    EXPECT_EQ(r.value("CONTA_DESCONTO1").toInt(), 502);
    EXPECT_TRUE(r.value("CONTA_ACRESCIMO1").isNull());
}

// With a rebate the discount moves into an instruction of its own, so the receipt is recorded at
// the reduced gross of 90 instead of 100 less 10. The link table ties that instruction to the
// title's receipt.
TEST_P(Bloco, AbatimentoLigadoSoAoRecebimentoDoTitulo) {
    titulo(101, 100.0);
    titulo(102, 100.0);
    BlocoLancamento bloco(kHoje);
    ParametrosLancamento p = recebimento(101);
    p.insereInstrucaoAbatimento = 1;
    p.valorPago = 90;
    p.valorDesconto = 10;
    // From here on this name hides the fixture function titulo, which is why both titles are
    // created at the top.
    const LancamentoFeito titulo = bloco.executa(p);
    EXPECT_NE(titulo.recebimentoTitulo, 0);
    EXPECT_NE(titulo.relacAbatimento, 0);
    EXPECT_EQ(valor("SELECT ID_RECEBIMENTO_TITULO FROM KORVA_FIN.RELAC_ABATIMENTO_COBRANCA"
                    " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :I",
                    {{"I", titulo.instrucaoAbatimento}})
                  .toLongLong(),
              titulo.recebimentoTitulo);
    // The rebate amount is kept as text, without trailing zeros and with a decimal comma: 10 gives
    // "10" and 7.5 gives "7,5" further down.
    EXPECT_EQ(valor("SELECT COMPLEMENTO FROM KORVA_FIN.INSTRUCAO_TITULO WHERE "
                    "SEQUENCIAL_INSTRUCAO_RECEBER = :I",
                    {{"I", titulo.instrucaoAbatimento}})
                  .toString(),
              "10");
    EXPECT_EQ(recebimentoDe(101).value("VALOR_BRUTO").toDouble(), 90.0);

    // recebimento leaves insereRecebimento at 1, yet with the invoice flag and the 'N' write-off
    // type the outcome is an invoice receipt and no title receipt.
    ParametrosLancamento f = recebimento(102);
    f.insereRecebimentoFatura = 1;
    f.codigoTipoBaixa = kTipoBaixaFatura;
    f.insereInstrucaoAbatimento = 1;
    f.valorPago = 92.5;
    f.valorDesconto = 7.5;
    const LancamentoFeito fatura = bloco.executa(f);
    EXPECT_NE(fatura.recebimentoFatura, 0);
    EXPECT_EQ(fatura.recebimentoTitulo, 0);
    EXPECT_NE(fatura.instrucaoAbatimento, 0);
    // The rebate instruction exists, but there is no title receipt to link it to. The two counts
    // below therefore still show just the link and the movement of title 101.
    EXPECT_EQ(fatura.relacAbatimento, 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RELAC_ABATIMENTO_COBRANCA"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO"), 1);
    const QSqlRecord r = linhaDe(
        "SELECT * FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 102", {});
    EXPECT_EQ(r.value("VALOR_BRUTO").toDouble(), 92.5);
    EXPECT_EQ(r.value("VALOR_LIQUIDO").toDouble(), 92.5);
    EXPECT_EQ(r.value("DESCONTO1").toDouble(), 0.0);
    EXPECT_TRUE(r.value("CONTA_DESCONTO1").isNull());
    // Both date columns of the invoice receipt take the operation date, not the credit date of 6
    // March.
    EXPECT_EQ(data(r.value("DATA")), kMovimento);
    EXPECT_EQ(data(r.value("DATA_BASE")), kMovimento);
    EXPECT_EQ(valor("SELECT COMPLEMENTO FROM KORVA_FIN.INSTRUCAO_TITULO WHERE "
                    "SEQUENCIAL_INSTRUCAO_RECEBER = :I",
                    {{"I", fatura.instrucaoAbatimento}})
                  .toString(),
              "7,5");
}

// Asks for everything at once on a title already written off. Only the instruction is recorded and
// the staged line marked; no money is booked and the title keeps its values.
TEST_P(Bloco, TituloBaixadoNaoMudaNemRecebe) {
    // A bank number of "." counts as missing, as the test on missing numbers below shows, so on an
    // open title it would have been replaced. That makes an unchanged "." meaningful here.
    titulo(101, 100.0, {{"DATA_BAIXA", QDate(2024, 2, 20)}, {"NUMERO_TITULO_BANCO", "."}});
    // Gives the last check its row; SITUACAO is not among the columns linha fills in.
    linha(1, 1, 101);
    ParametrosLancamento p = recebimento(101);
    p.baixado = 1;
    p.atualizaNossoNumero = 1;
    p.nossoNumero = "09001234";
    p.nossoNumeroBcoCorrespondente = "C-1";
    p.carteiraRetornoBanco = 9;
    p.retornaTitCarteiraCobranca = 1;
    BlocoLancamento(kHoje).executa(p);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE "
                    "SEQUENCIAL_TITULO_RECEBER = 101"),
              1);
    const QSqlRecord t =
        linhaDe("SELECT * FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 101", {});
    EXPECT_EQ(t.value("NUMERO_TITULO_BANCO").toString(), ".");
    EXPECT_TRUE(t.value("NOSSO_NUMERO_BCOCORRESPONDENTE").isNull());
    EXPECT_EQ(t.value("RETORNADO_CARTEIRA_COBRANCA").toInt(), 0);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KORVA_FIN.ARQUIVO_RETORNO").toString(), "O");
}

TEST_P(Bloco, NumerosDoBancoGravadosNoTitulo) {
    struct Caso {
        qlonglong titulo;
        QVariantMap antes;
        QString correspondente;
        QVariant carteira;
        QVariant correspondenteDepois, carteiraDepois;
    };
    // Title 102 shows that a portfolio alone does not stop the update, while in 103 an existing
    // correspondent number protects both columns. Title 105 has no portfolio to differ from, so 9
    // is not written. Title 106 is written off in its own row, and that is enough even though the
    // parameters do not set baixado.
    const Caso casos[] = {
        // A title with neither a correspondent number nor a portfolio receives both.
        {101, {}, "C-101", 9, "C-101", 9},
        {102, {{"CARTEIRA_RETORNO_BANCO", 5}}, "C-102", 9, "C-102", 9},
        {103,
         {{"NOSSO_NUMERO_BCOCORRESPONDENTE", "JA"}, {"CARTEIRA_RETORNO_BANCO", 5}},
         "C-103",
         9,
         "JA",
         5},
        // Without a number only a different portfolio is written.
        {104, {{"CARTEIRA_RETORNO_BANCO", 5}}, "", 9, QVariant(), 9},
        {105, {}, "", 9, QVariant(), QVariant()},
        {106, {{"DATA_BAIXA", QDate(2024, 1, 2)}}, "C-106", 9, QVariant(), QVariant()},
    };
    BlocoLancamento bloco(kHoje);
    for (const auto& c : casos) {
        titulo(c.titulo, 100.0, c.antes);
        ParametrosLancamento p;
        p.sequencialTituloReceber = c.titulo;
        p.sequencialRetorno = 1;
        p.nossoNumeroBcoCorrespondente = c.correspondente;
        p.carteiraRetornoBanco = c.carteira;
        bloco.executa(p);
        const QSqlRecord t = linhaDe(
            "SELECT NOSSO_NUMERO_BCOCORRESPONDENTE, CARTEIRA_RETORNO_BANCO"
            " FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
            {{"T", c.titulo}});
        // Null is compared apart from the value, because a null turns into "" or 0 and would
        // otherwise pass for a stored empty text or zero.
        EXPECT_EQ(t.value(0).isNull(), c.correspondenteDepois.isNull()) << c.titulo;
        EXPECT_EQ(t.value(0).toString(), c.correspondenteDepois.toString()) << c.titulo;
        EXPECT_EQ(t.value(1).isNull(), c.carteiraDepois.isNull()) << c.titulo;
        EXPECT_EQ(t.value(1).toInt(), c.carteiraDepois.toInt()) << c.titulo;
    }
}

// Title 101 has the "." placeholder and no identifier, so it takes 09005555 and 88. Title 102 has
// real values and keeps 777 and 5 under the same parameters.
TEST_P(Bloco, NossoNumeroEIdentificadorSoQuandoFaltam) {
    titulo(101, 100.0, {{"NUMERO_TITULO_BANCO", "."}});
    titulo(102, 100.0, {{"NUMERO_TITULO_BANCO", "777"}, {"IDENTIFICADOR_TITULO_BANCO", 5}});
    BlocoLancamento bloco(kHoje);
    for (qlonglong t : {101, 102}) {
        ParametrosLancamento p;
        p.sequencialTituloReceber = t;
        p.sequencialRetorno = 1;
        p.atualizaNossoNumero = 1;
        p.nossoNumero = "09005555";
        p.identificadorTituloBanco = 88;
        bloco.executa(p);
    }
    EXPECT_EQ(valor("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE "
                    "SEQUENCIAL_TITULO_RECEBER = 101")
                  .toString(),
              "09005555");
    EXPECT_EQ(valor("SELECT IDENTIFICADOR_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE "
                    "SEQUENCIAL_TITULO_RECEBER = 101")
                  .toInt(),
              88);
    EXPECT_EQ(valor("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE "
                    "SEQUENCIAL_TITULO_RECEBER = 102")
                  .toString(),
              "777");
    EXPECT_EQ(valor("SELECT IDENTIFICADOR_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE "
                    "SEQUENCIAL_TITULO_RECEBER = 102")
                  .toInt(),
              5);
}

// An unset retornaTitCarteiraCobranca differs from 0. Unset leaves the flag at 1 with no user or
// date; 0 is a computed result, so the flag is cleared and user and date are stamped. The field
// must stay able to hold "no value".
TEST_P(Bloco, RetornoACarteiraSoQuandoCalculado) {
    titulo(101, 100.0, {{"RETORNADO_CARTEIRA_COBRANCA", 1}});
    titulo(102, 100.0, {{"RETORNADO_CARTEIRA_COBRANCA", 1}});
    BlocoLancamento bloco(kHoje);
    ParametrosLancamento fora;
    fora.sequencialTituloReceber = 101;
    fora.sequencialRetorno = 1;
    bloco.executa(fora);
    ParametrosLancamento dentro = fora;
    dentro.sequencialTituloReceber = 102;
    dentro.retornaTitCarteiraCobranca = 0;
    bloco.executa(dentro);

    const QSqlRecord a =
        linhaDe("SELECT * FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 101", {});
    EXPECT_EQ(a.value("RETORNADO_CARTEIRA_COBRANCA").toInt(), 1);
    EXPECT_TRUE(a.value("USUARIO_RETORNO_CARTEIRA").isNull());
    EXPECT_TRUE(a.value("DATA_RETORNO_CARTEIRA").isNull());
    const QSqlRecord b =
        linhaDe("SELECT * FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 102", {});
    EXPECT_EQ(b.value("RETORNADO_CARTEIRA_COBRANCA").toInt(), 0);
    // The user depends on the connection, so the check is merely that it is not blank; trimming
    // keeps a value of padding spaces from passing.
    EXPECT_FALSE(b.value("USUARIO_RETORNO_CARTEIRA").toString().trimmed().isEmpty());
    EXPECT_TRUE(b.value("DATA_RETORNO_CARTEIRA").toDateTime().isValid());
}

// Texts that are too long are cut and not refused: 120 characters become 100 in the complement,
// and 1100 become 1024 in the observation.
TEST_P(Bloco, InstrucaoComTextosCortados) {
    titulo(101, 100.0);
    ParametrosLancamento p;
    p.sequencialTituloReceber = 101;
    p.sequencialRetorno = 1;
    p.insereInstrucao = 1;
    p.instrucaoRetornada = kInstrucaoEntrada;
    p.complemento = QString(120, 'c');
    p.obsInstrucao = QString(1100, 'o');
    BlocoLancamento(kHoje).executa(p);
    // Needs no WHERE, since the set-up inserts no title instructions and this run adds one.
    const QSqlRecord i = linhaDe("SELECT * FROM KORVA_FIN.INSTRUCAO_TITULO", {});
    EXPECT_EQ(i.value("COMPLEMENTO").toString(), QString(100, 'c'));
    EXPECT_EQ(i.value("OBSERVACAO").toString(), QString(1024, 'o'));
    EXPECT_EQ(i.value("CODIGO_INSTRUCAO_COBRANCA").toInt(), kInstrucaoEntrada);
    EXPECT_EQ(i.value("SEQUENCIAL_RETORNO").toInt(), 1);
    EXPECT_TRUE(i.value("DATA").toDateTime().isValid());
    // An instruction without a receipt request books no money.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO"), 0);
}

// The TEST_P bodies above run only through this instantiation, once for each backend it supplies.
INSTANCIA_BACKENDS(Bloco);
