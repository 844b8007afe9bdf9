// Fibra CNAB 400 and the layouts told from it. Expected records are put together from the
// layouts' tables: values placed at their positions over a blank record, formatted by hand.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <utility>

#include "frame/cp1252.h"
#include "frame/mensagem.h"
#include "remessa/remessa_fibra.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

// The derived generators are exported from their own file.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_industrial_brasil(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_industrial_brasilv2(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_industrial_brasilv3(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_pine(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_voiter(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_abc_brasil(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_abc_brasilv2(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_votorantim(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_banconordeste(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_rendimento(TF_ArquivoRemessaDetalhe&);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_rendimento_v2(TF_ArquivoRemessaDetalhe&);

namespace {

using Exportacao = void (*)(TF_ArquivoRemessaDetalhe&);

// One row of the titles query for a plain title: the invoice columns are empty and
// IMPRIME_SACADOR_AVALISTA is 0, and SEQUENCIAL_LINHA 2 with TOTAL_LINHAS 3 fits a file of header,
// detail and trailer. Columns that could be mistaken for each other hold different values, so a
// record shows which one it was filled from: wallet 6 against 4, or NOSSO_NUMERO against
// NOSSO_NUMERO_BRADESCO. NOSSO_NUMERO has 15 digits, more than the fields hold, so each cut shows.
// Changing a value here moves the expected records below.
QVariantMap linhaBase() {
    return {
        {"TIPO_INSCRICAO_EMPRESA", "02"},
        {"INSCRICAO_EMPRESA", "11222333000181"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "12345678"},
        {"CODIGO_EMPRESA_BANCO", "4567890"},
        {"NOME_EMPRESA", "Distribuidora Ação Ltda"},
        {"NOME_BANCO", "Banco Bradesco S.A."},
        {"DATA_REMESSA", "060625"},
        {"SEU_NUMERO", "0000000400000000000003001"},
        {"NOSSO_NUMERO", "123456789012345"},
        {"NOSSO_NUMERO_BRADESCO", "99988877766"},
        {"NOSSO_NUMERO_BCOCORRESPONDENTE", ""},
        {"CARTEIRA_IMPRESSAO", "6"},
        {"CARTEIRA_REMESSA", "4"},
        {"TIPO_CARTEIRA", "D"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "nf1001-01"},
        {"DATA_VENCIMENTO", "020725"},
        {"VALOR", "0000000125000"},
        {"ESPECIE_BOLETO", "DM"},
        {"ACEITE_COBRANCA", "S"},
        {"DATA_EMISSAO", "020625"},
        {"INSTRUCAO_1", "06"},
        {"INSTRUCAO_2", "00"},
        {"VALOR_MORA_DIARIA", "0000000000042"},
        {"DATA_DESCONTO", "000000"},
        {"VALOR_DESCONTO", "0000000000000"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio de Peças São João Ltda"},
        {"ENDERECO_CLIENTE", "Rua Tiradentes, 1500"},
        {"BAIRRO_CLIENTE", "Centro Histórico"},
        {"CEP_CLIENTE", "01310100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "sp"},
        {"IMPRIME_SACADOR_AVALISTA", "0"},
        {"SACADOR_AVALISTA", "Avalista Ltda"},
        {"TIPO_INSCRICAO_SACADOR", "01"},
        {"TIPO_INSCRICAO_SACADOR2", "01"},
        {"INSCRICAO_EMPRESA_SACADOR", "61234567000117"},
        {"TIPO_CNPJ_REMESSA", "E"},
        {"TIPO_INSCRICAO_AGENCIA", "05"},
        {"INSCRICAO_AGENCIA", "99888777000166"},
        {"LOGRADOURO_SACADOR", "Rua das Palmeiras, 200"},
        {"BAIRRO_SACADOR", "Jardim América"},
        {"CEP_SACADOR", "01415000"},
        {"CIDADE_SACADOR", "São Paulo"},
        {"ESTADO_SACADOR", "sp"},
        {"DIAS_PROTESTO", "05"},
        {"MOEDA", "09"},
        {"CODIGO_BANCO", "237"},
        {"PARAMETRO_CODIGO_BANCO", "246"},
        {"PORCENTAGEM_MULTA", "2"},
        {"PORCENTAGEM_MULTA_4C", "0000000000200"},
        {"PORCENTAGEM_MULTA_CHAR", "0200"},
        {"NOTA_SAIDA", ""},
        {"VALOR_TOTAL_NOTA_FORMATADO", ""},
        {"DATA_EMISSAO_NOTA", ""},
        {"CHAVE_ACESSO_NFE", ""},
        {"SEQUENCIAL_LINHA", "2"},
        {"TOTAL_LINHAS", "3"},
    };
}

// The row comes in by value, so the base stays as it was. A key in both maps takes the value from
// mudancas and a new key is added, which lets calls be nested: com(com(kSacador, kNota), ...)
// holds both sets of columns, and the outermost change wins.
QVariantMap com(QVariantMap l, const QVariantMap& mudancas) {
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it) l[it.key()] = it.value();
    return l;
}

// The four columns linhaBase leaves empty. Filled, they bring out the invoice record in the
// layouts that have one. The number has 9 characters in a field of 15, so its padding shows, while
// the 13-digit value, the date with a four-digit year and the 44-digit key fill their fields
// exactly.
const QVariantMap kNota{{"NOTA_SAIDA", "NF0000123"},
                        {"VALOR_TOTAL_NOTA_FORMATADO", "0000000125000"},
                        {"DATA_EMISSAO_NOTA", "02062025"},
                        {"CHAVE_ACESSO_NFE", "35250611222333000181550010000012341000012345"}};
// Only the flag changes, because linhaBase already holds the guarantor's name, address and
// registration.
const QVariantMap kSacador{{"IMPRIME_SACADOR_AVALISTA", "1"}};

// A blank record of 400 positions with each value written from its position.
QByteArray em(std::initializer_list<std::pair<int, QByteArray>> valores) {
    // The blanks are part of the expectation: a position with no value listed must come out blank
    // in the generated record.
    QByteArray r(400, ' ');
    // Positions count from 1 as in the layout tables, hence de - 1. As many bytes are overwritten
    // as the value has, so {63, "12345678"} fills 63 to 70 and the record stays at 400. A value
    // running past position 400 would make it longer, and where two values overlap the later one
    // stays.
    for (const auto& [de, texto] : valores) r.replace(de - 1, texto.size(), texto);
    return r;
}

// The record number of positions 395-400: 3 gives "000003". A number of more than six digits would
// not be cut.
QByteArray seq(int n) {
    return QByteArray::number(n).rightJustified(6, '0');
}

// clang-format off
const QByteArray kCabecalhoFibra = QByteArray() + "0" + "1" + "REMESSA" + "01" + "COBRANCA" +
    rep(' ', 7) + "000012345678" + rep(' ', 8) + "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) +
    "224BANCO FIBRA S/A" + "060625" + rep(' ', 294) + "000001";

// The row's values after the layout's cuts and fills: NOSSO_NUMERO to its first 12 digits, the
// client's name to 30 characters followed by 10 blanks, the district to 12, and the company's code
// filled with zeros from 8 digits to 12. Letters lose case and accents, and the acceptance S
// becomes A. Bank 224 at 140-142 is the layout's own, since the row says 237. The empty QByteArray
// in front makes the + signs join bytes, as two plain literals cannot be added.
const QByteArray kDetalheFibra = QByteArray() + "1" + "02" + "11222333000181" +           // 1-17
    "000012345678" + rep(' ', 8) + "0000000400000000000003001" +                          // 18-62
    "123456789012" + "000000000" + rep(' ', 24) + "6" + "01" + "NF1001-01 " +             // 63-120
    "020725" + "0000000125000" + "224" + "00000" + "DM" + "A" + "020625" + "06" + "00" +  // 121-160
    "0000000000042" + "000000" + "0000000000000" + rep('0', 13) + "0000000000000" +       // 161-218
    "02" + "12345678000195" + "COMERCIO DE PECAS SAO JOAO LTD" + rep(' ', 10) +           // 219-274
    "RUA TIRADENTES, 1500" + rep(' ', 20) + "CENTRO HISTO" + "01310100" +                 // 275-334
    "SAO PAULO" + rep(' ', 6) + "SP" + rep(' ', 30) + rep(' ', 10) + "05" + "0" + "000002";

// The invoice record with its empty second and third slots (blanks, or zeros in the layouts
// that fill them).
QByteArray nota(int n, bool zeros = false) {
    // An empty slot is 15 + 13 + 8 + 44 = 80 positions, like the filled one. Its value is thirteen
    // zeros in both forms; the flag changes only the date and the key.
    const QByteArray vazio = zeros ? QByteArray(15, ' ') + rep('0', 13) + rep('0', 8) + rep('0', 44)
                                   : QByteArray(15, ' ') + rep('0', 13) + rep(' ', 8) + rep(' ', 44);
    // The widths must add up to 400: the type, three slots of 80, 153 blanks and the six-digit
    // number, 1 + 240 + 153 + 6.
    return QByteArray() + "4" + "NF0000123      " + "0000000125000" + "02062025" +
           "35250611222333000181550010000012341000012345" + vazio + vazio + rep(' ', 153) + seq(n);
}

// The guarantor record of Industrial do Brasil, which ABC Brasil and Rendimento also write.
QByteArray sacador(int n) {
    // The registration at 122-137 is the company's own, type 02 and 11222333000181, and not the
    // one in INSCRICAO_EMPRESA_SACADOR. The address does come from the guarantor's columns, with
    // the district cut to 12 characters so that it ends right before the postal code at 190.
    return em({{1, "5"}, {122, "02"}, {124, "11222333000181"}, {138, "RUA DAS PALMEIRAS, 200"},
               {178, "JARDIM AMERI"}, {190, "01415000"}, {198, "SAO PAULO"}, {213, "SP"},
               {395, seq(n)}});
}
// clang-format on

class Fibra : public ::testing::Test {
  protected:
    // Runs one export over the rows and reads back, as separate records, what it left on disk.
    // Each call uses the same file name, so the loops below count on an export replacing the
    // previous content; records left over from an earlier case would upset the counts and the
    // indexes.
    QList<QByteArray> gera(Exportacao e, const QList<QVariantMap>& linhas, int seletor = 1) {
        const QString arquivo = pasta.filePath("FB060601.REM");
        auto p = teste::pedido(linhas, arquivo, seletor);
        e(p);
        return teste::registros(arquivo);
    }
    // The one-row form most tests use: the base row with a few columns changed, or the base row
    // itself when no change is given.
    QList<QByteArray> gera(Exportacao e, const QVariantMap& mudancas = {}) {
        return gera(e, QList<QVariantMap>{com(linhaBase(), mudancas)});
    }

    // GoogleTest builds a new fixture for each TEST_F, so each test has its own folder, removed
    // with the fixture, and no file passes from one test to another.
    QTemporaryDir pasta;
    // Gathers in caixas() the messages raised while a generator runs. An empty list after a run
    // means that nothing was reported.
    RoteiroMensagens roteiro;
};

}  // namespace

TEST_F(Fibra, CabecalhoDetalheETrailerDaPrimeiraVersao) {
    // The expected records are joined by hand, so their widths are checked first. A miscounted run
    // of blanks then fails here and is not taken for a generator's error.
    ASSERT_EQ(kCabecalhoFibra.size(), 400);
    ASSERT_EQ(kDetalheFibra.size(), 400);
    const auto r = gera(ex_gera_remessa_cobranca_fibra);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], kCabecalhoFibra);
    EXPECT_EQ(r[1], kDetalheFibra);
    // The trailer's last six digits are its own record number, which is also the count of the
    // file: header, detail and trailer make 3.
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
    EXPECT_TRUE(roteiro.caixas().isEmpty());
}

// Where the later versions differ from the first: each case names the positions of the
// detail (record 2) or header (record 1) and what the version's table puts there.
TEST_F(Fibra, PosicoesQueAsVersoesMudam) {
    // registro is an index into the list of records, so 0 is the header and 1 the detail, while de
    // and ate are positions counted from 1 with both ends included. Mixing the two bases would
    // check the wrong record or a shifted field.
    struct Caso {
        const char* nome;
        Exportacao exportacao;
        QVariantMap mudancas;
        int registro;
        int de, ate;
        QByteArray esperado;
    };
    // Positions 87-107 when a penalty is charged: 3 blanks, the code 2, 13 digits, "01" and 2
    // blanks, 21 in all. The digits are those of PORCENTAGEM_MULTA_4C.
    const QByteArray multa = "   " "2" "0000000000200" "01" "  ";
    // The same 21 positions with no penalty: the code, the digits and the pair after them turn to
    // zeros, but the blanks stay. The v5 case gives the amount as a single "0", so the fill to 13
    // digits is checked too.
    const QByteArray semMulta = "   " "0" "0000000000000" "00" "  ";
    // The wallet decides positions 63-73. In v4, wallet 6 puts the first 11 digits of NOSSO_NUMERO
    // there, and 9 or D gives eleven zeros; in v5 it is D that fills them and 6 that gives zeros.
    // Positions 74-86 carry the first 13 digits in the cases for bank 237, while v5 with bank 224
    // has thirteen zeros there. The cases that look alike in v4 and v5 therefore expect opposite
    // results for the same wallet.
    const Caso casos[] = {
        {"v3 nosso número de 13", ex_gera_remessa_cobranca_fibra_v3, {}, 1, 63, 107,
         "00000000" "1234567890123" + rep(' ', 24)},
        {"v3 banco do título", ex_gera_remessa_cobranca_fibra_v3, {}, 1, 140, 142, "237"},
        {"v3 cabeçalho como o da primeira", ex_gera_remessa_cobranca_fibra_v3, {}, 0, 1, 400,
         kCabecalhoFibra},
        {"v4 carteira 6", ex_gera_remessa_cobranca_fibra_v4, {}, 1, 63, 107,
         "12345678901" "1234567890123" + multa},
        {"v4 outra carteira", ex_gera_remessa_cobranca_fibra_v4, {{"CARTEIRA_IMPRESSAO", "9"}}, 1,
         63, 86, "00000000000" "1234567890123"},
        {"v4 carteira D não é a sua", ex_gera_remessa_cobranca_fibra_v4,
         {{"CARTEIRA_IMPRESSAO", "D"}}, 1, 63, 73, "00000000000"},
        {"v4 multa zero", ex_gera_remessa_cobranca_fibra_v4,
         {{"PORCENTAGEM_MULTA", "0"}, {"PORCENTAGEM_MULTA_4C", "0000000000000"}}, 1, 87, 107,
         semMulta},
        {"v4 banco do título", ex_gera_remessa_cobranca_fibra_v4, {}, 1, 140, 142, "237"},
        {"v4 o resto como a primeira", ex_gera_remessa_cobranca_fibra_v4, {}, 1, 1, 62,
         kDetalheFibra.left(62)},
        {"v5 carteira D", ex_gera_remessa_cobranca_fibra_v5, {{"CARTEIRA_IMPRESSAO", "D"}}, 1, 63,
         107, "12345678901" "1234567890123" + multa},
        {"v5 carteira 6 não é a sua", ex_gera_remessa_cobranca_fibra_v5, {}, 1, 63, 73,
         "00000000000"},
        {"v5 banco 224", ex_gera_remessa_cobranca_fibra_v5,
         {{"CARTEIRA_IMPRESSAO", "D"}, {"CODIGO_BANCO", "224"}}, 1, 63, 86,
         "12345678901" "0000000000000"},
        {"v5 multa zero", ex_gera_remessa_cobranca_fibra_v5,
         {{"PORCENTAGEM_MULTA", "0"}, {"PORCENTAGEM_MULTA_4C", "0"}}, 1, 87, 107, semMulta},
        {"v5 sacador como beneficiário", ex_gera_remessa_cobranca_fibra_v5, {}, 1, 1, 37,
         "1" "01" "61234567000117" "12345678" + rep(' ', 12)},
        {"v5 cabeçalho com código de 20", ex_gera_remessa_cobranca_fibra_v5, {}, 0, 27, 46,
         "12345678" + rep(' ', 12)},
    };
    // The trace names the failing case, since the checks themselves are the same for each.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = gera(c.exportacao, c.mudancas);
        // Guards the index below. An ASSERT leaves the whole test, so the cases after a file that
        // is too short are not run, while a failed EXPECT lets the loop go on.
        ASSERT_GE(r.size(), 3);
        // trecho shows only the piece under test, so the width is checked apart: a wrong fill
        // elsewhere in the record would otherwise go unseen.
        EXPECT_EQ(r[c.registro].size(), 400);
        EXPECT_EQ(trecho(r[c.registro], c.de, c.ate), c.esperado);
    }
}

// Every record numbered in file order (invoice records included) and the trailer counting
// them all, in every layout that writes extra records after a detail.
TEST_F(Fibra, RegistrosExtrasNumeradosEContadosNoTrailer) {
    struct Caso {
        const char* nome;
        Exportacao exportacao;
        QByteArray tipos;  // first character of each record, in order
    };
    // Both rows ask for a guarantor and an invoice, so the strings also show what a layout leaves
    // out: industrial_brasil writes the guarantor (5) but no invoice (4), and Fibra and Pine the
    // reverse. Where both exist, 5 comes before 4, and the extras of one title precede the next
    // detail.
    const Caso casos[] = {
        {"fibra_v4", ex_gera_remessa_cobranca_fibra_v4, "014149"},
        {"fibra_v5", ex_gera_remessa_cobranca_fibra_v5, "014149"},
        {"industrial_brasil", ex_gera_remessa_cobranca_industrial_brasil, "015159"},
        {"industrial_brasilv2", ex_gera_remessa_cobranca_industrial_brasilv2, "01541549"},
        {"industrial_brasilv3", ex_gera_remessa_cobranca_industrial_brasilv3, "01541549"},
        {"pine", ex_gera_remessa_cobranca_pine, "014149"},
        {"abc_brasilv2", ex_gera_remessa_cobranca_abc_brasilv2, "01541549"},
        {"rendimento_v2", ex_gera_remessa_cobranca_rendimento_v2, "01541549"},
    };
    // Both rows carry the host's numbers of a file without extra records.
    const QVariantMap primeira = com(com(linhaBase(), kNota), kSacador);
    // These numbers would suit a file of header, two details and trailer. In "01541549" the second
    // detail is record 5 and the trailer record 8, so a generator that copied them from the row
    // would fail here.
    const QVariantMap segunda = com(primeira, {{"SEQUENCIAL_LINHA", "3"}, {"TOTAL_LINHAS", "4"}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = gera(c.exportacao, {primeira, segunda});
        QByteArray tipos;
        // The index starts at 0 and the record numbers at 1, hence seq(i + 1). The trailer goes
        // through the same check, and as the last record its number is the total.
        for (int i = 0; i < r.size(); ++i) {
            tipos += r[i].left(1);
            EXPECT_EQ(r[i].size(), 400) << i;
            EXPECT_EQ(trecho(r[i], 395, 400), seq(i + 1)) << i;
        }
        // Compared once the loop has gathered all the types, so a missing, extra or misplaced
        // record shows as a different string.
        EXPECT_EQ(tipos, c.tipos);
    }
}

TEST_F(Fibra, RegistroDaNotaFiscal) {
    const auto r = gera(ex_gera_remessa_cobranca_fibra_v4, kNota);
    // Four records: the invoice comes third and pushes the trailer to number 4.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[2], nota(3));
    EXPECT_EQ(r[3], "9" + rep(' ', 393) + "000004");
    // Without a note no invoice record is written.
    EXPECT_EQ(gera(ex_gera_remessa_cobranca_fibra_v5).size(), 3);
}

// Industrial do Brasil and Pine: their headers, their differences from Fibra's detail, and
// the guarantor and invoice records.
TEST_F(Fibra, IndustrialDoBrasilEPine) {
    struct Caso {
        const char* nome;
        Exportacao exportacao;
        QVariantMap mudancas;
        int registro;
        int de, ate;
        QByteArray esperado;
    };
    // Versions treat the same column differently. Title number 123 becomes "0000000123" in the
    // first version and "123" with blanks after it in v3, while v2 puts one zero before the nine
    // characters of nf1001-01 and keeps their case. For the sender, TIPO_CNPJ_REMESSA A makes v2
    // use the agency's registration; with E it turns type 02 into 04 and 01 into 03, where v3
    // leaves 02. Pine fills the bank's company code to 8 digits in the header but not in the
    // detail, and falls back on IDENTIFICACAO_EMPRESA_COBRANCA when it is empty.
    const Caso casos[] = {
        {"cabeçalho", ex_gera_remessa_cobranca_industrial_brasil, {}, 0, 27, 100,
         "00000004567890" + rep(' ', 6) + "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) + "604" +
             "BCO INDUSTRIAL " + "060625"},
        {"remetente e convênio", ex_gera_remessa_cobranca_industrial_brasil, {}, 1, 1, 37,
         "1" "01" "11222333000181" "00000004567890" + rep(' ', 6)},
        {"nosso número de 8", ex_gera_remessa_cobranca_industrial_brasil, {}, 1, 63, 108,
         "12345678" + rep(' ', 37) + "6"},
        {"número do título 123", ex_gera_remessa_cobranca_industrial_brasil,
         {{"NUMERO_TITULO", "123"}}, 1, 111, 120, "0000000123"},
        {"banco, espécie e aceite", ex_gera_remessa_cobranca_industrial_brasil,
         {{"ACEITE_COBRANCA", "sim"}}, 1, 140, 150, "604" "0000" "0" "01" "A"},
        {"v2 em nome da agência: cabeçalho", ex_gera_remessa_cobranca_industrial_brasilv2,
         {{"TIPO_CNPJ_REMESSA", "A"}}, 0, 47, 76, "BANCO BRADESCO S.A." + rep(' ', 11)},
        {"v2 em nome da agência: detalhe", ex_gera_remessa_cobranca_industrial_brasilv2,
         {{"TIPO_CNPJ_REMESSA", "A"}}, 1, 2, 17, "05" "99888777000166"},
        {"v2 em nome da empresa, CNPJ", ex_gera_remessa_cobranca_industrial_brasilv2, {}, 1, 2,
         17, "04" "11222333000181"},
        {"v2 em nome da empresa, CPF", ex_gera_remessa_cobranca_industrial_brasilv2,
         {{"TIPO_INSCRICAO_EMPRESA", "01"}}, 1, 2, 3, "03"},
        {"v3 em nome da empresa", ex_gera_remessa_cobranca_industrial_brasilv3, {}, 1, 2, 3,
         "02"},
        {"v2 correspondente, multa e carteira", ex_gera_remessa_cobranca_industrial_brasilv2, {},
         1, 63, 108, "12345678901" "1234567890123" "   " "2" "0000000000200" "01" "  " "6"},
        {"v2 título de outro banco", ex_gera_remessa_cobranca_industrial_brasilv2,
         {{"CODIGO_BANCO", "341"}, {"CARTEIRA_IMPRESSAO", "9"}}, 1, 63, 86,
         "00000000000" + rep(' ', 13)},
        {"v2 banco como veio", ex_gera_remessa_cobranca_industrial_brasilv2, {}, 1, 111, 142,
         QByteArray("0nf1001-01") + "020725" + "0000000125000" + "237"},
        {"v3 número do título", ex_gera_remessa_cobranca_industrial_brasilv3,
         {{"NUMERO_TITULO", "123"}}, 1, 111, 120, "123       "},
        {"pine cabeçalho", ex_gera_remessa_cobranca_pine, {}, 0, 27, 94,
         "04567890" + rep(' ', 12) + "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) + "643PINE S/A" +
             rep(' ', 7)},
        {"pine sem código do banco", ex_gera_remessa_cobranca_pine, {{"CODIGO_EMPRESA_BANCO", ""}},
         0, 27, 34, "12345678"},
        {"pine detalhe", ex_gera_remessa_cobranca_pine, {{"CARTEIRA_IMPRESSAO", "9"}}, 1, 1, 108,
         "1" "02" "11222333000181" "4567890" + rep(' ', 13) + "0000000400000000000003001" +
             "12345678901" + rep(' ', 13) + "   " "2" "0000000000200" "01" "  " "9"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = gera(c.exportacao, c.mudancas);
        ASSERT_GE(r.size(), 3);
        EXPECT_EQ(r[c.registro].size(), 400);
        EXPECT_EQ(trecho(r[c.registro], c.de, c.ate), c.esperado);
    }

    // The guarantor record, whole; wallet 4 takes none in the later versions; Pine never.
    auto r = gera(ex_gera_remessa_cobranca_industrial_brasil, kSacador);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[2], sacador(3));
    EXPECT_EQ(r[3], "9" + rep(' ', 393) + "000004");
    // The row asks for both extra records, as in the numbering test, where wallet 6 gave 5 and
    // then 4. Only the wallet differs, and with the guarantor left out the invoice takes number 3.
    const QVariantMap carteira4 = com(com(kSacador, kNota), {{"CARTEIRA_IMPRESSAO", "4"}});
    r = gera(ex_gera_remessa_cobranca_industrial_brasilv2, carteira4);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[2], nota(3));
    r = gera(ex_gera_remessa_cobranca_industrial_brasilv3, carteira4);
    ASSERT_EQ(r.size(), 4);
    // The second argument expects v3 to fill the dates and keys of the empty slots with zeros,
    // where v2 leaves blanks.
    EXPECT_EQ(r[2], nota(3, true));
    // Wallet 6 this time, so it is not the wallet that keeps Pine from writing the guarantor
    // record.
    r = gera(ex_gera_remessa_cobranca_pine, com(kSacador, kNota));
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[2], nota(3));
}

TEST_F(Fibra, Voiter) {
    // Each change sets off one conversion: 42,6 is rounded to 43 and filled to 13 digits, the 12
    // characters of the title number keep their last ten, CDEFGHIJKL, and the species 1, the 5
    // days and the rebate 150 are filled with zeros on the left. Wallet 109 goes to 84-86, with
    // TIPO_CARTEIRA's D at 108.
    const auto r = gera(ex_gera_remessa_cobranca_voiter,
                        QVariantMap{{"DIAS_PROTESTO", "5"},
                         {"VALOR_MORA_DIARIA", "42,6"},
                         {"CARTEIRA_IMPRESSAO", "109"},
                         {"NUMERO_TITULO", "ABCDEFGHIJKL"},
                         {"ESPECIE_BOLETO", "1"},
                         {"VALOR_ABATIMENTO", "150"}});
    ASSERT_EQ(r.size(), 3);
    // The company's name keeps its case and accents.
    const QByteArray cabecalho = QByteArray() + "0" + "1" + "REMESSA" + "01" + "COBRANCA" +
                                 rep(' ', 7) + "000000000012345678" + "  " +
                                 paraCp1252(QString("Distribuidora Ação Ltda")) + rep(' ', 7) +
                                 "653" + "VOITER" + rep(' ', 9) + "060625" + rep(' ', 294) +
                                 "000001";
    // The name is compared in CP1252, one byte for each letter, so its 23 letters and 7 blanks
    // fill 30 positions. In UTF-8 the ç and the ã would take two bytes each and push the rest of
    // the header two positions to the right.
    EXPECT_EQ(r[0], cabecalho);
    // clang-format off
    const QByteArray detalhe = em({
        {1, "1"}, {2, "02"}, {4, "11222333000181"}, {18, "000000000012345678"},
        {38, "0000000400000000000003001"}, {63, "12345678"}, {84, "109"}, {108, "D"},
        {109, "01"}, {111, "CDEFGHIJKL"}, {121, "020725"}, {127, "0000000125000"},
        {148, "01"}, {150, "A"}, {151, "020625"}, {157, "06"}, {159, "00"},
        {161, "0000000000043"}, {174, "000000"}, {180, "0000000000000"},
        {206, "0000000000150"}, {219, "02"}, {221, "12345678000195"},
        {235, "COMERCIO DE PECAS SAO JOAO LTDA"}, {275, "RUA TIRADENTES, 1500"},
        {327, "01310100"}, {335, "SAO PAULO"}, {350, "SP"}, {392, "05"}, {395, "000002"}});
    // clang-format on
    EXPECT_EQ(r[1], detalhe);
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
}

// ABC Brasil: the correspondent the titles query names (Itaú 341, or its own 246 with a
// Bradesco title) chooses the nosso número, the wallet, the bank and the currency.
TEST_F(Fibra, AbcBrasil) {
    // There is no record index here: the cases all look at the detail, and the header is checked
    // after the loop.
    struct Caso {
        const char* nome;
        Exportacao exportacao;
        QVariantMap mudancas;
        int de, ate;
        QByteArray esperado;
    };
    // Both columns change because linhaBase stands for the other correspondent, parameter 246 with
    // a title of bank 237.
    const QVariantMap itau{{"PARAMETRO_CODIGO_BANCO", "341"}, {"CODIGO_BANCO", "341"}};
    // The two versions place the correspondent's number differently: 77 fills the 11 digits at
    // 63-73 in the first and the 13 at 74-86 in v2. For a title of bank 1 the first version writes
    // its own code, 246, and v2 the title's, as 001. With no penalty the first leaves 87-107
    // blank, where v2 writes sixteen zeros between its blanks. The first also puts zeros over the
    // row's instruction 06, which v2 keeps.
    const Caso casos[] = {
        {"pelo Itaú: nosso número", ex_gera_remessa_cobranca_abc_brasil, itau, 63, 86,
         "00000000000" "0000012345678"},
        {"pelo Itaú: carteira", ex_gera_remessa_cobranca_abc_brasil, itau, 108, 108, "A"},
        {"pelo Itaú: banco", ex_gera_remessa_cobranca_abc_brasil, itau, 140, 142, "341"},
        {"pelo Itaú: moeda", ex_gera_remessa_cobranca_abc_brasil, itau, 394, 394, "1"},
        {"Bradesco: nosso número e banco", ex_gera_remessa_cobranca_abc_brasil,
         {{"CARTEIRA_IMPRESSAO", "9"}, {"NOSSO_NUMERO_BCOCORRESPONDENTE", "77"}}, 63, 86,
         "00000000077" "1234567890123"},
        {"Bradesco: banco", ex_gera_remessa_cobranca_abc_brasil, {}, 140, 142, "237"},
        {"outro banco", ex_gera_remessa_cobranca_abc_brasil,
         {{"CODIGO_BANCO", "1"}, {"CARTEIRA_IMPRESSAO", "9"}}, 63, 86,
         "00000000000" "0000000000000"},
        {"outro banco: código próprio", ex_gera_remessa_cobranca_abc_brasil,
         {{"CODIGO_BANCO", "1"}}, 140, 142, "246"},
        {"multa", ex_gera_remessa_cobranca_abc_brasil, {}, 87, 108,
         "   " "2" "0000000000200" "01" "  " "6"},
        {"sem multa", ex_gera_remessa_cobranca_abc_brasil, {{"PORCENTAGEM_MULTA", "0"}}, 87, 107,
         rep(' ', 21)},
        {"instruções zeradas, moeda", ex_gera_remessa_cobranca_abc_brasil, {}, 148, 160,
         "01" "A" "020625" "0000"},
        {"moeda", ex_gera_remessa_cobranca_abc_brasil, {}, 394, 400, "9" "000002"},
        {"identificação", ex_gera_remessa_cobranca_abc_brasil, {}, 1, 37,
         "1" "02" "11222333000181" "00000000000012345678"},
        {"v2 sem correspondente", ex_gera_remessa_cobranca_abc_brasilv2,
         {{"CODIGO_BANCO", "1"}, {"CARTEIRA_IMPRESSAO", "9"}}, 63, 86,
         "00000000000" + rep(' ', 13)},
        {"v2 com correspondente", ex_gera_remessa_cobranca_abc_brasilv2,
         {{"CODIGO_BANCO", "1"}, {"NOSSO_NUMERO_BCOCORRESPONDENTE", "77"}}, 63, 86,
         "12345678901" "0000000000077"},
        {"v2 sem multa", ex_gera_remessa_cobranca_abc_brasilv2, {{"PORCENTAGEM_MULTA", "0"}}, 87,
         107, "   " + rep('0', 16) + "  "},
        {"v2 banco e instruções", ex_gera_remessa_cobranca_abc_brasilv2, {{"CODIGO_BANCO", "1"}},
         140, 160, "001" "00000" "01" "A" "020625" "06" "00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = gera(c.exportacao, c.mudancas);
        ASSERT_GE(r.size(), 3);
        EXPECT_EQ(r[1].size(), 400);
        EXPECT_EQ(trecho(r[1], c.de, c.ate), c.esperado);
    }
    // The base row again, for the first hundred positions of the header. The company's code fills
    // its 20 positions with zeros on the left, as it does in the detail.
    const auto r = gera(ex_gera_remessa_cobranca_abc_brasil);
    EXPECT_EQ(trecho(r[0], 1, 100), "01REMESSA01COBRANCA" + rep(' ', 7) + "00000000000012345678" +
                                         "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) +
                                         "246BANCO ABCBRASIL" + "060625");
    // v2: detail, guarantor and invoice (slots in zeros), numbered one after the other.
    const auto v2 = gera(ex_gera_remessa_cobranca_abc_brasilv2, com(kSacador, kNota));
    // Header, detail, guarantor, invoice and trailer. The guarantor takes number 3, so the invoice
    // is expected with 4.
    ASSERT_EQ(v2.size(), 5);
    EXPECT_EQ(v2[2], sacador(3));
    EXPECT_EQ(v2[3], nota(4, true));
}

// Votorantim, Banco do Nordeste and Rendimento: their own records, checked where their rules
// choose.
TEST_F(Fibra, VotorantimNordesteERendimento) {
    struct Caso {
        const char* nome;
        Exportacao exportacao;
        QVariantMap mudancas;
        int registro;
        int de, ate;
        QByteArray esperado;
    };
    // Votorantim's detail has its own positions: the due date starts at 88, not 121. Nordeste
    // writes only the whole part of the penalty, 2,75 giving "02" at 32-33, takes its wallet 4
    // from CARTEIRA_REMESSA, and puts the guarantor's name inside the detail at 352-391.
    // Rendimento turns the species DM into 01, NP into 02 and DS into 99, writes currency 09 as 1,
    // and keeps the first ten characters of a long title number. Its v2 takes
    // NOSSO_NUMERO_BRADESCO for a title of bank 237 and NOSSO_NUMERO for one of bank 633.
    const Caso casos[] = {
        {"votorantim cabeçalho", ex_gera_remessa_cobranca_votorantim, {}, 0, 27, 105,
         rep(' ', 20) + "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) + "655BANCO VOTORANTIM S/A" +
             "060625"},
        {"votorantim cabeçalho fim", ex_gera_remessa_cobranca_votorantim, {}, 0, 106, 400,
         rep(' ', 284) + "CL001" + "000001"},
        {"votorantim início", ex_gera_remessa_cobranca_votorantim, {}, 1, 1, 127,
         "1" "02" "11222333000181" + rep(' ', 12) + "04567890" + "0000000400000000000003001" +
             "1234567890" "006" "01" "nf1001-01 " "020725" "0000000125000" "655" "00001" "01" "S"
             "020625" "05" "81"},
        {"votorantim sem protesto", ex_gera_remessa_cobranca_votorantim, {{"DIAS_PROTESTO", "0"}},
         1, 124, 127, "0505"},
        {"votorantim sacado", ex_gera_remessa_cobranca_votorantim, {}, 1, 196, 400,
         "02" "12345678000195" "COMERCIO DE PECAS SAO JOAO LTDA" + rep(' ', 9) +
             "RUA TIRADENTES, 1500" + rep(' ', 20) + "CENTRO HISTO" + "01310100" + "SAO PAULO" +
             rep(' ', 6) + "SP" + rep(' ', 40) + "020725" + "05" + "9" + rep(' ', 17) + "000002"},
        {"nordeste cabeçalho", ex_gera_remessa_cobranca_banconordeste, {}, 0, 27, 100,
         "12345678" + rep(' ', 12) + "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) +
             "004B.DO NORDESTE  " + "060625"},
        {"nordeste multa 2,75", ex_gera_remessa_cobranca_banconordeste,
         {{"PORCENTAGEM_MULTA", "2,75"}}, 1, 1, 160,
         "1" + rep(' ', 16) + "12345678      " + "02" + "    " + "0000000400000000000003001" +
             "12345678" + rep('0', 29) + rep(' ', 8) + "4" + "01" + "nf1001-01 " + "020725" +
             "0000000125000" + "0000000" + " " + "DM" + "A" + "020625" + "06" + "00"},
        {"nordeste não aceite", ex_gera_remessa_cobranca_banconordeste,
         {{"ACEITE_COBRANCA", "N"}}, 1, 150, 150, "B"},
        {"nordeste sacador e moeda", ex_gera_remessa_cobranca_banconordeste, kSacador, 1, 235, 400,
         "COMERCIO DE PECAS SAO JOAO LTDA" + rep(' ', 9) + "RUA TIRADENTES, 1500" +
             rep(' ', 20) + "CENTRO HISTO" + "01310100" + "SAO PAULO" + rep(' ', 6) + "SP" +
             "AVALISTA LTDA" + rep(' ', 27) + "05" + "9" + "000002"},
        {"rendimento cabeçalho", ex_gera_remessa_cobranca_rendimento, {}, 0, 1, 100,
         "01REMESSA01COBRANCA" + rep(' ', 7) + "12345678" + rep(' ', 12) +
             "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) + "633BCO RENDIMENTO " + "060625"},
        {"rendimento início", ex_gera_remessa_cobranca_rendimento,
         {{"SEU_NUMERO", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}, {"NUMERO_TITULO", "nf1001-01-99"}}, 1,
         1, 160,
         "1" "02" "11222333000181" "12345678" + rep(' ', 12) + "ABCDEFGHIJKLMNOPQRSTUVWXY" +
             rep(' ', 8) + "1234567890123" + rep(' ', 24) + "4" + "01" + "NF1001-01-" +
             "020725" + "0000000125000" + "237" + "00000" + "01" + "A" + "020625" + "06" + "00"},
        {"rendimento NP", ex_gera_remessa_cobranca_rendimento, {{"ESPECIE_BOLETO", "NP"}}, 1, 148,
         149, "02"},
        {"rendimento outra espécie", ex_gera_remessa_cobranca_rendimento,
         {{"ESPECIE_BOLETO", "DS"}}, 1, 148, 149, "99"},
        {"rendimento fim", ex_gera_remessa_cobranca_rendimento, {}, 1, 327, 400,
         QByteArray("01310100") + paraCp1252(QString("São Paulo")) + rep(' ', 6) + "sp" +
             rep(' ', 40) + "05" + "1" + "000002"},
        {"rendimento outra moeda", ex_gera_remessa_cobranca_rendimento, {{"MOEDA", "2"}}, 1, 394,
         394, "2"},
        {"rendimento v2", ex_gera_remessa_cobranca_rendimento_v2, {}, 1, 1, 142,
         "1" "01" "61234567000117" "12345678" + rep(' ', 12) + "0000000400000000000003001" +
             "00000000000" "0099988877766" "   " "2" "0000000020000" "01" "  " "6" "01" +
             "NF1001-01 " + "020725" + "0000000125000" + "237"},
        {"rendimento v2 outro banco", ex_gera_remessa_cobranca_rendimento_v2,
         {{"CODIGO_BANCO", "633"}, {"PORCENTAGEM_MULTA", "0"}}, 1, 74, 142,
         "1234567890123" "   " "0" "0000000020000" "00" "  " "6" "01" "NF1001-01 " "020725"
         "0000000125000" "633"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = gera(c.exportacao, c.mudancas);
        ASSERT_GE(r.size(), 3);
        EXPECT_EQ(r[c.registro].size(), 400);
        EXPECT_EQ(trecho(r[c.registro], c.de, c.ate), c.esperado);
    }
    // The loop checks only headers and details, so Rendimento's trailer is compared here, whole,
    // for a file of three records.
    EXPECT_EQ(gera(ex_gera_remessa_cobranca_rendimento).last(), "9" + rep(' ', 393) + "000003");
}
