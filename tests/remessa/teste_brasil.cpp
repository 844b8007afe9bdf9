// Banco do Brasil CBR641 and its two variants. Expected records are put together from the
// layout's table, field by field, with the row's values formatted by hand.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "frame/mensagem.h"
#include "remessa/remessa_brasil.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

namespace {

// A valid one-title row as the host supplies it: every value is text, mostly at its final width,
// with some left raw on purpose so that the generator's own formatting is tested. The account
// 45120 must come out as 00045120, the digit x as X, "Distribuidora Ação Ltda" in capitals without
// accents, and the acceptance "sim" as the single letter A. Changing a value here means changing
// the expected records below, which repeat these values by hand.
QVariantMap linhaBase() {
    return {
        {"TIPO_INSCRICAO_EMPRESA", "02"},
        {"INSCRICAO_EMPRESA", "11222333000181"},
        {"PREFIXO_AGENCIA", "3381"},
        {"DIGITO_AGENCIA", "x"},
        {"CONTA_CORRENTE", "45120"},
        {"DIGITO_CONTA_CORRENTE", "7"},
        {"CODIGO_EMPRESA_BANCO", "1234567"},
        {"NOME_EMPRESA", "Distribuidora Ação Ltda"},
        {"DATA_REMESSA", "060625"},
        {"NUMERO_REMESSA", "128"},
        {"SEU_NUMERO", "000000000300000000000410a"},
        {"NOSSO_NUMERO", "12345670000000001"},
        {"CARTEIRA_IMPRESSAO", "17"},
        {"VARIACAO_CARTEIRA", "19"},
        {"TIPO_COBRANCA", "0"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NUMERO_TITULO", "nf1001-01"},
        {"DATA_VENCIMENTO", "020725"},
        {"VALOR", "0000000125000"},
        {"ACEITE_COBRANCA", "sim"},
        {"DATA_EMISSAO", "020625"},
        {"DIAS_PROTESTO", "10"},
        {"INSTRUCAO_1", "06"},
        {"VALOR_MORA_DIARIA", "0000000000042"},
        {"DATA_DESCONTO", "000000"},
        {"VALOR_DESCONTO", "0000000000000"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"POSSUE_APENAS_INST_ABATIMENTO", "0"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio de Peças São João Ltda"},
        {"ENDERECO_CLIENTE", "Rua Tiradentes, 1500"},
        {"BAIRRO_CLIENTE", "Centro Histórico"},
        {"CEP_CLIENTE", "01310100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "sp"},
        {"OBSERVACAO", "Não receber após 30 dias"},
        {"PORCENTAGEM_MULTA", "2"},
        {"PORCENTAGEM_MULTA_CHAR", "0200"},
        {"DATA_MULTA", "030725"},
        {"DIAS_RECEB_APOS_VENCIMENTO", "30"},
        {"SEQUENCIAL_LINHA", "2"},
        {"TOTAL_LINHAS", "3"},
    };
}

// Works on a copy, so the caller's row stays intact. A key in mudancas replaces the value of the
// same name, and a key the row lacks is added.
QVariantMap com(QVariantMap l, const QVariantMap& mudancas) {
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it) l[it.key()] = it.value();
    return l;
}

// Zero-filled to the six positions 395-400 of a record: seq(2) gives 000002. A number above 999999
// would not be cut and would make the record longer than 400.
QByteArray seq(int n) {
    return QByteArray::number(n).rightJustified(6, '0');
}

// clang-format off
const QByteArray kCabecalho = QByteArray() + "0" + "1" + "REMESSA" + "01" + "COBRANCA" +
    rep(' ', 7) + "3381" + "X" + "00045120" + "7" + "000000" +               // 20-46
    "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) + "001BANCO DO BRASIL" +          // 47-94
    "060625" + "0000128" + rep(' ', 22) + "1234567" + rep(' ', 258) + "000001";

// The expected detail for linhaBase(); n goes only into the last six positions. Each field is
// padded to its full width: the customer's name has 31 letters, so 6 blanks complete its 37
// positions and 3 more reach 274. The row's district does not appear in this layout, and 312-326
// stay blank. Tests for the other layouts start from this record and overwrite the parts that
// differ.
QByteArray detalhe(int n) {
    return QByteArray() + "7" + "02" + "11222333000181" + "3381" + "X" + "00045120" + "7" +  // 1-31
        "1234567" + "000000000300000000000410A" + "12345670000000001" +                      // 32-80
        "00" + "00" + "   " + " " + "AI " + "019" + "0" + "000000" + rep(' ', 5) +         // 81-106
        "17" + "01" + "NF1001-01 " + "020725" + "0000000125000" +                            // 107-139
        "001" + "00000" + "01" + "A" + "020625" + "10" + "00" +                              // 140-160
        "0000000000042" + "000000" + "0000000000000" + rep('0', 13) + "0000000000000" +      // 161-218
        "02" + "12345678000195" +                                                            // 219-234
        "COMERCIO DE PECAS SAO JOAO LTDA" + rep(' ', 6) + rep(' ', 3) +                      // 235-274
        "RUA TIRADENTES, 1500" + rep(' ', 17) + rep(' ', 15) +                               // 275-326
        "01310100" + "SAO PAULO" + rep(' ', 6) + "SP" +                                      // 327-351
        "NAO RECEBER APOS 30 DIAS" + rep(' ', 16) + "10" + " " + seq(n);                     // 352-400
}

// The fine follows its title as a separate record. The 12-digit amount is PORCENTAGEM_MULTA_CHAR
// zero-filled, so 0200, which is 2.00%, becomes 000000000200. The field lengths add up as
// 1+2+1+6+12+3+369+6 = 400.
QByteArray multa(int n) {
    return QByteArray() + "5" + "99" + "2" + "030725" + "000000000200" + "030" + rep(' ', 369) + seq(n);
}
// clang-format on

QByteArray trailer(int n) {
    // One type digit, 393 blanks and the record's own number make up the 400 positions.
    return "9" + rep(' ', 393) + seq(n);
}

using Exportacao = void (*)(TF_ArquivoRemessaDetalhe&);

// Googletest builds a new fixture for each test, so each one starts with an empty temporary folder
// and its own message script. Within one test all generations write to the same path, and the
// messages add up until roteiro.limpa() is called.
class Brasil : public ::testing::Test {
  protected:
    QString arquivo() const { return pasta.filePath("CB060601.REM"); }
    // Runs the whole path: rows to request, request to exporter, then the file is read back from
    // disk as a list of records. The tests therefore compare what was written, and a refused file
    // shows up as an empty list.
    QList<QByteArray> gera(const QList<QVariantMap>& linhas, int seletor = 1,
                           Exportacao exportacao = ex_gera_remessa_cobranca_brasil) {
        auto p = teste::pedido(linhas, arquivo(), seletor);
        exportacao(p);
        return teste::registros(arquivo());
    }
    // The smallest complete file for one title has three records: header, detail and trailer. With
    // fewer than that there is no detail at index 1, so an empty array is returned and the
    // caller's comparison fails instead of reading past the list.
    QByteArray detalheCom(const QVariantMap& mudancas,
                          Exportacao exportacao = ex_gera_remessa_cobranca_brasil) {
        const auto r = gera({com(linhaBase(), mudancas)}, 1, exportacao);
        return r.size() >= 3 ? r[1] : QByteArray();
    }
    // Leaves old content at the target path, so that a later size of 0 shows the exporter emptied
    // the file. Without it the check would also pass if nothing had been touched, because
    // QFileInfo gives size 0 for a file that does not exist. ASSERT_TRUE needs a void function and
    // returns from this helper only, not from the calling test.
    void escreveLixo() {
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo antigo\r\n");
    }

    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
};

}  // namespace

TEST_F(Brasil, CabecalhoDetalheMultaETrailer) {
    // The hand-built records are measured first, so a padding mistake in the expectation is
    // reported as such and not as a difference in the generator's output.
    ASSERT_EQ(kCabecalho.size(), 400);
    ASSERT_EQ(detalhe(2).size(), 400);
    ASSERT_EQ(multa(3).size(), 400);
    const auto r = gera({linhaBase()});
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0], kCabecalho);
    EXPECT_EQ(r[1], detalhe(2));
    EXPECT_EQ(r[2], multa(3));
    // The trailer carries 4 although the row says TOTAL_LINHAS 3: the fine record is counted too,
    // and the host's total is not used.
    EXPECT_EQ(r[3], trailer(4));
    EXPECT_TRUE(roteiro.caixas().isEmpty());
}

// Own numbering: records 1..N without gaps, the trailer carries N; a fine after each 01.
TEST_F(Brasil, NumeraOsPropriosRegistros) {
    // A title with instruction 02 gets no fine record. Three titles therefore give 1 header + 2 +
    // 1 + 2 + 1 trailer = 7 records, with the write-off at index 3.
    const QVariantMap baixa = com(linhaBase(), {{"CODIGO_INSTRUCAO_COBRANCA", "02"}});
    const auto r = gera({linhaBase(), baixa, linhaBase()});
    ASSERT_EQ(r.size(), 7);
    for (int i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].size(), 400);
        EXPECT_EQ(trecho(r[i], 395, 400), seq(i + 1)) << i;
    }
    // The empty QByteArray at the front makes each + append a character; without it the chars
    // would be added up as integers.
    EXPECT_EQ(QByteArray() + r[1][0] + r[2][0] + r[3][0] + r[4][0] + r[5][0] + r[6][0], "757759");
    EXPECT_EQ(trecho(r.last(), 395, 400), seq(r.size()));
    // A write-off neither instructs nor protests.
    EXPECT_EQ(trecho(r[3], 157, 158), "00");
    // The write-off row still has DIAS_PROTESTO 10 and INSTRUCAO_1 06, so the blanks here come
    // from the instruction code and not from empty input.
    EXPECT_EQ(trecho(r[3], 392, 393), "  ");
}

TEST_F(Brasil, ConvenioDeSeisOuOutrosDigitosNaoGeraArquivo) {
    struct Caso {
        QString convenio;
        QString texto;
    };
    const Caso casos[] = {
        {"123456",
         "Layout \"CNAB400\" não disponível para convênios de 6 dígitos do Banco do Brasil."},
        {"12345678",
         "Layout \"CNAB400\" para convênios de 8 dígitos não disponível para o Banco do "
         "Brasil.\nConvênio informado: 12345678"},
        {"1234",
         "Layout \"CNAB400\" para convênios de 4 dígitos não disponível para o Banco do "
         "Brasil.\nConvênio informado: 1234"},
    };
    // All three exporters must refuse the same agreement lengths with the same text. The base
    // row's 1234567, with 7 digits, is the length the other tests use successfully.
    for (Exportacao e :
         {ex_gera_remessa_cobranca_brasil, ex_gera_remessa_cobranca_brasil_cbr641_7pos,
          ex_gera_remessa_cobranca_fidcs_exodus}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.convenio.toStdString());
            // Messages and old file content are reset on every round; otherwise the count of one
            // message and the size of 0 could be left over from the round before.
            roteiro.limpa();
            escreveLixo();
            const auto r = gera({com(linhaBase(), {{"CODIGO_EMPRESA_BANCO", c.convenio}})}, 1, e);
            EXPECT_TRUE(r.isEmpty());
            EXPECT_EQ(QFileInfo(arquivo()).size(), 0);
            ASSERT_EQ(roteiro.caixas().size(), 1);
            EXPECT_EQ(roteiro.conta(mtErro, c.texto), 1) << roteiro.caixas()[0].texto.toStdString();
        }
    }
}

// Protest: the instruction field and the days field, or the refusal that leaves no file.
TEST_F(Brasil, DiasDeProtesto) {
    // An empty campoDias means that the file is refused, while two blanks mean that it is accepted
    // with an empty days field. In a refused case instrucao is not compared, since there is no
    // record to read it from.
    struct Caso {
        const char* dias;
        const char* instrucao1;
        QByteArray instrucao;  // 157-158
        QByteArray campoDias;  // 392-393; empty when the file is refused
    };
    // With INSTRUCAO_1 06 the days must be 6 to 29, 35 or 40: 5 and 30 are refused, the values
    // just inside the range pass. With 00 there is no such limit and the days field stays blank:
    // 45 days go into 157-158 as 45, 0 days become 07, and 12 days give 00.
    const Caso casos[] = {
        {"5", "06", "05", ""},    {"6", "06", "06", "06"},  {"29", "06", "06", "29"},
        {"30", "06", "30", ""},   {"35", "06", "06", "35"}, {"40", "06", "06", "40"},
        {"10", "06", "10", "10"}, {"12", "00", "00", "  "}, {"0", "00", "07", "  "},
        {"45", "00", "45", "  "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dias);
        roteiro.limpa();
        const QVariantMap l =
            com(linhaBase(), {{"DIAS_PROTESTO", c.dias}, {"INSTRUCAO_1", c.instrucao1}});
        // A good title before it: nothing of it may stay behind either.
        const auto r = gera({linhaBase(), l});
        if (c.campoDias.isEmpty()) {
            EXPECT_TRUE(r.isEmpty());
            EXPECT_EQ(QFileInfo(arquivo()).size(), 0);
            ASSERT_EQ(roteiro.caixas().size(), 1);
            EXPECT_EQ(roteiro.conta(
                          mtErro, QStringLiteral("Dias de Protesto Inválido para a Instrução 01 - "
                                                 "Registro de titulos\nTítulo: NF1001-01 \n"
                                                 "Dias Protesto informado: %1\n"
                                                 "Dias Protesto Permitido: 6 a 29, 35 ou 40")
                                      .arg(c.dias)),
                      1)
                << roteiro.caixas()[0].texto.toStdString();
        } else {
            // Two titles, each with its fine, between header and trailer: 1 + 2 + 2 + 1 = 6. The
            // title under test is the second one, so its detail is at index 3.
            ASSERT_EQ(r.size(), 6);
            EXPECT_TRUE(roteiro.caixas().isEmpty());
            EXPECT_EQ(trecho(r[3], 157, 158), c.instrucao);
            EXPECT_EQ(trecho(r[3], 392, 393), c.campoDias);
        }
    }
}

// Any fine above zero goes to the fine record, also half a percent.
TEST_F(Brasil, RegistroDeMulta) {
    // The row gives the percentage twice: percentual in free form and texto as four digits with
    // two decimals. The second is what appears in the amount, so 0050 becomes 000000000050.
    struct Caso {
        const char* percentual;
        const char* texto;
        QByteArray esperado;  // 4-22
    };
    // Comma and point are both accepted as the decimal mark, and 0,5 must not be rounded down to
    // no fine. At zero the code turns to 9 and the date is zeroed as well, although the row still
    // has DATA_MULTA 030725.
    const Caso casos[] = {
        {"2", "0200",
         "2"
         "030725"
         "000000000200"},
        {"0,5", "0050",
         "2"
         "030725"
         "000000000050"},
        {"0.5", "0050",
         "2"
         "030725"
         "000000000050"},
        {"0", "0000",
         "9"
         "000000"
         "000000000000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.percentual);
        const auto r = gera({com(linhaBase(), {{"PORCENTAGEM_MULTA", c.percentual},
                                               {"PORCENTAGEM_MULTA_CHAR", c.texto}})});
        // Four records in every case: the fine record is written even when the percentage is zero.
        ASSERT_EQ(r.size(), 4);
        EXPECT_EQ(trecho(r[2], 1, 3), "599");
        EXPECT_EQ(trecho(r[2], 4, 22), c.esperado);
    }
}

TEST_F(Brasil, TipoDeCobrancaPelaCarteira) {
    struct Caso {
        const char* tipo;
        const char* carteira;
        QByteArray esperado;  // 89-91, 102-108
    };
    // The result depends on the pair, not on either value alone. Type 4 gives 02VIN with wallet 17
    // but blanks with 11, and type 2 gives 04DSC with 11 but blanks with 51. Wallets 31 and 51
    // also turn AI into SD. Each expected value joins 89-91, 102-106 and 107-108.
    const Caso casos[] = {
        {"2", "11",
         "AI "
         "04DSC"
         "11"},
        {"3", "17",
         "AI "
         "08VDR"
         "17"},
        {"4", "17",
         "AI "
         "02VIN"
         "17"},
        {"4", "11",
         "AI "
         "     "
         "11"},
        {"0", "31",
         "SD "
         "     "
         "31"},
        {"2", "51",
         "SD "
         "     "
         "51"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.carteira);
        const QByteArray d =
            detalheCom({{"TIPO_COBRANCA", c.tipo}, {"CARTEIRA_IMPRESSAO", c.carteira}});
        EXPECT_EQ(trecho(d, 89, 91) + trecho(d, 102, 108), c.esperado);
    }
}

TEST_F(Brasil, Variante7posEnderecoDe40EBairro) {
    const QByteArray d = detalheCom({}, ex_gera_remessa_cobranca_brasil_cbr641_7pos);
    // Starts from the CBR641 detail and replaces only what this variant writes differently.
    // QByteArray counts from 0, so index 88 is position 89, 142 is 143 and 274 is 275. The last
    // block keeps its 52 positions but divides them as 40 for the address and 12 for the district,
    // which cuts CENTRO HISTORICO to CENTRO HISTO.
    QByteArray esperado = detalhe(2);
    esperado.replace(88, 3, "   ");
    esperado.replace(142, 5, "0000 ");
    esperado.replace(274, 52, "RUA TIRADENTES, 1500" + rep(' ', 20) + "CENTRO HISTO");
    EXPECT_EQ(d, esperado);
}

TEST_F(Brasil, FidcsExodus) {
    // The host's numbers as given: the detail's own (a file whose trailer count disagrees with
    // its records is refused whole, so the count is the file's).
    const QVariantMap base = com(linhaBase(), {{"SEQUENCIAL_LINHA", "7"}, {"TOTAL_LINHAS", "3"}});
    const auto r = gera({base}, 1, ex_gera_remessa_cobranca_fidcs_exodus);
    ASSERT_EQ(r.size(), 3);  // no fine record
    EXPECT_EQ(r[0], kCabecalho);
    // The detail keeps the CBR641 fields but has type 1 and takes its number from
    // SEQUENCIAL_LINHA, hence 7 although it is the second record of the file.
    QByteArray esperado = detalhe(7);
    esperado[0] = '1';
    esperado.replace(391, 2, "10");
    EXPECT_EQ(r[1], esperado);
    EXPECT_EQ(r[2], trailer(3));

    struct Caso {
        QVariantMap mudancas;
        QByteArray dias;        // 392-393
        QByteArray desconto;    // 180-192
        QByteArray abatimento;  // 206-218
    };
    // The days are copied as text and filled with blanks, so 7 gives "7 " and not 07. With
    // TIPO_COBRANCA 2 the rebate is added to the discount, 1000 + 500 = 1500 in 180-192, and its
    // own field is zeroed; with type 0 both amounts stay in their own fields.
    const Caso casos[] = {
        {{{"INSTRUCAO_1", "00"}}, "00", "0000000000000", "0000000000000"},
        {{{"DIAS_PROTESTO", "7"}}, "7 ", "0000000000000", "0000000000000"},
        {{{"TIPO_COBRANCA", "2"},
          {"VALOR_DESCONTO", "0000000001000"},
          {"VALOR_ABATIMENTO", "0000000000500"}},
         "10",
         "0000000001500",
         "0000000000000"},
        {{{"TIPO_COBRANCA", "0"},
          {"VALOR_DESCONTO", "0000000001000"},
          {"VALOR_ABATIMENTO", "0000000000500"}},
         "10",
         "0000000001000",
         "0000000000500"},
    };
    for (const Caso& c : casos) {
        const QByteArray d = detalheCom(c.mudancas, ex_gera_remessa_cobranca_fidcs_exodus);
        EXPECT_EQ(trecho(d, 392, 393), c.dias);
        EXPECT_EQ(trecho(d, 180, 192), c.desconto);
        EXPECT_EQ(trecho(d, 206, 218), c.abatimento);
    }
}
