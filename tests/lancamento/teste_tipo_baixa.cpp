/*
 * Checks which settlement type a title in a borderô gets, and when an instruction's complement or
 * its return to the billing portfolio is accepted. The conversion test needs no database; the
 * others run on a fixture that inserts one title and three borderôs, then pass an in-memory
 * TituloBordero to RegrasTipoBaixa. A borderô tied to a factoring company or to a bank yields a
 * type or throws Erro, and one tied to neither leaves the result not calculated. Tests add the
 * configuration rows they need themselves, so the fixture's state without them is the "nothing
 * configured" case.
 */
#include <gtest/gtest.h>

#include "comum/banco_teste.h"
#include "frame/erro.h"
#include "lancamento/fixtura_processamento.h"
#include "lancamento/tipo_baixa.h"

using namespace cobranca;
using namespace teste::processamento;

// Type D wants a real day/month/year date: one-digit day and month pass, 31/02/2024 and ISO order
// don't. Type N takes a comma or a point as decimal mark and a minus sign, but not two commas.
// Type T accepts both texts tried, the empty one included, and a missing type accepts an empty
// text.
TEST(ComplementoInstrucao, ConversaoPeloTipo) {
    struct Caso {
        char tipo;
        const char* complemento;
        bool valido;
    };
    const Caso casos[] = {
        {'D', "05/03/2024", true},
        {'D', "5/3/2024", true},
        {'D', "31/02/2024", false},
        {'D', "2024-03-05", false},
        {'D', "", false},
        {'D', "-", false},
        {'N', "12,50", true},
        {'N', "12.5", true},
        {'N', "-3", true},
        {'N', "", false},
        {'N', "1a", false},
        {'N', "1,2,3", false},
        {'T', "", true},
        {'T', "qualquer", true},
        {'\0', "", true},
    };
    // The type and text are printed on failure, since the loop gives the cases no names of their
    // own.
    for (const auto& c : casos)
        EXPECT_EQ(complementoConverte(c.tipo ? QChar(c.tipo) : QChar(), c.complemento), c.valido)
            << c.tipo << " '" << c.complemento << "'";
}

// Borderô 70 belongs to factoring 3, 71 to the bank, and 72 to neither; the tests choose a branch
// of the rules by these numbers.
class RegrasBordero : public teste::BancoTeste {
  protected:
    // The base SetUp has to run first, and the basic registrations come before the rows that refer
    // to company 1 and the bank.
    void SetUp() override {
        BancoTeste::SetUp();
        cadastroBasico();
        insere("KORVA_FIN.FACTORING",
               {{"CODIGO_FACTORING", 3}, {"RAZAO_SOCIAL", "Fomento Sul S.A."}});
        insere("KORVA_FIN.BORDERO",
               {{"SEQUENCIAL_BORDERO", 70}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FACTORING", 3}});
        insere("KORVA_FIN.BORDERO",
               {{"SEQUENCIAL_BORDERO", 71}, {"CODIGO_EMPRESA", 1}, {"CODIGO_BANCO", kBanco}});
        insere("KORVA_FIN.BORDERO", {{"SEQUENCIAL_BORDERO", 72}, {"CODIGO_EMPRESA", 1}});
        titulo(100, 100.0);
    }

    // Builds the title in memory only. The borderô number is not looked up here, so a test can
    // pass one that doesn't exist; account and portfolio 9 are fixed, and a configuration row must
    // match them to be found.
    TituloBordero tituloNo(qlonglong bordero, int retornado = 0) {
        TituloBordero t;
        t.sequencialTitulo = 100;
        t.sequencialBordero = bordero;
        t.retornadoCarteiraCobranca = retornado;
        t.codigoEmpresa = 1;
        t.contaOriginal = kContaArquivo;
        t.carteiraBanco = 9;
        t.carteiraTitulo = 9;
        return t;
    }
};

TEST_P(RegrasBordero, FactoringUsaTipoDaFactoringSenaoODosParametros) {
    RegrasTipoBaixa regras;
    // The rules object already exists when this update and the later insert are made, and the same
    // title must give 7 first and kTipoBaixaFatura afterwards. The test therefore fails if an
    // answer is kept from one call to the next.
    executa("UPDATE KORVA_FIN.PARAMETROS SET TIPO_BAIXA_DESCONTO_DUPLICATA = 7");
    BaixaBordero b = regras.tipoBaixaBordero(tituloNo(70));
    EXPECT_TRUE(b.calculada);
    EXPECT_EQ(b.codigoTipoBaixa, 7);
    EXPECT_EQ(b.insereRecebimentoFatura, 0);

    insere("KORVA_FIN.DESCONTO_DUPLICATA_FACTORING", {{"ID_DESCONTO_DUPLICATA_FACTORING", 1},
                                                      {"ID_PARAMETRO", 1},
                                                      {"CODIGO_FACTORING", 3},
                                                      {"TIPO_BAIXA", kTipoBaixaFatura}});
    // The row for factoring 3 now wins over the 7 that is still in PARAMETROS.
    b = regras.tipoBaixaBordero(tituloNo(70));
    EXPECT_EQ(b.codigoTipoBaixa, kTipoBaixaFatura);
    EXPECT_EQ(b.insereRecebimentoFatura, 1);  // a type 'N' books against the invoice
    // A title already back in the billing portfolio is settled as a title.
    EXPECT_EQ(regras.tipoBaixaBordero(tituloNo(70, 1)).insereRecebimentoFatura, 0);
}

TEST_P(RegrasBordero, SemTipoDeBaixaFalhaComOTextoDoCadastro) {
    RegrasTipoBaixa regras;
    struct Caso {
        qlonglong bordero;
        const char* mensagem;
    };
    // The texts are compared whole, so their leading and double spaces count. Borderô 72 is absent
    // because it raises no error.
    const Caso casos[] = {
        {70,
         " Da empresa 1 está vinculado a um Borderô  negociado com a Factoring 3 - Fomento Sul "
         "S.A. , e não foi encontrado Tipo de Baixa configurada nos Parametros Financeiro, aba "
         "\"Negociação Desconto Títulos\"! Por favor, verifique!"},
        {71,
         " Da empresa 1  está vinculado a um Borderô negociado com o Banco 237 - Bradesco, "
         "Carteira 9,  e não foi encontrado Tipo de Baixa configurada nos Parametros de "
         "Cobrança para a conta do Título! Por favor, verifique!"},
    };
    for (const auto& c : casos) {
        try {
            regras.tipoBaixaBordero(tituloNo(c.bordero));
            // Reached only when the call didn't throw. ADD_FAILURE records the failure without
            // leaving the loop, so the other borderô is still tried.
            ADD_FAILURE() << "borderô " << c.bordero;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
    }
}

// The row matches the title by account kContaArquivo and portfolio 9. Without it the same borderô
// 71 ends in the error checked above.
TEST_P(RegrasBordero, BancoUsaOTipoDaContaDeRetorno) {
    insere("KORVA_FIN.CONTA_CORRENTE_RETORNO", {{"ID_CONTA_CORRENTE_RETORNO", 1},
                                                {"SEQUENCIAL_CONTA_CORRENTE", kContaArquivo},
                                                {"CARTEIRA_BANCO", 9},
                                                {"CODIGO_TIPO_BAIXA", 12}});
    RegrasTipoBaixa regras;
    const BaixaBordero b = regras.tipoBaixaBordero(tituloNo(71));
    EXPECT_TRUE(b.calculada);
    EXPECT_EQ(b.codigoTipoBaixa, 12);
    EXPECT_EQ(b.insereRecebimentoFatura, 0);
}

TEST_P(RegrasBordero, BorderoSemFactoringNemBancoNaoDecide) {
    RegrasTipoBaixa regras;
    // Three ways to have nothing to decide on: no borderô (0), one with neither factoring nor bank
    // (72), and a number that the fixture doesn't insert (99). None of them may throw.
    for (qlonglong bordero : {0, 72, 99})
        EXPECT_FALSE(regras.tipoBaixaBordero(tituloNo(bordero)).calculada);
}

TEST_P(RegrasBordero, RetornoACarteiraDeCobranca) {
    // Occurrence 6 returns titles to the portfolio for billing types 2/4 only.
    executa(
        "UPDATE KORVA_FIN.INSTRUCAO_BANCO SET RETORNA_TIT_CARTEIRA_COBRANCA = 1,"
        " TIPO_COBRANCA1 = 2, TIPO_COBRANCA2 = 4 WHERE CODIGO_INSTRUCAO_COBRANCA = 6");
    // Instruction 14 gets the flag but no billing types here, which leaves it unrestricted: 7 and
    // 8 pass in the table below.
    executa(
        "UPDATE KORVA_FIN.INSTRUCAO_BANCO SET RETORNA_TIT_CARTEIRA_COBRANCA = 1"
        " WHERE CODIGO_INSTRUCAO_COBRANCA = 14");
    RegrasTipoBaixa regras;
    struct Caso {
        int instrucao;
        QVariant tc1, tc2;
        int esperado;
    };
    // For instruction 6 both types must match in their own positions: 2 and 4 give 1, while 3 and
    // 4, 2 and 5, or a null first type give 0. Instructions 2 and 99 don't get the flag here and
    // give 0 even with 2 and 4.
    const Caso casos[] = {
        {6, 2, 4, 1},  {6, 3, 4, 0}, {6, 2, 5, 0},  {6, QVariant(), 4, 0},
        {14, 7, 8, 1}, {2, 2, 4, 0}, {99, 2, 4, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(regras.retornaTitCarteiraCobranca(c.instrucao, c.tc1, c.tc2), c.esperado)
            << c.instrucao << " " << c.tc1.toString().toStdString() << " "
            << c.tc2.toString().toStdString();
}

// The caller passes the instruction's code, not the type letter. The due-date instruction needs a
// date and the rebate one a number, so "R$ 5" fails on its currency sign, while the settlement
// instruction accepts an empty complement.
TEST_P(RegrasBordero, ComplementoPeloCadastroDaInstrucao) {
    RegrasTipoBaixa regras;
    EXPECT_FALSE(regras.complementoValido(kInstrucaoVencimento, QString()));
    EXPECT_FALSE(regras.complementoValido(kInstrucaoVencimento, "amanhã"));
    EXPECT_TRUE(regras.complementoValido(kInstrucaoVencimento, "10/04/2024"));
    EXPECT_TRUE(regras.complementoValido(kInstrucaoLiquidacao, QString()));
    EXPECT_FALSE(regras.complementoValido(kInstrucaoAbatimento, "R$ 5"));
    EXPECT_TRUE(regras.complementoValido(kInstrucaoAbatimento, "5,00"));
}

// TEST_P cases run only through an instantiation; the plain TEST at the top doesn't depend on it.
INSTANCIA_BACKENDS(RegrasBordero);
