// Correspondent-bank CNAB 400: the positions each bank's variant writes differently, the
// Banco Original assignment notice and the record numbering from the first row's sequence.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "frame/mensagem.h"
#include "remessa/remessa_correspondente.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

namespace {

// One complete row whose values are deliberately not yet in file form, so the tests can see the
// conversion: lower case and accents ("Distribuidora Ação Ltda" comes out as "DISTRIBUIDORA ACAO
// LTDA"), unpadded numbers ("125000" fills thirteen positions) and a fourteen-digit NOSSO_NUMERO,
// longer than any of the fields that take it. SEQUENCIAL_LINHA starts at 2 because the header is
// record 1.
QVariantMap linhaBase() {
    return {
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "0057002345"},
        {"NOME_EMPRESA", "Distribuidora Ação Ltda"},
        {"DESC_BANCO", "BANCO ORIGINAL"},
        {"DESC_BANCO_CORRESPONDENTE", "BANCO ITAU SA"},
        {"DATA_REMESSA", "060625"},
        {"TIPO_INSCRICAO_EMPRESA", "2"},
        {"INSCRICAO_EMPRESA", "61234567000117"},
        {"SEU_NUMERO", "doc1001"},
        {"NOSSO_NUMERO", "12345678901234"},
        {"CARTEIRA_IMPRESSAO", "6"},
        {"PORCENTAGEM_MULTA", "2"},
        {"PORCENTAGEM_MULTA_4C", "20000"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "nf1001-01"},
        {"DATA_VENCIMENTO", "070725"},
        {"VALOR", "125000"},
        {"CODIGO_BANCO", "341"},
        {"ACEITE_COBRANCA", "S"},
        {"DATA_EMISSAO", "060625"},
        {"INSTRUCAO_1", "9"},
        {"INSTRUCAO_2", "0"},
        {"VALOR_MORA_DIARIA", "42"},
        {"DATA_DESCONTO", "000000"},
        {"VALOR_DESCONTO", "0"},
        {"VALOR_ABATIMENTO", "0"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comercial Alvorada Ltda"},
        {"ENDERECO_CLIENTE", "Rua das Flores, 120"},
        {"BAIRRO_CLIENTE", "Centro"},
        {"CEP_CLIENTE", "01310100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "SP"},
        {"IMPRIME_SACADOR_AVALISTA", "1"},
        {"SACADOR_AVALISTA", "Fundo Ação"},
        {"DIAS_PROTESTO", "5"},
        {"MOEDA", "09"},
        {"SEQUENCIAL_LINHA", "2"},
    };
}

// Takes the row by value, so the caller's row stays as it was and calls can be nested or reused.
// An existing key is overwritten and a new one added; an invalid QVariant leaves the key present
// without a value.
QVariantMap com(QVariantMap l, const QVariantMap& mudancas) {
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it) l[it.key()] = it.value();
    return l;
}

// Each test gets its own temporary folder, but every export within one test writes to the same
// path. The records are therefore read back right after each export, before the next one replaces
// the file.
class Correspondente : public ::testing::Test {
  protected:
    QString arquivo() const { return pasta.filePath("CORR.REM"); }
    // banco: the titles query's parameter; the column keeps its own value.
    QList<QByteArray> gera(const QList<QVariantMap>& linhas, int banco) {
        auto p = teste::pedido(linhas, arquivo());
        // Set before the export runs, since the variant is chosen from this parameter. It is
        // independent of the rows, which lets a test give one bank here and another in the
        // CODIGO_BANCO column.
        p.qryRemessaCNAB400.parametros.insert("CODIGO_BANCO", banco);
        ex_gera_remessa_cobranca_correspondente_autbank(p);
        return teste::registros(arquivo());
    }
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
};

// Without the query's parameter (a titles file), the bank is the file's PARAMETRO_CODIGO_BANCO:
// the rows' own CODIGO_BANCO never switches the variant (Banco Original's notice records).
TEST_F(Correspondente, BancoDoArquivoPeloParametroNaoPelaLinha) {
    // In the first case the second row says 237 and still gets its notice: header, detail, notice,
    // detail, notice, trailer give "012129". In the second both rows say 212, yet the file has no
    // type 2 record because its parameter is 341.
    const struct {
        const char* parametro;
        const char* bancos[2];    // each row's CODIGO_BANCO
        QByteArray tipos;         // position 1 of each record
    } casos[] = {{"212", {"212", "237"}, "012129"},
                 {"341", {"212", "212"}, "0119"},
                 {"237", {"212", "341"}, "0119"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametro);
        const QVariantMap l = com(linhaBase(), {{"PARAMETRO_CODIGO_BANCO", c.parametro}});
        // The request is built here rather than through gera(), which would set the query
        // parameter and hide the fallback being tested.
        auto p = teste::pedido({com(l, {{"CODIGO_BANCO", c.bancos[0]}}),
                                com(l, {{"CODIGO_BANCO", c.bancos[1]}, {"SEQUENCIAL_LINHA", "9"}})},
                               arquivo());
        ex_gera_remessa_cobranca_correspondente_autbank(p);
        QByteArray tipos;
        for (const QByteArray& r : teste::registros(arquivo())) tipos += r.left(1);
        EXPECT_EQ(tipos, c.tipos);
    }
}

// Six digits with leading zeros, the form of positions 395-400: 3 becomes "000003".
QByteArray seq(int n) {
    return QByteArray::number(n).rightJustified(6, '0');
}

}  // namespace

// The same row goes through each bank, so differences in the expected fields come from the
// variant. The case with bank 246 and column "341" separates the two sources: the layout follows
// the parameter, while positions 140-142 carry the column.
TEST_F(Correspondente, PosicoesDeCadaBanco) {
    struct Caso {
        int banco;
        const char* coluna;  // the column CODIGO_BANCO
        QByteArray identificacao;  // 027-046 and 018-037
        QByteArray nomeBanco;      // 077-094
        // Always 45 positions, cut from the front of NOSSO_NUMERO. Bank 212 takes eleven digits,
        // then blanks, the fine and its markers (11+16+1+13+2+2); 341 writes eight zeros and the
        // first eight digits padded to thirteen; 237 writes the first eight digits and then the
        // first thirteen.
        QByteArray bloco;          // 063-107
        QByteArray carteira;       // 108
        QByteArray moeda;          // 394
    };
    // clang-format off
    const Caso casos[] = {
        {212, "212", "0057002345          ", "BANCO ITAU SA     ",
         "12345678901" + rep(' ', 16) + "2" + "0000000020000" + "01" + "  ", "6", "1"},
        {623, "623", "00000000000057002345", "BANCO ITAU SA     ",
         "12345678901" + rep(' ', 16) + "2" + "0000000020000" + "01" + "  ", "6", "9"},
        {341, "341", "00000000000057002345", "BANCO ITAU SA     ",
         "00000000" + QByteArray("0000012345678") + rep(' ', 24), "A", "1"},
        {237, "237", "00000000000057002345", "BANCO ITAU SA     ",
         "12345678" + QByteArray("1234567890123") + rep(' ', 24), "6", "9"},
        {246, "341", "00000000000057002345", "BANCO ITAU SA     ",
         "12345678" + rep(' ', 13) + rep(' ', 24), "6", "9"},
    };
    // clang-format on
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        const auto r = gera({com(linhaBase(), {{"CODIGO_BANCO", c.coluna}})}, c.banco);
        // At least three, not exactly: bank 212 adds a notice after the detail. The assertion also
        // stops the test before r[0] and r[1] are indexed.
        ASSERT_GE(r.size(), 3);
        for (const QByteArray& x : r) EXPECT_EQ(x.size(), 400);
        EXPECT_EQ(trecho(r[0], 1, 26), "01REMESSA01COBRANCA       ");
        EXPECT_EQ(trecho(r[0], 27, 46), c.identificacao);
        EXPECT_EQ(trecho(r[0], 47, 76), "DISTRIBUIDORA ACAO LTDA       ");
        EXPECT_EQ(trecho(r[0], 77, 94), c.nomeBanco);
        EXPECT_EQ(trecho(r[1], 1, 17), "102" + QByteArray("61234567000117"));
        EXPECT_EQ(trecho(r[1], 18, 37), c.identificacao);
        EXPECT_EQ(trecho(r[1], 38, 62), "DOC1001" + rep(' ', 18));
        EXPECT_EQ(trecho(r[1], 63, 107), c.bloco);
        EXPECT_EQ(trecho(r[1], 108, 108), c.carteira);
        // ACEITE_COBRANCA "S" is written as "A", and the instructions "9" and "0" are padded to
        // "09" and "00".
        EXPECT_EQ(trecho(r[1], 109, 160), "01" + QByteArray("NF1001-01 ") + "070725" +
                                              "0000000125000" + c.coluna + "00000" + "01" + "A" +
                                              "060625" + "09" + "00");
        EXPECT_EQ(trecho(r[1], 352, 381), "FUNDO ACAO" + rep(' ', 20));
        EXPECT_EQ(trecho(r[1], 392, 393), "05");
        // The row's MOEDA is "09" for every bank, so the "1" expected for 212 and 341 comes from
        // the variant.
        EXPECT_EQ(trecho(r[1], 394, 394), c.moeda);
    }
}

TEST_F(Correspondente, BancoOriginalSemCorrespondenteNomeiaOBanco) {
    // The column is present but null, and the header name then falls back to DESC_BANCO, padded to
    // eighteen positions.
    const auto r = gera({com(linhaBase(), {{"DESC_BANCO_CORRESPONDENTE", QVariant()}})}, 212);
    ASSERT_GE(r.size(), 1);
    EXPECT_EQ(trecho(r[0], 77, 94), "BANCO ORIGINAL    ");
}

TEST_F(Correspondente, MultaZeroECarteiraDiferenteDe6) {
    // PORCENTAGEM_MULTA_4C keeps its "20000", so the blanks expected in 90-107 show that a filled
    // amount alone does not bring out the fine. NOSSO_NUMERO is also still filled, though zeros
    // are expected in its place.
    const QVariantMap l = com(linhaBase(), {{"PORCENTAGEM_MULTA", "0"},
                                            {"CARTEIRA_IMPRESSAO", "1"}});
    const auto original = gera({l}, 212);
    ASSERT_GE(original.size(), 2);
    EXPECT_EQ(trecho(original[1], 63, 73), rep('0', 11));
    EXPECT_EQ(trecho(original[1], 90, 107), rep(' ', 18));
    const auto bradesco = gera({com(l, {{"CODIGO_BANCO", "237"}})}, 237);
    ASSERT_GE(bradesco.size(), 2);
    EXPECT_EQ(trecho(bradesco[1], 63, 70), rep('0', 8));
}

// Each detail and each notice takes the next number from the first row's sequence; the
// trailer the number after the last record.
TEST_F(Correspondente, NumeracaoComAvisoDeCessao) {
    struct Caso {
        int banco;
        // One entry longer than numeros, because the header's number is checked separately; hence
        // the i - 1 when the two are compared.
        QList<QByteArray> tipos;  // position 1 of each record
        QList<int> numeros;       // 395-400 of each record after the header
    } casos[] = {{212, {"0", "1", "2", "1", "2", "9"}, {2, 3, 4, 5, 6}},
                 {341, {"0", "1", "1", "9"}, {2, 3, 4}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        const QVariantMap l = com(linhaBase(), {{"CODIGO_BANCO", QString::number(c.banco)}});
        // The second row's 9 must appear nowhere: for bank 212 its detail is numbered 4, after the
        // first detail (2) and its notice (3), and the trailer ends at 6.
        const auto r = gera({l, com(l, {{"SEQUENCIAL_LINHA", "9"}})}, c.banco);
        ASSERT_EQ(r.size(), c.tipos.size());
        EXPECT_EQ(trecho(r[0], 395, 400), "000001");
        for (int i = 0; i < r.size(); ++i) {
            EXPECT_EQ(trecho(r[i], 1, 1), c.tipos[i]) << i;
            if (i > 0) {
                EXPECT_EQ(trecho(r[i], 395, 400), seq(c.numeros[i - 1])) << i;
            }
        }
        if (c.banco == 212) {
            // The notice text keeps its mixed case, unlike the row's text fields. Its 38
            // characters, 356 blanks and six-digit number make up the 400 positions.
            EXPECT_EQ(r[2], "20Credito cedido ao Banco Original S/A" + rep(' ', 356) + seq(3));
        }
    }
}
