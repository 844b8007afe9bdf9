// Santander, Safra, Daycoval, Sofisa, Prosper and Cruzeiro do Sul: banks whose layouts come
// in versions. Expected bytes are taken from the bank's table, field by field, with the row's
// values formatted by hand; the cases walk the positions where the versions part ways.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "remessa/remessa_daycoval.h"
#include "remessa/remessa_prosper_cruzeiro.h"
#include "remessa/remessa_safra.h"
#include "remessa/remessa_santander.h"
#include "remessa/remessa_sofisa.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

namespace {

using Exportacao = void (*)(TF_ArquivoRemessaDetalhe&);

// Values are text, much of it already in file form: VALOR is 13 digits of cents and
// DATA_VENCIMENTO is ddmmyy, while VALOR_MORA_DIARIA_S_FORMATO is in reais with a decimal comma.
// Columns easily taken for one another hold different values, so a field read from the wrong one
// shows: NOSSO_NUMERO is 123, NUMERO_TITULO_BANCO 555, NOSSO_NUMERO_BRADESCO 9990001112223. A
// value changed here moves expectations across the tests; a case that needs another value passes
// it through com().
QVariantMap linhaBase() {
    return {
        {"SEQUENCIAL_LINHA", "2"},
        {"TOTAL_LINHAS", "3"},
        {"CODIGO_EMPRESA_BANCO", "4567890"},
        {"NOME_EMPRESA", "Distribuidora Ação Ltda"},
        {"DATA_REMESSA", "060625"},
        {"NUMERO_REMESSA", "128"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "43210001234567"},
        {"TIPO_INSCRICAO_EMPRESA", "02"},
        {"INSCRICAO_EMPRESA", "11222333000181"},
        {"PREFIXO_AGENCIA", "4321"},
        {"DIGITO_AGENCIA", "5"},
        {"CONTA_CORRENTE", "12345678"},
        {"DIGITO_CONTA_CORRENTE", "9"},
        {"SEU_NUMERO", "000000000300000000000410a"},
        {"NOSSO_NUMERO", "123"},
        {"VALOR_MULTA", "0"},
        {"PORCENTAGEM_MULTA", "0"},
        {"CARTEIRA_IMPRESSAO", "1"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "nf1001-01"},
        {"DATA_VENCIMENTO", "020725"},
        {"VALOR", "0000000125000"},
        {"IMPRIME_BOLETO", "1"},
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
        {"ENDERECO_CLIENTE", "Rua A, 10 - Apto 5"},
        {"BAIRRO_CLIENTE", "Centro"},
        {"CEP_CLIENTE", "01310100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "sp"},
        {"IMPRIME_SACADOR_AVALISTA", "0"},
        {"SACADOR_AVALISTA", "Avalista Ltda"},
        {"DIAS_PROTESTO", "05"},
        {"MOEDA", "9"},
        {"TIPO_COBRANCA", "0"},
        {"VALOR_TOTAL_TITULOS", "1234,5"},
        {"QTD_TITULOS", "1"},
        {"VALOR_MORA_DIARIA_S_FORMATO", "1,5"},
        {"VALOR_MULTA_DIARIA", "0,25"},
        {"DATA_MULTA", "150125"},
        {"CODIGO_BANCO", "707"},
        {"TIPO_INSCRICAO_SACADOR", "01"},
        {"CARTEIRA_REMESSA", "1"},
        {"NOSSO_NUMERO_BRADESCO", "9990001112223"},
        {"USO_BANCO_COBRANCA", "12"},
        {"NOSSO_NUMERO_BCOCORRESPONDENTE", ""},
        {"NOTA_SAIDA", ""},
        {"VALOR_TOTAL_NOTA_FORMATADO", "125000"},
        {"DATA_EMISSAO_NOTA", "02062025"},
        {"CHAVE_ACESSO_NFE", "35250612345678000195550010000010011000010010"},
        {"LAYOUT_REMESSA", "1"},
        {"TIPO_INSCRICAO_SACADOR2", "02"},
        {"INSCRICAO_EMPRESA_SACADOR", "99888777000166"},
        {"SACADOR_AVALISTA_PREENCHIDO", "Sacador Preenchido"},
        {"NUMERO_TITULO_BANCO", "555"},
        {"PORCENTAGEM_MULTA_4C", "200"},
        {"CPF_CNPJ_AVALISTA", "44555666000177"},
        {"TIPO_INSCRICAO_SAC_AVALISTA637", "02"},
        {"LOGRADOURO_SACADOR", "Av. Brasil, 50"},
        {"BAIRRO_SACADOR", "Jardins"},
        {"CEP_SACADOR", "01430000"},
        {"CIDADE_SACADOR", "Santos"},
        {"ESTADO_SACADOR", "sp"},
        {"DESC_BANCO_CORRESPONDENTE", ""},
        {"DESC_BANCO", ""},
        {"SEQUENCIAL_TITULO_RECEBER", "4100"},
    };
}

// Takes the row by value, so the caller's copy stays as it was. A key already present is
// overwritten and a new one is inserted; an empty set of changes gives the row back unchanged.
QVariantMap com(QVariantMap l, const QVariantMap& mudancas) {
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it) l[it.key()] = it.value();
    return l;
}

// Six digits padded on the left, the form of positions 395-400: seq(5) is 000005. rightJustified
// does not cut here, so a number above 999999 would come out longer.
QByteArray seq(int n) {
    return QByteArray::number(n).rightJustified(6, '0');
}

// GoogleTest builds a new fixture for each test, so tests do not share a folder. The cases looped
// over inside one test do share it, and write to the same file name one after another.
class Versoes : public ::testing::Test {
  protected:
    // Runs one generator from end to end: the rows become a request, the generator writes the
    // file, and the file is read back as records. The header is expected at index 0, the first
    // detail at index 1 and the trailer last.
    QList<QByteArray> gera(Exportacao exportacao, const QList<QVariantMap>& linhas,
                           int seletor = 1) {
        const QString arquivo = pasta.filePath("remessa.rem");
        // A named variable, because the generator takes the request by non-const reference and a
        // temporary would not bind to it.
        auto p = teste::pedido(linhas, arquivo, seletor);
        exportacao(p);
        return teste::registros(arquivo);
    }
    // Removed with its contents when the fixture is destroyed, by which time the records have been
    // read into memory.
    QTemporaryDir pasta;
};

// The Santander detail of the base row, from its table.
// clang-format off
const QByteArray kDetalheSantander = QByteArray() +
    "1" + "02" + "11222333000181" + "432100012345" + "01234567" +                       // 1-37
    "000000000300000000000410A" + "00000123" + "000000" + " " + "0" + "0000" + "00" +   // 38-84
    rep('0', 13) + rep(' ', 4) + rep('0', 6) + "1" + "01" + "nf1001-01 " +              // 85-120
    "020725" + "0000000125000" + "033" + "43215" + "DM" + "A" + "020625" + "06" + "00" +  // 121-160
    "0000000000042" + "000000" + rep('0', 13) + rep('0', 13) + rep('0', 13) +           // 161-218
    "02" + "12345678000195" + "COMERCIO DE PECAS SAO JOAO LTDA" + rep(' ', 9) +         // 219-274
    "RUA A, 10 - APTO 5" + rep(' ', 22) + "CENTRO" + rep(' ', 6) + "01310100" +         // 275-334
    "SAO PAULO" + rep(' ', 6) + "SP" + rep(' ', 30) + " " + "I89" + rep(' ', 6) +       // 335-391
    "05" + " " + "000002";                                                              // 392-400
// clang-format on

}  // namespace

// Compares the whole detail, so a shifted field fails even at positions the table of cases below
// does not visit. Two parts of the expected text are easy to break: names and addresses lose their
// accents and turn to capitals, yet the title number keeps its lower case, nf1001-01; and I89 ends
// with the last digit of account 12345678 and its check digit 9.
TEST_F(Versoes, DetalheSantanderCampoACampo) {
    const auto r = gera(ex_gera_remessa_cobranca_santander, {linhaBase()});
    // Stops on a wrong count, since r[1] below needs the detail to exist.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1], kDetalheSantander);
}

// Each case: a generator, what the row changes, a record (0 the header, -1 the trailer) and
// what its positions must hold.
TEST_F(Versoes, PosicoesEmQueAsVersoesDiferem) {
    struct Caso {
        const char* nome;
        Exportacao exportacao;
        // Applied over linhaBase(), so a case names just the columns it depends on.
        QVariantMap mudancas;
        int registro;
        // Counted from 1 with both ends included: 78 to 82 is five bytes.
        int de, ate;
        // Has to be ate - de + 1 bytes long, padding included, because the comparison is byte for
        // byte.
        QByteArray esperado;
    };
    // The fine needs VALOR_MULTA as well as the rate: with 10 and 2% positions 78-82 hold 40200, a
    // 4 and then 0200, but with VALOR_MULTA at 0 they stay zeros. The trailer turns the total
    // 1234,5 into 0000000123450 at 8-20 and counts the file's three lines, not its one title.
    const Exportacao santander = ex_gera_remessa_cobranca_santander;
    // Positions 18-37 hold the 14 digits of IDENTIFICACAO_EMPRESA_COBRANCA padded with zeros to
    // 20, where the first Santander form splits them into 12 and 8.
    const Exportacao santanderV2 = ex_gera_remessa_cobranca_santanderV2_0;
    // Shares the 20-digit code with V2.0 but parts from Santander elsewhere: the agency at 143-147
    // is zeros even when the company prints the boleto, the complement has a small i, and the
    // trailer counts titles (000001) and is filled with blanks instead of zeros.
    const Exportacao banespa = ex_gera_remessa_cobranca_banespa;
    // Daily interest and daily fine are added: 1,5 plus 0,25 reais gives 175 cents at 161-173.
    // Remittance 1000 does not fit three digits and keeps the last three, 000, in header, detail
    // and trailer alike.
    const Exportacao safra = ex_gera_remessa_cobranca_safra;
    // Keeps the first three digits of remittance 1000, so 100. Discount and abatement go out as
    // one sum, 500 + 1000 = 1500 in the discount field with zeros after it; with DATA_DESCONTO at
    // 000000 the due date takes its place, while a real date such as 100625 is kept.
    const Exportacao safrav1 = ex_gera_remessa_cobranca_safrav1;
    // With instruction 01 an abatement leaves the detail and travels in a record 6 right after it,
    // its 1000 cents in positions 87-101. With instruction 02 it stays in the detail's own field
    // at 206-218, and the discount of 500 is not added to it.
    const Exportacao safrav2 = ex_gera_remessa_cobranca_safrav2;
    // The abatement field carries the fine instead: date 150125, rate 0200, then 000. Interest
    // leaves out the daily fine, so 150 rather than 175. The pair at 157-160 depends on what the
    // title has: interest, fine and protest give 1610, interest and fine without protest 0116,
    // interest alone 0100, fine and protest without interest 0810, and instruction 02 clears it to
    // 0000.
    const Exportacao safrav3 = ex_gera_remessa_cobranca_safrav3;
    // The Bradesco number at 71-83 needs both CARTEIRA_REMESSA 4 and bank 237. Carteira 4 with the
    // row's bank 707 gives the title's own number padded to 13, and bank 237 with carteira 1
    // leaves the field blank.
    const Exportacao daycoval = ex_gera_remessa_cobranca_daycoval;
    // Drops the interest that the base version keeps, and merges discount and abatement: 300 + 500
    // = 800 at 180-192, with zeros up to 218.
    const Exportacao daycovalv1 = ex_gera_remessa_cobranca_daycovalv1;
    // Instructions 04 and 4 have to act alike, as do 01 and 1, hence the paired cases. An
    // abatement of 500 appears under 04 but not under 01, and the correspondent's number appears
    // under 01 but not under 02. The beneficiary at 2-17 comes from the sacador columns, 02 and
    // 99888777000166, not from the company's own.
    const Exportacao daycoval102018 = ex_gera_remessa_cobranca_daycoval_102018;
    // An abatement of 500 on a title without discount goes out in the discount field, dated with
    // the due date 020725.
    const Exportacao daycovalv2 = ex_gera_remessa_cobranca_daycovalv2;
    // Bank 341 selects NUMERO_TITULO_BANCO, 555. The case for another bank sets NOSSO_NUMERO to
    // 341 on purpose, so that a test made on the wrong column would show. Punctuation becomes one
    // blank each, which keeps the later characters of the address in their columns.
    const Exportacao sofisa = ex_gera_remessa_cobranca_sofisa;
    // With the guarantor switch on, positions 4-17 hold CPF_CNPJ_AVALISTA and a record starting
    // with 5 follows the detail.
    const Exportacao sofisav2 = ex_gera_remessa_cobranca_sofisav2;
    // Keeps the company's inscription at 4-17 even with the guarantor switch on. The
    // correspondent's number is 11 wide here, abc becoming 00000000ABC, and a 2% fine fills 90-105
    // with 2, 0000000000200 and 01.
    const Exportacao sofisav2s = ex_gera_remessa_cobranca_sofisav2_sacador;
    // Three sources for the bank name in the header, in this order: DESC_BANCO_CORRESPONDENTE,
    // then DESC_BANCO, then the fixed 637BANCO SOFISA SA when both are empty, as in the base row.
    const Exportacao sofisav3s = ex_gera_remessa_cobranca_sofisav3_sacador;
    // The title number is put in capitals here, unlike Santander's, and positions 352-381 stay
    // blank even with the guarantor switch on.
    const Exportacao prosper = ex_gera_remessa_cobranca_prosper;
    // VALOR_MORA_DIARIA is read as reais, so 1,5 becomes 150 cents, while discount and abatement
    // are taken as cents already. The title field holds the key 4100 and not the title number, and
    // 83-85 hold 237 although the row's bank is 707.
    const Exportacao cruzeiro = ex_gera_remessa_cobranca_cruzeirodosul;
    // No change at all: the case reads the base row as it stands.
    const QVariantMap nada;
    // The base row has this switch at 0, so a case that checks the guarantor has to turn it on.
    const QVariantMap avalista{{"IMPRIME_SACADOR_AVALISTA", "1"}};
    // clang-format off
    const Caso casos[] = {
        // Santander: fine flag and rate, account complement, the three variants' own fields.
        {"multa 0", santander, {{"PORCENTAGEM_MULTA", "2"}}, 1, 78, 82, "00000"},
        {"multa 10 a 2%", santander, {{"VALOR_MULTA", "10"}, {"PORCENTAGEM_MULTA", "2"}}, 1, 78, 82, "40200"},
        {"conta de 7 dígitos", santander, {{"CONTA_CORRENTE", "1234567"}}, 1, 383, 385, "   "},
        {"complemento Banespa", banespa, nada, 1, 383, 385, "i89"},
        {"nosso número V2.0", santanderV2, nada, 1, 63, 70, "00000123"},
        {"nosso número Banespa", banespa, nada, 1, 63, 70, "00000123"},
        {"código de 20 V2.0", santanderV2, nada, 1, 18, 37, "00000043210001234567"},
        {"código de 20 Banespa", banespa, nada, 1, 18, 37, "00000043210001234567"},
        {"inscrição zerada", santander, {{"INSCRICAO_EMPRESA", "123"}}, 1, 4, 17, "00000000000123"},
        {"inscrição Banespa", banespa, {{"INSCRICAO_EMPRESA", "123"}}, 1, 4, 17, "00000000000123"},
        {"agência sem boleto", santander, {{"IMPRIME_BOLETO", "0"}}, 1, 143, 147, "00000"},
        {"agência Banespa", banespa, nada, 1, 143, 147, "00000"},
        {"cabeçalho Santander", santander, nada, 0, 101, 116, rep('0', 16)},
        {"cabeçalho Banespa", banespa, nada, 0, 101, 110, "01600BPI  "},
        {"cabeçalho Banespa final", banespa, nada, 0, 392, 400, "   000001"},
        {"total Santander", santander, nada, -1, 1, 22, "9000003000000012345000"},
        {"trailer Santander", santander, nada, -1, 21, 400, rep('0', 374) + "000003"},
        {"títulos Banespa", banespa, nada, -1, 1, 7, "9000001"},
        {"trailer Banespa", banespa, nada, -1, 21, 400, rep(' ', 374) + "000003"},
        // Safra: collection type, interest, remittance number and the versions' rules.
        {"tipo 0", safra, nada, 1, 108, 108, "1"},
        {"tipo 2", safra, {{"TIPO_COBRANCA", "2"}}, 1, 108, 108, "0"},
        {"tipo 4", safra, {{"TIPO_COBRANCA", "4"}}, 1, 108, 108, "2"},
        {"juros com multa diária", safra, nada, 1, 161, 173, "0000000000175"},
        {"protesto", safra, nada, 1, 106, 107, "05"},
        {"sem protesto", safra, {{"DIAS_PROTESTO", "0"}}, 1, 106, 107, "00"},
        {"instruções base", safra, nada, 1, 157, 160, "0110"},
        {"remessa 1000 cabeçalho", safra, {{"NUMERO_REMESSA", "1000"}}, 0, 392, 400, "000000001"},
        {"remessa 1000 detalhe", safra, {{"NUMERO_REMESSA", "1000"}}, 1, 392, 394, "000"},
        {"remessa 1000 trailer", safra, {{"NUMERO_REMESSA", "1000"}}, -1, 392, 394, "000"},
        {"remessa 1000 v3", safrav3, {{"NUMERO_REMESSA", "1000"}}, 0, 392, 394, "000"},
        {"remessa 1000 v1", safrav1, {{"NUMERO_REMESSA", "1000"}}, 0, 392, 394, "100"},
        {"trailer Safra", safra, nada, -1, 369, 400, "00000001" "000000000123450" "128" "000003"},
        {"v1 sem juros", safrav1, {{"VALOR_MORA_DIARIA_S_FORMATO", "0"}}, 1, 157, 158, "08"},
        {"v1 com juros", safrav1, nada, 1, 157, 158, "01"},
        {"v1 desconto e abatimento", safrav1, {{"VALOR_DESCONTO", "0000000000500"}, {"VALOR_ABATIMENTO", "0000000001000"}}, 1, 174, 218, "020725" "0000000001500" + rep('0', 26)},
        {"v1 data de desconto", safrav1, {{"DATA_DESCONTO", "100625"}, {"VALOR_DESCONTO", "0000000000500"}}, 1, 174, 179, "100625"},
        {"v1 banco", safrav1, nada, 1, 382, 394, rep(' ', 7) + "707128"},
        {"v2 abatimento no registro 6", safrav2, {{"VALOR_ABATIMENTO", "0000000001000"}}, 1, 206, 218, rep('0', 13)},
        {"v2 registro 6", safrav2, {{"VALOR_ABATIMENTO", "0000000001000"}}, 2, 1, 101, "60" + rep('0', 15) + rep('0', 8) + "0" + rep('0', 15) + rep('0', 8) + rep(' ', 37) + "000000000001000"},
        {"v2 baixa com abatimento", safrav2, {{"VALOR_ABATIMENTO", "0000000001000"}, {"CODIGO_INSTRUCAO_COBRANCA", "02"}}, 1, 206, 218, "0000000001000"},
        {"v2 desconto sem abatimento", safrav2, {{"VALOR_DESCONTO", "0000000000500"}, {"VALOR_ABATIMENTO", "0000000001000"}, {"CODIGO_INSTRUCAO_COBRANCA", "02"}}, 1, 174, 205, "020725" "0000000000500" + rep('0', 13)},
        {"v3 multa no campo do abatimento", safrav3, {{"PORCENTAGEM_MULTA", "2"}}, 1, 206, 218, "1501250200000"},
        {"v3 juros sem multa diária", safrav3, nada, 1, 161, 173, "0000000000150"},
        {"v3 tipo 0 sem juros", safrav3, {{"VALOR_MORA_DIARIA_S_FORMATO", "0"}, {"PORCENTAGEM_MULTA", "2"}}, 1, 157, 160, "0810"},
        {"v3 tipo 0 juros multa protesto", safrav3, {{"PORCENTAGEM_MULTA", "2"}}, 1, 157, 160, "1610"},
        {"v3 tipo 0 juros sem multa nem protesto", safrav3, {{"DIAS_PROTESTO", "0"}}, 1, 157, 160, "0100"},
        {"v3 tipo 0 juros e multa sem protesto", safrav3, {{"DIAS_PROTESTO", "0"}, {"PORCENTAGEM_MULTA", "2"}}, 1, 157, 160, "0116"},
        {"v3 tipo 1 juros e multa", safrav3, {{"TIPO_COBRANCA", "1"}, {"PORCENTAGEM_MULTA", "2"}}, 1, 157, 160, "0116"},
        {"v3 baixa", safrav3, {{"CODIGO_INSTRUCAO_COBRANCA", "02"}, {"PORCENTAGEM_MULTA", "2"}}, 1, 157, 160, "0000"},
        // Daycoval: the correspondent's nosso número, codes compared as numbers.
        {"carteira 4 Bradesco", daycoval, {{"CARTEIRA_REMESSA", "4"}, {"CODIGO_BANCO", "237"}}, 1, 63, 108, "00000000" "9990001112223" "12" + rep(' ', 22) + "4"},
        {"carteira 4 Daycoval", daycoval, {{"CARTEIRA_REMESSA", "4"}}, 1, 71, 83, "0000000000123"},
        {"outra carteira", daycoval, {{"CODIGO_BANCO", "237"}}, 1, 71, 107, rep(' ', 37)},
        {"base mantém juros", daycoval, nada, 1, 161, 173, "0000000000042"},
        {"v1 sem juros", daycovalv1, nada, 1, 161, 173, rep('0', 13)},
        {"v1 soma", daycovalv1, {{"VALOR_DESCONTO", "0000000000300"}, {"VALOR_ABATIMENTO", "0000000000500"}}, 1, 180, 218, "0000000000800" + rep('0', 26)},
        {"10/2018 abatimento 04", daycoval102018, {{"CODIGO_INSTRUCAO_COBRANCA", "04"}, {"VALOR_ABATIMENTO", "0000000000500"}}, 1, 206, 218, "0000000000500"},
        {"10/2018 abatimento 4", daycoval102018, {{"CODIGO_INSTRUCAO_COBRANCA", "4"}, {"VALOR_ABATIMENTO", "0000000000500"}}, 1, 206, 218, "0000000000500"},
        {"10/2018 registro sem abatimento", daycoval102018, {{"VALOR_ABATIMENTO", "0000000000500"}}, 1, 206, 218, rep('0', 13)},
        {"10/2018 registro 01 correspondente", daycoval102018, {{"CODIGO_BANCO", "237"}, {"NOSSO_NUMERO_BCOCORRESPONDENTE", "abc12"}}, 1, 63, 107, "000ABC12" "9990001112223" "12" + rep(' ', 22)},
        {"10/2018 registro 1 correspondente", daycoval102018, {{"CODIGO_BANCO", "237"}, {"CODIGO_INSTRUCAO_COBRANCA", "1"}}, 1, 71, 83, "9990001112223"},
        {"10/2018 baixa correspondente", daycoval102018, {{"CODIGO_BANCO", "237"}, {"CODIGO_INSTRUCAO_COBRANCA", "02"}}, 1, 71, 107, rep(' ', 37)},
        {"10/2018 Daycoval", daycoval102018, nada, 1, 63, 107, "00000123" + rep(' ', 37)},
        {"10/2018 beneficiário", daycoval102018, nada, 1, 2, 17, "0299888777000166"},
        {"10/2018 sacador preenchido", daycoval102018, nada, 1, 352, 381, "SACADOR PREENCHIDO" + rep(' ', 12)},
        {"v2 vencimento no desconto", daycovalv2, {{"VALOR_ABATIMENTO", "500"}}, 1, 174, 192, "020725" "0000000000500"},
        // Sofisa: bank 341 against another, names with letters and digits only, later versions.
        {"Itaú", sofisa, {{"CODIGO_BANCO", "341"}}, 1, 71, 83, "0000000000555"},
        {"outro banco", sofisa, {{"CODIGO_BANCO", "237"}, {"NOSSO_NUMERO", "341"}}, 1, 71, 83, "0000000000341"},
        {"banco na posição 140", sofisa, {{"CODIGO_BANCO", "237"}}, 1, 140, 142, "237"},
        {"endereço só com letras e dígitos", sofisa, nada, 1, 275, 314, "RUA A  10   APTO 5" + rep(' ', 22)},
        {"tipo de inscrição do sacador", sofisa, avalista, 1, 2, 3, "01"},
        {"tipo de inscrição da empresa", sofisa, nada, 1, 2, 3, "02"},
        {"nosso número correspondente vazio", sofisa, nada, 1, 63, 70, "00000000"},
        {"v2 correspondente de 11", sofisav2s, {{"NOSSO_NUMERO_BCOCORRESPONDENTE", "abc"}}, 1, 63, 89, "00000000ABC" "0000000000123" "   "},
        {"v2 sem multa", sofisav2s, nada, 1, 90, 107, rep('0', 16) + "  "},
        {"v2 com multa", sofisav2s, {{"PORCENTAGEM_MULTA", "2"}}, 1, 90, 107, "2" "0000000000200" "01" "  "},
        {"v2 inscrição do avalista", sofisav2, avalista, 1, 4, 17, "44555666000177"},
        {"v2 sacador sem inscrição do avalista", sofisav2s, avalista, 1, 4, 17, "11222333000181"},
        {"v2 registro do avalista", sofisav2, avalista, 2, 1, 3, "5  "},
        {"v3 nome do banco padrão", sofisav3s, nada, 0, 77, 94, "637BANCO SOFISA SA"},
        {"v3 nome do banco", sofisav3s, {{"DESC_BANCO", "Banco X"}}, 0, 77, 94, "Banco X" + rep(' ', 11)},
        {"v3 nome do correspondente", sofisav3s, {{"DESC_BANCO", "Banco X"}, {"DESC_BANCO_CORRESPONDENTE", "237BRADESCO"}}, 0, 77, 94, "237BRADESCO" + rep(' ', 7)},
        {"cabeçalho Sofisa", sofisa, nada, 0, 77, 94, "637SOFISA S/A" + rep(' ', 5)},
        // Prosper and Cruzeiro do Sul: cents as they come, the daily interest in reais.
        {"desconto Prosper", prosper, {{"VALOR_DESCONTO", "0000000001000"}}, 1, 180, 192, "0000000001000"},
        {"desconto Cruzeiro", cruzeiro, {{"VALOR_DESCONTO", "0000000001000"}}, 1, 180, 192, "0000000001000"},
        {"abatimento Cruzeiro", cruzeiro, {{"VALOR_ABATIMENTO", "500"}}, 1, 206, 218, "0000000000500"},
        {"juros Cruzeiro", cruzeiro, {{"VALOR_MORA_DIARIA", "1,5"}}, 1, 161, 173, "0000000000150"},
        {"título Prosper", prosper, nada, 1, 111, 120, "NF1001-01 "},
        {"chave do título Cruzeiro", cruzeiro, nada, 1, 111, 120, "4100      "},
        {"avalista Prosper", prosper, avalista, 1, 352, 381, rep(' ', 30)},
        {"avalista Cruzeiro", cruzeiro, avalista, 1, 352, 381, "AVALISTA LTDA" + rep(' ', 17)},
        {"banco cobrador Cruzeiro", cruzeiro, nada, 1, 83, 85, "237"},
        {"cabeçalho Prosper", prosper, nada, 0, 101, 122, rep(' ', 8) + "12" + rep('0', 12)},
        {"cabeçalho Cruzeiro", cruzeiro, nada, 0, 101, 122, rep(' ', 8) + "432100012345" + "  "},
    };
    // clang-format on
    for (const Caso& c : casos) {
        // Puts the case name in a failure message; the cases share the same checks, so a line
        // number alone would not tell them apart.
        SCOPED_TRACE(c.nome);
        const auto r = gera(c.exportacao, {com(linhaBase(), c.mudancas)});
        // At least three and not exactly three, because some cases add a record 5 or 6 after the
        // detail. A failure here ends the whole test, later cases included.
        ASSERT_GE(r.size(), 3);
        // Holds for the optional records too; no case in this table asks for the 444-byte layout.
        for (const QByteArray& registro : r) EXPECT_EQ(registro.size(), 400);
        // The trailer is taken from the end because an extra record moves its index: 2 in a plain
        // file, 3 with one record 6.
        const QByteArray& registro = c.registro < 0 ? r.last() : r[c.registro];
        EXPECT_EQ(trecho(registro, c.de, c.ate), c.esperado);
    }
}

// Generators that number their own records: 1..N without gaps, the trailer taking the next.
TEST_F(Versoes, NumeracaoPropriaSemLacunas) {
    // Each of these three changes makes the matching generator write one more record for the
    // title, which is where a gap or a repeated number could arise.
    const QVariantMap comNota{{"NOTA_SAIDA", "NF1001"}};
    const QVariantMap comAbatimento{{"VALOR_ABATIMENTO", "0000000001000"}};
    const QVariantMap comAvalista{{"IMPRIME_SACADOR_AVALISTA", "1"}};
    struct Caso {
        const char* nome;
        Exportacao exportacao;
        // One entry for each title, in file order; an empty entry is a plain base row.
        QList<QVariantMap> mudancas;
        int registros;  // header and trailer included
        int primeiro;   // number of the first detail
    };
    // Daycoval v2 shows the count: three details, two invoice records, header and trailer make 7.
    // Sofisa gives 4 for two titles because its first version adds no guarantor record. Safra v3
    // starts from the first row's SEQUENCIAL_LINHA, 5, so its records after the header are
    // numbered 5, 6, 7 and 8.
    const Caso casos[] = {
        {"Daycoval", ex_gera_remessa_cobranca_daycoval, {comNota, {}}, 5, 2},
        {"Daycoval v2", ex_gera_remessa_cobranca_daycovalv2, {{}, comNota, comNota}, 7, 2},
        {"Sofisa v2", ex_gera_remessa_cobranca_sofisav2, {comAvalista, {}, comAvalista}, 7, 2},
        {"Sofisa", ex_gera_remessa_cobranca_sofisa, {comAvalista, {}}, 4, 2},
        {"Safra v2", ex_gera_remessa_cobranca_safrav2, {comAbatimento, comAbatimento}, 6, 2},
        {"Safra v3 da linha 5",
         ex_gera_remessa_cobranca_safrav3,
         {com(comAbatimento, {{"SEQUENCIAL_LINHA", "5"}}), {}},
         5,
         5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QList<QVariantMap> linhas;
        // Apart from the Safra v3 case, the rows carry the base SEQUENCIAL_LINHA of 2, so a
        // generator that copied it into each detail would repeat the number and fail.
        for (const QVariantMap& m : c.mudancas) linhas << com(linhaBase(), m);
        const auto r = gera(c.exportacao, linhas);
        // Comes before the numbers are checked, so that a missing or surplus record is reported as
        // such.
        ASSERT_EQ(r.size(), c.registros);
        // The header is 1 even when the details start from 5.
        EXPECT_EQ(trecho(r[0], 395, 400), "000001");
        // Runs up to and including the trailer: in Daycoval's five records i reaches 4 and expects
        // 2 + 4 - 1 = 5.
        for (int i = 1; i < r.size(); ++i)
            EXPECT_EQ(trecho(r[i], 395, 400), seq(c.primeiro + i - 1));
    }
}

// Only the first of two titles has an invoice, so the record 4 must fall between the two details
// rather than after both, and the second title must get none.
TEST_F(Versoes, DaycovalNotaFiscalDepoisDoDetalhe) {
    const auto r = gera(ex_gera_remessa_cobranca_daycoval,
                        {com(linhaBase(), {{"NOTA_SAIDA", "NF1001"}}), linhaBase()});
    ASSERT_EQ(r.size(), 5);
    // The fields add up to 400: 1 + 15 + 13 + 8 + 44 + 313 + 6. The number 000003 follows that of
    // the detail it belongs to.
    EXPECT_EQ(r[2], QByteArray("4") + "NF1001" + rep(' ', 9) + "0000000125000" + "02062025" +
                        "35250612345678000195550010000010011000010010" + rep(' ', 313) + "000003");
    EXPECT_EQ(r[3].left(1), "1");
    // The second detail takes 4, which leaves 5 for the trailer.
    EXPECT_EQ(r[4], "9" + rep(' ', 393) + "000005");
}

// The 444 tail follows the row's own form, whatever selector (1 or 2) the user picked.
TEST_F(Versoes, Sofisa444PorLinha) {
    // The file mixes both forms, LAYOUT_REMESSA 2 and then 1, and has to come out the same under
    // either selector.
    for (int seletor : {1, 2}) {
        SCOPED_TRACE(seletor);
        const auto r = gera(
            ex_gera_remessa_cobranca_sofisa,
            {com(linhaBase(), {{"LAYOUT_REMESSA", "2"}, {"CHAVE_ACESSO_NFE", "123"}}), linhaBase()},
            seletor);
        ASSERT_EQ(r.size(), 4);
        EXPECT_EQ(r[1].size(), 444);
        // The invoice key fills the 44 extra bytes, padded on the left: 123 becomes 41 zeros and
        // 123.
        EXPECT_EQ(trecho(r[1], 401, 444), rep('0', 41) + "123");
        EXPECT_EQ(r[2].size(), 400);
    }
}

// With no title to report, a generator still has to write a file that opens and closes properly,
// without failing on the missing first row.
TEST_F(Versoes, ConjuntoVazioDaCabecalhoETrailer) {
    for (Exportacao e : {ex_gera_remessa_cobranca_santander, ex_gera_remessa_cobranca_safrav2,
                         ex_gera_remessa_cobranca_daycoval, ex_gera_remessa_cobranca_sofisav2,
                         ex_gera_remessa_cobranca_prosper}) {
        // The request is built from one row and emptied afterwards, so the generator meets an
        // otherwise ordinary request whose query has no rows.
        TF_ArquivoRemessaDetalhe p = teste::pedido({linhaBase()}, pasta.filePath("vazio.rem"));
        p.qryRemessaCNAB400.linhas.clear();
        e(p);
        const auto r = teste::registros(pasta.filePath("vazio.rem"));
        ASSERT_EQ(r.size(), 2);
        EXPECT_EQ(r[0].left(1), "0");
        EXPECT_EQ(r[1].left(1), "9");
    }
}
