// Unibanco, Citibank, HSBC, the legacy Banco Real layout and Banco Rural: header, a detail
// through its conditional rules and the trailer, from the layout tables.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "frame/mensagem.h"
#include "remessa/remessa_legados.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

namespace {

// Checks five bank exporters against expected records written out by position. For Unibanco,
// Citibank, HSBC and Rural, gera turns variants of one shared row into a request, adds the company
// and bank datasets, exports and reads the file back; confere then compares a detail slice by
// slice. The same input comes out differently per bank, and the expectations pin that down:
// acceptance "sim" gives A, S, N and B in that order. The Real test fills its own dataset and
// compares whole records.
QVariantMap linhaBase() {
    return {
        {"NOME_EMPRESA", "Distribuidora Exemplo Ltda"},
        {"DATA_REMESSA", "060625"},
        {"PREFIXO_AGENCIA", "350"},
        {"CONTA_CORRENTE", "24681"},
        {"DIGITO_CONTA_CORRENTE", "4"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "1122334"},
        {"CODIGO_EMPRESA_BANCO", "4567890"},
        {"TIPO_INSCRICAO_EMPRESA", "2"},
        {"INSCRICAO_EMPRESA", "61234567000117"},
        {"SEU_NUMERO", "doc1001"},
        {"NOSSO_NUMERO", "123456789012"},
        {"IMPRIME_BOLETO", "1"},
        {"OBSERVACAO", "Nao receber apos 30 dias do vencimento"},
        {"CARTEIRA_IMPRESSAO", "109"},
        {"TIPO_COBRANCA", "1"},
        {"CODIGO_INSTRUCAO_COBRANCA", "1"},
        {"NUMERO_TITULO", "nf1001-01"},
        {"DATA_VENCIMENTO", "070725"},
        {"VALOR", "125000"},
        {"ESPECIE_BOLETO", "DM"},
        {"ACEITE_COBRANCA", "sim"},
        {"DATA_EMISSAO", "060625"},
        {"INSTRUCAO_1", "9"},
        {"INSTRUCAO_2", "3"},
        {"VALOR_MORA_DIARIA", "42"},
        {"DATA_DESCONTO", "000000"},
        {"VALOR_DESCONTO", "0"},
        {"VALOR_ABATIMENTO", "0"},
        {"TIPO_INSCRICAO_CLIENTE", "2"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio de Peças São João Ltda"},
        {"ENDERECO_CLIENTE", "Rua Tiradentes, 1500"},
        {"BAIRRO_CLIENTE", "Centro"},
        {"CEP_CLIENTE", "01310100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "sp"},
        {"IMPRIME_SACADOR_AVALISTA", "1"},
        {"SACADOR_AVALISTA", "Fundo Ação"},
        {"DIAS_PROTESTO", "5"},
        {"MOEDA", "09"},
        {"SEQUENCIAL_LINHA", "2"},
        {"TOTAL_LINHAS", "3"},
    };
}

QVariantMap com(QVariantMap l, const QVariantMap& mudancas) {
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it) l[it.key()] = it.value();
    return l;
}

using Exportacao = void (*)(TF_ArquivoRemessaDetalhe&);

// A position of a record and what it must hold.
struct Trecho {
    // Both ends count from 1 and are included, so esperado must hold ate - de + 1 bytes: 104 to
    // 110 takes 7.
    int de, ate;
    QByteArray esperado;
};

class Legados : public ::testing::Test {
  protected:
    QString arquivo() const { return pasta.filePath("LEG.REM"); }
    // The path is the same on each call, so a test that exports more than once works on the
    // returned records, not on the file.
    QList<QByteArray> gera(Exportacao exportacao, const QList<QVariantMap>& linhas) {
        auto p = teste::pedido(linhas, arquivo());
        // This and the bank row are added for each export, but of the expected records only
        // Rural's show them: the name in capitals without accents, and the number 453 as text in
        // both header and detail.
        p.Q_Parametros.acrescenta({{"RAZAO_SOCIAL", "Korva Demonstração Ltda"}});
        p.Q_Banco.acrescenta({{"CODIGO_BANCO", 453}});
        exportacao(p);
        return teste::registros(arquivo());
    }
    // EXPECT lets one run report each wrong slice with its positions. What no slice covers is not
    // compared: Unibanco's list, for instance, leaves out 161-192 and 206-234.
    void confere(const QByteArray& registro, const QList<Trecho>& trechos) {
        EXPECT_EQ(registro.size(), 400);
        for (const Trecho& t : trechos)
            EXPECT_EQ(trecho(registro, t.de, t.ate), t.esperado) << t.de << "-" << t.ate;
    }
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
};

// The name has 31 characters, so a field of 40 holds it whole. Unibanco's detail stops at 30 and
// loses the final A.
const QByteArray kPagador40 = "COMERCIO DE PECAS SAO JOAO LTDA" + rep(' ', 9);

}  // namespace

TEST_F(Legados, Unibanco) {
    // Its wallet code is one digit at 108.
    const auto r = gera(ex_gera_remessa_cobranca_unibanco, {com(linhaBase(), {{"CARTEIRA_IMPRESSAO", "1"}})});
    ASSERT_EQ(r.size(), 3);
    // The company name keeps its mixed case, as in the Citibank and HSBC headers, while Rural and
    // Real send capitals. Branch 350 is filled to four digits and account 24681 to six; the long
    // filler is zeros, not blanks.
    EXPECT_EQ(r[0], QByteArray() + "01REMESSA01COBRANCA" + rep(' ', 7) + "0350" + "024681" + "4" +
                        rep('0', 9) + "Distribuidora Exemplo Ltda    " + "409UNIBANCO" +
                        rep(' ', 7) + "060625" + "01600" + "BPI" + rep('0', 286) + "000001");
    // SEU_NUMERO goes out in capitals, padded to 25, and the nosso número 123456789012 keeps its
    // first 11 digits in 63-73. The remark is cut at 30 characters with its case intact. Positions
    // 352-381 are blank even though the row names a sacador avalista.
    confere(r[1], {{1, 37, "102" + QByteArray("61234567000117") + "0350" + "024681" + "4" +
                               "0" + rep('0', 8)},
                   {38, 73, "DOC1001" + rep(' ', 18) + "12345678901"},
                   {74, 103, "Nao receber apos 30 dias do ve"},
                   {104, 110, "R$14" + QByteArray("1") + "01"},
                   {111, 160, "NF1001-01 " + QByteArray("070725") + "0000000125000" + "409" +
                                  "0" + "0000" + "01" + "A" + "060625" + "0505"},
                   {193, 205, rep(' ', 13)},
                   {235, 264, "COMERCIO DE PECAS SAO JOAO LTD"},
                   {265, 351, rep(' ', 10) + "RUA TIRADENTES, 1500" + rep(' ', 10) +
                                  rep(' ', 10) + "CENTRO      " + "01310100" +
                                  "SAO PAULO      " + "SP"},
                   {352, 400, rep(' ', 30) + rep('0', 10) + "05" + "0" + "000002"}});
    EXPECT_EQ(r[2], "9" + rep('0', 390) + "000" + "000003");
    // The remark only when the company prints the boleto.
    const auto semBoleto = gera(ex_gera_remessa_cobranca_unibanco,
                                {com(linhaBase(), {{"IMPRIME_BOLETO", "0"}, {"CARTEIRA_IMPRESSAO", "1"}})});
    ASSERT_EQ(semBoleto.size(), 3);
    EXPECT_EQ(trecho(semBoleto[1], 74, 103), rep(' ', 30));
}

TEST_F(Legados, Citibank) {
    const auto r = gera(ex_gera_remessa_cobranca_citibank, {linhaBase()});
    ASSERT_EQ(r.size(), 3);
    // The beneficiary: identification N 17 and wallet N 3, the whole N 20.
    const QByteArray codigo = "00000000001122334" + QByteArray("109");
    EXPECT_EQ(r[0], QByteArray() + "01REMESSA01COBRANCA" + rep(' ', 7) + codigo +
                        "Distribuidora Exemplo Ltda    " + "745CITIBANK" + rep(' ', 7) +
                        "060625" + "01600" + "BPI" + rep(' ', 286) + "000001");
    // The nosso número goes out with all 12 digits, in 65-76, where Unibanco and HSBC stop at 11
    // and Rural keeps eight. DM with IMPRIME_BOLETO 1 gives 02 at 63-64 and 07 at 148-149, the
    // starting point for the cases further down.
    confere(r[1], {{1, 37, "102" + QByteArray("61234567000117") + codigo},
                   {38, 64, "DOC1001" + rep(' ', 18) + "02"},
                   {65, 107, "123456789012" + rep(' ', 6) + rep('0', 6) + rep('0', 13) +
                                 rep(' ', 6)},
                   {108, 160, "1" + QByteArray("01") + "NF1001-01 " + "070725" +
                                  "0000000125000" + "745" + "00000" + "07" + "S" + "060625" +
                                  "09" + "05"},
                   {235, 351, kPagador40 + "RUA TIRADENTES, 1500" + rep(' ', 20) +
                                  "CENTRO      " + "01310100" + "SAO PAULO      " + "SP"},
                   {352, 400, rep(' ', 42) + "9" + "000002"}});
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
    // Built once per file, from the first row: a later row's identification and wallet do not
    // change it.
    const QVariantMap base = com(linhaBase(), {{"TOTAL_LINHAS", "000004"}});
    const auto duas = gera(ex_gera_remessa_cobranca_citibank,
                           {base, com(base, {{"IDENTIFICACAO_EMPRESA_COBRANCA", "99887766"},
                                             {"CARTEIRA_IMPRESSAO", "112"},
                                             {"SEQUENCIAL_LINHA", "000003"}})});
    ASSERT_EQ(duas.size(), 4);
    EXPECT_EQ(trecho(duas[1], 18, 37), codigo);
    // Built from its own row, this slice would read 00000000099887766112.
    EXPECT_EQ(trecho(duas[2], 18, 37), codigo);
    // DMI with 1 keeps the 07 that DM gave but turns 63-64 from 02 to 00; NP with 0 gives 00 and
    // 01. The two fields therefore follow different conditions and are checked separately.
    struct Caso {
        const char* especie;
        const char* imprime;
        QByteArray esperado63, esperado148;
    } casos[] = {{"DMI", "1", "00", "07"}, {"NP", "0", "00", "01"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.especie);
        const auto x = gera(ex_gera_remessa_cobranca_citibank,
                            {com(linhaBase(), {{"ESPECIE_BOLETO", c.especie},
                                               {"IMPRIME_BOLETO", c.imprime}})});
        ASSERT_EQ(x.size(), 3);
        EXPECT_EQ(trecho(x[1], 63, 64), c.esperado63);
        EXPECT_EQ(trecho(x[1], 148, 149), c.esperado148);
    }
}

TEST_F(Legados, Hsbc) {
    // Its wallet code is one digit at 108.
    const auto r = gera(ex_gera_remessa_cobranca_hsbc, {com(linhaBase(), {{"CARTEIRA_IMPRESSAO", "1"}})});
    ASSERT_EQ(r.size(), 3);
    // Branch on four digits, account on five and check digit on two: 350, 24681 and 4 become
    // 03502468104. The branch appears twice in the record, once before the 55 and once in this
    // group.
    const QByteArray conta = "0350" + QByteArray("24681") + "04";
    EXPECT_EQ(r[0], QByteArray() + "01REMESSA01COBRANCA" + rep(' ', 7) + "0" + "0350" + "55" +
                        conta + "  " + "Distribuidora Exemplo Ltda    " + "399" + "HSBC" +
                        rep(' ', 11) + "060625" + "01600" + "BPI" + "  " + "LANCV08" +
                        rep(' ', 277) + "000001");
    // Here "sim" gives N at 150, and the species goes out as its letters DM, not as a number.
    // Instructions 9 and 3 become 09 and 03, where Citibank writes 09 and 05. The sacador avalista
    // fills 352-390 in capitals without accents, with the protest days at 392-393.
    confere(r[1], {{1, 37, "102" + QByteArray("61234567000117") + "0" + "0350" + "55" + conta +
                               "  "},
                   {38, 107, "DOC1001" + rep(' ', 18) + "12345678901" + rep('0', 34)},
                   {108, 160, "1" + QByteArray("01") + "NF1001-01 " + "070725" +
                                  "0000000125000" + "399" + "00000" + "DM" + "N" + "060625" +
                                  "09" + "03"},
                   {219, 234, "02" + QByteArray("12345678000195")},
                   {235, 351, kPagador40 + "RUA TIRADENTES, 1500" + rep(' ', 18) + "  " +
                                  "CENTRO      " + "01310100" + "SAO PAULO      " + "SP"},
                   {352, 400, "FUNDO ACAO" + rep(' ', 29) + " " + "05" + "9" + "000002"}});
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
    // Registration type 03 is sent as 99; no protest days, blanks.
    const auto x = gera(ex_gera_remessa_cobranca_hsbc,
                        {com(linhaBase(), {{"TIPO_INSCRICAO_CLIENTE", "03"},
                                           {"DIAS_PROTESTO", "0"},
                                           {"IMPRIME_SACADOR_AVALISTA", "0"},
                                           {"CARTEIRA_IMPRESSAO", "1"}})});
    ASSERT_EQ(x.size(), 3);
    EXPECT_EQ(trecho(x[1], 219, 220), "99");
    // One slice covers the sacador avalista and the protest days: with both switched off, all 42
    // positions are blank, and zero days are not written as 00.
    EXPECT_EQ(trecho(x[1], 352, 393), rep(' ', 42));
}

TEST_F(Legados, RuralLeEmpresaEBancoDosConjuntosDoBanco) {
    // The wallet is one position: a longer one is refused, never cut to its first digit.
    const auto r =
        gera(ex_gera_remessa_cobranca_rural, {com(linhaBase(), {{"CARTEIRA_IMPRESSAO", "1"}})});
    ASSERT_EQ(r.size(), 3);
    // No remittance date in the header.
    EXPECT_EQ(r[0], QByteArray() + "09REMESSA01COBRANCA" + rep(' ', 7) + "00000001122334" +
                        rep(' ', 6) + "KORVA DEMONSTRACAO LTDA       " + "453" + "RURAL" +
                        rep(' ', 10) + rep(' ', 15) + "CD0V01" + rep(' ', 279) + "000001");
    // Positions 2-17 are blank, where the other banks' details send the company's registration.
    // The nosso número keeps its last eight digits, 56789012, and CODIGO_EMPRESA_BANCO is filled
    // to ten. The district field is blank though the row says Centro, and the instructions go out
    // as 0000.
    confere(r[1], {{1, 37, "1" + rep(' ', 16) + "00000001122334" + "05" + "09" + "2" + " "},
                   {38, 107, "DOC1001" + rep(' ', 18) + "56789012" + "0004567890" + "  " + "02" +
                                 rep('0', 14) + rep(' ', 9)},
                   {108, 160, "1" + QByteArray("01") + "NF1001-01 " + "070725" +
                                  "0000000125000" + "453" + "0350" + " " + "01" + "B" +
                                  "060625" + "0000"},
                   {219, 234, "02" + QByteArray("12345678000195")},
                   {235, 400, kPagador40 + "RUA TIRADENTES, 1500" + rep(' ', 20) + rep(' ', 12) +
                                  "01310100" + "SAO PAULO      " + "SP" + "1" + rep(' ', 42) +
                                  "000002"}});
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
    // Outer blanks are dropped before the last eight characters are taken: otherwise " 12345678 "
    // would give "2345678 ". Seven digits get a leading zero, and letters are kept and put in
    // capitals.
    struct Caso {
        const char* nossoNumero;
        QByteArray esperado;
    } casos[] = {{"1234567", "01234567"}, {" 12345678 ", "12345678"}, {"abcdefghijkl", "EFGHIJKL"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nossoNumero);
        const auto x = gera(ex_gera_remessa_cobranca_rural,
                            {com(linhaBase(), {{"NOSSO_NUMERO", c.nossoNumero},
                                               {"CARTEIRA_IMPRESSAO", "1"},
                                               {"ACEITE_COBRANCA", "S"},
                                               {"IMPRIME_BOLETO", "0"}})});
        ASSERT_EQ(x.size(), 3);
        EXPECT_EQ(trecho(x[1], 63, 70), c.esperado);
        // With acceptance S and IMPRIME_BOLETO 0, the 01B of the first export becomes 21A. The
        // value "sim" gave B there, although Unibanco takes it as A.
        EXPECT_EQ(trecho(x[1], 148, 150), "21A");
    }
}

// Each title gives a detail and a message record, numbered by the dataset; the trailer carries
// the dataset's count and total.
TEST_F(Legados, RealDetalheEMensagemPeloConjuntoProprio) {
    // The request is filled by hand because this layout reads its title from Q_ArquivoReal, which
    // gera leaves empty.
    TF_ArquivoRemessaDetalhe p;
    p.NomeArquivo = arquivo();
    p.rgLayout.ItemIndex = 3;
    // QUEBRA holds a line break followed by 8, the type that opens the message record. Written
    // after the detail's line number, it splits one row into two records, which is why the row
    // carries two line numbers, 2 and 3, and a total of 4.
    QVariantMap l{
        {"NOME_EMPRESA", "Distribuidora Ação Ltda"},
        {"DATA_REMESSA", "060625"},
        {"AGENCIA", "0401"},
        {"CONTA", "0123456"},
        {"CNPJ_EMPRESA", "61234567000117"},
        {"SEQUENCIAL_TITULO_RECEBER", "1001"},
        {"NUMERO_TITULO_BANCO", "0012345"},
        {"CARTEIRA", "1"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "1001-01"},
        {"DATA_VENCIMENTO", "070725"},
        {"VALOR", "0000000125000"},
        {"DATA_EMISSAO", "060625"},
        {"MORA_DIARIA", "000000000042"},
        {"DATA_DESCONTO", "000000"},
        {"DESCONTO", "0000000000000"},
        {"ABATIMENTO", "0000000000000"},
        {"TIPO_INSCRICAO", "02"},
        {"CNPJ", "12345678000195"},
        {"RAZAO_SOCIAL", "COMERCIAL ALVORADA LTDA"},
        {"ENDERECO", "RUA DAS FLORES, 120"},
        {"BAIRRO", "CENTRO"},
        {"CEP", "01310100"},
        {"CIDADE", "SAO PAULO"},
        {"UF", "SP"},
        {"QUEBRA", "\r\n8"},
        {"MENSAGEM1", "NAO RECEBER APOS 30 DIAS"},
        {"MENSAGEM2", ""},
        {"SEQUENCIAL_LINHA", "000002"},
        {"SEQUENCIAL_LINHA2", "000003"},
        {"QUANTIDADE_TITULOS", "000001"},
        {"VALOR_TOTAL", "0000000125000"},
        {"TOTAL_LINHAS", "000004"},
    };
    p.Q_ArquivoReal.acrescenta(l);
    ex_gera_remessa_cobranca_real(p);
    EXPECT_TRUE(roteiro.caixas().isEmpty());
    const auto r = teste::registros(arquivo());
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0], QByteArray() + "0" + "1REMESSA01COBRANCA" + rep(' ', 7) + "0" + "0401" + "0" +
                        "0123456" + rep(' ', 7) + "DISTRIBUIDORA ACAO LTDA       " + "356" +
                        "BANCO REAL     " + "060625" + "01600BPI" + rep(' ', 286) + "000001");
    // clang-format off
    EXPECT_EQ(r[1], QByteArray() + "1" + "02" + "61234567" + "0001" + "17" + "0" + "0401" + "0" +
                        "0123456" + rep(' ', 7) + "1001" + rep(' ', 21) + "00" + "0012345" +  // 1-71
                        "1" + "00" + "0" + rep('0', 13) + rep(' ', 7) + "000000000" +          // 72-104
                        rep(' ', 3) + "1" + "01" + "1001-01   " + "070725" + "0000000125000" +  // 105-139
                        "356" + "00000" + "07" + "A" + "060625" + "00" + "  " + "0" +           // 140-161
                        "000000000042" + "000000" + rep('0', 13) + rep('0', 13) + rep('0', 13) + // 162-218
                        "02" + "12345678000195" + "COMERCIAL ALVORADA LTDA" + rep(' ', 17) +    // 219-274
                        "RUA DAS FLORES, 120" + rep(' ', 21) + "CENTRO      " + "01310100" +   // 275-334
                        "SAO PAULO      " + "SP" + rep(' ', 40) + "0" + "07" + "000002");       // 335-400
    // The first message has 24 characters and 45 blanks, a slot of 69, followed by a 3. The empty
    // MENSAGEM2 still takes its 69 positions and its 3; three more slots are blank, with a blank
    // in place of the 3. The whole is 25 + 70 + 70 + 226 + 3 + 6 = 400.
    EXPECT_EQ(r[2], QByteArray() + "8" + "1" + "0" + "0401" + "0" + "0123456" + "1001-01   " +
                        "NAO RECEBER APOS 30 DIAS" + rep(' ', 45) + "3" + rep(' ', 69) + "3" +
                        rep(' ', 69 + 1 + 69 + 1 + 69 + 1 + 16) + "000" + "000003");
    // clang-format on
    EXPECT_EQ(r[3], "9" + QByteArray("000001") + "0000000125000" + rep(' ', 374) + "000004");
}
