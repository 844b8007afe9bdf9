// Itaú CNAB 400 and its 444 tail, the pledge-portfolio variant and the legacy layout over its
// own dataset. Expected records are put together from the layout's table, field by field.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "frame/mensagem.h"
#include "remessa/remessa_itau.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

namespace {

// Runs the Itaú exporters on rows built in memory and compares the records they write with ones
// put together by hand. linhaBase gives one complete title and com lays a test's changes over a
// copy; gera turns the rows into a request, exports to a temporary folder and reads the records
// back. The expected header and detail are shared constants, so the 444 and pledge tests state
// only where they differ from them. Positions count from 1, QByteArray offsets from 0. The legacy
// test skips gera and fills Q_ArquivoItau itself.
QVariantMap linhaBase() {
    return {
        {"NOME_EMPRESA", "Distribuidora Exemplo Ltda"},
        {"NOME_EMPRESA_MAE", ""},
        {"DATA_REMESSA", "060625"},
        {"NUMERO_REMESSA", "128"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "005700234569"},
        {"INSCRICAO_EMPRESA", "61234567000117"},
        {"SEU_NUMERO", "0000000001000000000001001"},
        {"NOSSO_NUMERO", "10012345"},
        {"CARTEIRA_IMPRESSAO", "109"},
        {"TIPO_CARTEIRA", "I"},
        {"CODIGO_INSTRUCAO_COBRANCA", "1"},
        {"NUMERO_TITULO", "NF1001-01"},
        {"DATA_VENCIMENTO", "070725"},
        {"VALOR", "0000000125000"},
        {"ESPECIE_BOLETO", "01"},
        {"ACEITE_COBRANCA", "S"},
        {"DATA_EMISSAO", "060625"},
        {"INSTRUCAO_1", "09"},
        {"INSTRUCAO_2", "0"},
        {"VALOR_MORA_DIARIA", "41,6"},
        {"DATA_DESCONTO", "000000"},
        {"VALOR_DESCONTO", "0000000000000"},
        {"VALOR_ABATIMENTO", "1500"},
        {"TIPO_INSCRICAO_CLIENTE", "2"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio São João de Peças Ltda ME"},
        {"ENDERECO_CLIENTE", "Rua Tiradentes, 1500"},
        {"BAIRRO_CLIENTE", "Centro Histórico"},
        {"CEP_CLIENTE", "01310100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "sp"},
        {"IMPRIME_SACADOR_AVALISTA", "1"},
        {"SACADOR_AVALISTA", "Fundo Ação Recebíveis Multissetorial"},
        {"DIAS_PROTESTO", "5"},
        {"CHAVE_ACESSO_NFE", "35250611222333000181550010000012341000012345"},
        {"SEQUENCIAL_LINHA", "2"},
        {"TOTAL_LINHAS", "3"},
    };
}

// The row is taken by value, so the caller's map is untouched. A key already there is overwritten
// and a new one added; a null QVariant leaves the column present without a value.
QVariantMap com(QVariantMap l, const QVariantMap& mudancas) {
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it) l[it.key()] = it.value();
    return l;
}

// clang-format off
const QByteArray kCabecalho = QByteArray() + "0" + "1" + "REMESSA" + "01" + "COBRANCA" +
    rep(' ', 7) + "005700234569" + rep(' ', 8) +                                      // 12-46
    "Distribuidora Exemplo Ltda" + rep(' ', 4) + "341" + "BANCO ITAU SA  " +          // 47-94
    "060625" + rep(' ', 294) + "000001";

// Positions 1-394 of the detail.
const QByteArray kDetalhe394 = QByteArray() + "1" + "04" + "61234567000117" +
    "005700234569" + rep(' ', 8) + "0000000001000000000001001" + "10012345" +          // 18-70
    rep('0', 13) + "109" + rep(' ', 21) + "I" + "01" + "NF1001-01 " + "070725" +         // 71-126
    "0000000125000" + "341" + "00000" + "01" + "A" + "060625" + "09" + "00" +            // 127-160
    "0000000000042" + "000000" + "0000000000000" + rep('0', 13) + "0000000001500" +    // 161-218
    "02" + "12345678000195" + "COMERCIO SAO JOAO DE PECAS LTD" + rep(' ', 10) +         // 219-274
    "RUA TIRADENTES, 1500" + rep(' ', 20) + "CENTRO HISTO" + "01310100" +               // 275-334
    "SAO PAULO" + rep(' ', 6) + "SP" + " " + "FUNDO ACAO RECEBIVEIS MULTISS" +          // 335-381
    rep(' ', 4) + "070725" + "05" + " ";                                                 // 382-394

const QByteArray kChave = "35250611222333000181550010000012341000012345";
// clang-format on

using Exportacao = void (*)(TF_ArquivoRemessaDetalhe&);

// gtest builds a new fixture for each test, so tests do not share a folder. Calls to gera within
// one test do share the path.
class Itau : public ::testing::Test {
  protected:
    QString arquivo() const { return pasta.filePath("CN060601.REM"); }
    // The selector picks the layout of the jan00 exporter: 1 gives records of 400 positions, 2
    // records of 444.
    QList<QByteArray> gera(const QList<QVariantMap>& linhas, int seletor = 1,
                           Exportacao exportacao = ex_gera_remessa_cobranca_itau_jan00) {
        auto p = teste::pedido(linhas, arquivo(), seletor);
        exportacao(p);
        return teste::registros(arquivo());
    }
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
};

}  // namespace

TEST_F(Itau, Cnab400CabecalhoDetalheTrailer) {
    // Checks the hand-built records first, since a miscounted blank in them would otherwise look
    // like an exporter error. The detail stops at 394 because what follows depends on the layout:
    // the line number, or the access key and then the line number.
    ASSERT_EQ(kCabecalho.size(), 400);
    ASSERT_EQ(kDetalhe394.size(), 394);
    const auto r = gera({linhaBase()});
    // ASSERT ends the test here, before r[0] to r[2] are read from a list that may be shorter.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], kCabecalho);
    EXPECT_EQ(r[1], kDetalhe394 + "000002");
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
}

// One row per rule the detail treats differently; every record stays 400 positions.
TEST_F(Itau, RegrasDoDetalhe) {
    struct Caso {
        const char* descricao;
        QVariantMap mudancas;
        // First and last position, both included: 111 to 120 is a slice of 10 bytes.
        int de, ate;
        QByteArray esperado;
    };
    // Each case changes one column of linhaBase. The daily interest has a decimal comma and goes
    // out in whole units: 41,4 becomes 41, where the base row's 41,6 becomes 42. A title number of
    // 12 characters loses its first two, a nosso número of 12 digits its last four.
    const Caso casos[] = {
        {"aceite só com S maiúsculo", {{"ACEITE_COBRANCA", "s"}}, 150, 150, "N"},
        {"sem sacador avalista", {{"IMPRIME_SACADOR_AVALISTA", "0"}}, 353, 381, rep(' ', 29)},
        {"número do título: os últimos 10", {{"NUMERO_TITULO", "ABCDEFGHIJKL"}}, 111, 120,
         "CDEFGHIJKL"},
        {"mora arredondada", {{"VALOR_MORA_DIARIA", "41,4"}}, 161, 173, "0000000000041"},
        {"nosso número: os 8 primeiros", {{"NOSSO_NUMERO", "123456789012"}}, 63, 70, "12345678"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        const auto r = gera({com(linhaBase(), c.mudancas)});
        ASSERT_EQ(r.size(), 3);
        // The length is checked apart from the slice, because a field of the wrong width further
        // on would leave the slice intact.
        EXPECT_EQ(r[1].size(), 400);
        EXPECT_EQ(trecho(r[1], c.de, c.ate), c.esperado);
    }
}

TEST_F(Itau, Cnab444LevaAChaveDeAcessoEONomeDaEmpresaMae) {
    // Null takes the company's name; a blank name stored on the account stays blank.
    struct Caso {
        QVariant mae;
        QByteArray nome;
    } casos[] = {{"Exemplo Participacoes SA", "Exemplo Participacoes SA      "},
                 {QVariant(), "Distribuidora Exemplo Ltda    "},
                 {QString("   "), QByteArray(30, ' ')},
                 {QString(""), QByteArray(30, ' ')}};
    for (const Caso& c : casos) {
        // A null QVariant converts to the same empty text as a stored empty string, so null gets
        // its own label in the trace.
        SCOPED_TRACE(c.mae.isNull() ? std::string("nulo") : c.mae.toString().toStdString());
        QVariantMap l = com(linhaBase(), {{"NOME_EMPRESA_MAE", c.mae}});
        const auto r = gera({l}, 2);
        ASSERT_EQ(r.size(), 3);
        // left(46) keeps positions 1-46, the name fills 47-76 and mid(76, 24) resumes at position
        // 77 with the bank and the date. NUMERO_REMESSA 128 is filled to seven digits. The sum is
        // 46 + 30 + 24 + 8 + 2 + 7 + 321 + 6 = 444.
        const QByteArray cabecalho = kCabecalho.left(46) + c.nome + kCabecalho.mid(76, 24) +
                                     rep(' ', 8) + "MX" + "0000128" + rep(' ', 321) + "000001";
        EXPECT_EQ(r[0], cabecalho);
        // The first 394 positions equal those of the 400 layout; the 44-digit key takes 395-438
        // and the line number moves to 439-444.
        EXPECT_EQ(r[1], kDetalhe394 + kChave + "000002");
        EXPECT_EQ(r[2], "9" + rep(' ', 437) + "000003");
    }
}

TEST_F(Itau, ConjuntoVazioSoCabecalhoETrailer) {
    TF_ArquivoRemessaDetalhe p = teste::pedido({}, arquivo());
    // Gives the dataset its column names while it still has no row.
    p.qryRemessaCNAB400.colunas = linhaBase().keys();
    ex_gera_remessa_cobranca_itau_jan00(p);
    const auto r = teste::registros(arquivo());
    ASSERT_EQ(r.size(), 2);
    // With no row there is no TOTAL_LINHAS to read, so the total is six zeros, not the two records
    // in the file.
    EXPECT_EQ(r[1], "9" + rep(' ', 393) + "000000");
}

// The pledge portfolio: service 18, no nosso número, no rebate, and a title number of 12
// keeps its first 10 so that the record stays 400 positions.
TEST_F(Itau, UbsPactualComNumeroDoTituloDe12) {
    // The jan00 exporter keeps the last 10 of these same characters, CDEFGHIJKL; this one keeps
    // the first 10.
    const auto r = gera({com(linhaBase(), {{"NUMERO_TITULO", "ABCDEFGHIJKL"}})}, 1,
                        ex_gera_remessa_cobranca_ubspactual);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], kCabecalho.left(9) + "18" + "CAUCAO RECEBIV " + kCabecalho.mid(26));
    QByteArray detalhe = kDetalhe394 + "000002";
    // Each replacement is as long as what it replaces, so the later offsets still hold. Offset 62
    // is position 63, the nosso número; 110 is position 111, the title number; 205 is position
    // 206, where the base row's rebate of 1500 gives way to zeros.
    detalhe.replace(62, 8, "00000000");
    detalhe.replace(110, 10, "ABCDEFGHIJ");
    detalhe.replace(205, 13, rep('0', 13));
    EXPECT_EQ(r[1].size(), 400);
    EXPECT_EQ(r[1], detalhe);
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
}

// The legacy layout reads Q_ArquivoItau and no selector: a value that would be refused by the
// current layout's selectors still writes the file.
TEST_F(Itau, LegadoPeloSeuProprioConjunto) {
    TF_ArquivoRemessaDetalhe p;
    p.NomeArquivo = arquivo();
    p.rgLayout.ItemIndex = 0;
    p.Q_ArquivoItau.acrescenta({
        {"NOME_EMPRESA", "DISTRIBUIDORA EXEMPLO LTDA"},
        {"DATA_REMESSA", "060625"},
        {"INSCRICAO", "61234567000117"},
        {"PREFIXO_AGENCIA", "0057"},
        {"CONTA", "23456"},
        {"DIGITO_CONTA_CORRENTE", "9"},
        {"SEQUENCIAL_TITULO_RECEBER", "1001"},
        {"NUMERO_TITULO_BANCO", "10012345"},
        {"CARTEIRA", "109"},
        {"TIPO_CARTEIRA", "I"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "1001-01"},
        {"DATA_VENCIMENTO", "070725"},
        {"VALOR", "0000000125000"},
        {"DATA_EMISSAO", "060625"},
        {"DATA_DESCONTO", "050725"},
        {"DESCONTO", "0000000000500"},
        {"TIPO_INSCRICAO", "02"},
        {"CNPJ", "12345678000195"},
        {"RAZAO_SOCIAL", "COMERCIAL ALVORADA LTDA"},
        {"ENDERECO", "RUA DAS FLORES, 120"},
        {"BAIRRO", "CENTRO"},
        {"CEP", "01310100"},
        {"CIDADE", "SAO PAULO"},
        {"UF", "SP"},
        {"SEQUENCIAL_LINHA", "000002"},
        {"TOTAL_LINHAS", "000003"},
    });
    ex_gera_remessa_cobranca_itau(p);
    EXPECT_TRUE(roteiro.caixas().isEmpty());
    const auto r = teste::registros(arquivo());
    ASSERT_EQ(r.size(), 3);
    // clang-format off
    EXPECT_EQ(r[0], QByteArray() + "0" + "1" + "REMESSA" + "01" + "COBRANCA" + rep(' ', 7) +
                        "0057" + "00" + "23456" + "9" + rep(' ', 8) +
                        "DISTRIBUIDORA EXEMPLO LTDA    " + "341" + "BANCO ITAU SA  " + "060625" +
                        rep(' ', 294) + "000001");
    // Branch 0057, a fixed 00, account 23456 and digit 9 form the same 12 characters that the
    // current layout takes ready-made from one column. The row has no acceptance, instruction or
    // protest column, so N, 81, 05 and the 05 at 392-393 come from the layout. Positions 386-391,
    // which repeat the due date in the current layout, stay blank.
    EXPECT_EQ(r[1], QByteArray() + "1" + "02" + "61234567000117" + "0057" + "00" + "23456" +
                        "9" + rep(' ', 4) + "0000" + "1001" + rep(' ', 21) + "10012345" +   // 1-70
                        rep('0', 13) + "109" + rep(' ', 21) + "I" + "01" + "1001-01   " +     // 71-120
                        "070725" + "0000000125000" + "341" + "00000" + "01" + "N" +          // 121-150
                        "060625" + "81" + "05" + rep(' ', 13) + "050725" + "0000000000500" + // 151-192
                        rep('0', 13) + rep('0', 13) + "02" + "12345678000195" +              // 193-234
                        "COMERCIAL ALVORADA LTDA" + rep(' ', 17) +                           // 235-274
                        "RUA DAS FLORES, 120" + rep(' ', 21) + "CENTRO      " + "01310100" +   // 275-334
                        "SAO PAULO      " + "SP" + rep(' ', 34) + rep(' ', 6) + "05" + " " +  // 335-394
                        "000002");
    // clang-format on
    EXPECT_EQ(r[2], "9" + rep(' ', 393) + "000003");
}
