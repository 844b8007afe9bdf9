// FEBRABAN CNAB 240 and the Sicoob remittance. Expected records are put together below from
// the layout tables, field by field, with the row's values formatted by hand.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "frame/mensagem.h"
#include "remessa/remessa_cnab240.h"
#include "remessa/remessa_sicoob.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

namespace {

// One title as the host supplies it, with values for the file, the lot and the title in the same
// row. Dates for CNAB 240 have eight digits (ddmmyyyy) under keys ending in _240; the six-digit
// ones for CNAB 400 are added only in the test that needs them. Lower case, accents and short
// numbers are left in so that the formatting is tested too.
QVariantMap linhaBase() {
    return {
        {"CODIGO_BANCO_REMESSA", "033"},
        {"NOME_BANCO_REMESSA", "Banco Exemplo São Paulo"},
        {"VERSAO_LEIAUTE_ARQUIVO", "89"},
        {"DENSIDADE_GRAVACAO", "1600"},
        {"VERSAO_LEIAUTE_LOTE", "40"},
        {"TIPO_INSCRICAO_EMPRESA", "02"},
        {"INSCRICAO_EMPRESA", "11222333000181"},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", "330012345678"},
        {"NOME_EMPRESA", "Distribuidora Ação Ltda"},
        {"PREFIXO_AGENCIA", "3381"},
        {"DIGITO_AGENCIA", "x"},
        {"CONTA_CORRENTE", "45120"},
        {"DIGITO_CONTA_CORRENTE", "7"},
        {"DATA_HORA_REMESSA_240", "06062025143000"},
        {"NUMERO_REMESSA", "128"},
        {"DATA_REMESSA_240", "06062025"},
        {"CODIGO_INSTRUCAO_COBRANCA", "01"},
        {"NOSSO_NUMERO", "1234567"},
        {"CARTEIRA_IMPRESSAO", "5"},
        {"IMPRIME_BOLETO", "0"},
        {"NUMERO_TITULO", "nf1001-01"},
        {"DATA_VENCIMENTO_240", "02072025"},
        {"VALOR", "0000000125000"},
        {"ACEITE_COBRANCA", "s"},
        {"DATA_EMISSAO_240", "02062025"},
        {"PORCENTAGEM_MORA_DIARIA", "0003"},
        {"PORCENTAGEM_MORA_MES", "000000000000090"},
        {"VALOR_MORA_DIARIA", "0000000000042"},
        {"VALOR_DESCONTO", "0000000000100"},
        {"DATA_DESCONTO_240", "25062025"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"SEU_NUMERO", "000000000300000000000410a"},
        {"DIAS_PROTESTO", "5"},
        {"MOEDA", "9"},
        {"TIPO_COBRANCA", "1"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "Comércio de Peças São João Ltda"},
        {"ENDERECO_CLIENTE", "Rua Tiradentes, 1500"},
        {"BAIRRO_CLIENTE", "Centro"},
        {"CEP_CLIENTE", "01310100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "sp"},
        {"IMPRIME_SACADOR_AVALISTA", "1"},
        {"TIPO_INSCRICAO_SAC_AVAL_240", "02"},
        {"CPF_CNPJ_AVALISTA", "44555666000119"},
        {"SACADOR_AVALISTA", "Fundo Ômega"},
        {"BANCO_CORRESPONDENTE", ""},
        {"NOSSO_NUMERO_BCOCORRESPONDENTE", ""},
        {"PORCENTAGEM_MULTA", "2"},
        {"PORCENTAGEM_MULTA_2C", "000000000000200"},
        {"DATA_MULTA_240", "03072025"},
        {"QTDE_COBRANCA_SIMPLES", "000006"},
        {"VALOR_COBRANCA_SIMPLES", "00000000000250000"},
        {"QTDE_COBRANCA_VINCULADA", "000000"},
        {"VALOR_COBRANCA_VINCULADA", "00000000000000000"},
        {"QTDE_COBRANCA_CAUCIONADA", "000000"},
        {"VALOR_COBRANCA_CAUCIONADA", "00000000000000000"},
        {"QTDE_COBRANCA_DESCONTADA", "000000"},
        {"VALOR_COBRANCA_DESCONTADA", "00000000000000000"},
        {"TIPO_CNPJ_REMESSA", "N"},
        {"TIPO_INSCRICAO_SACADOR3", "02"},
        {"INSCRICAO_EMPRESA_SACADOR", "44555666000119"},
    };
}

// The second title: another number, no guarantor, no fine, no interest, no protest.
QVariantMap segundaLinha(QVariantMap l) {
    // The parameter is a copy, so the first title's row is not changed. Only the deciding values
    // are switched off: the monthly interest, the fine's rate and the dates stay as in the first
    // title, and the general layout still writes them. The lot totals also stay the same in both
    // rows.
    l["NOSSO_NUMERO"] = "7654321";
    l["NUMERO_TITULO"] = "nf1001-02";
    l["SEU_NUMERO"] = "000000000300000000000410b";
    l["IMPRIME_SACADOR_AVALISTA"] = "2";
    l["PORCENTAGEM_MULTA"] = "0";
    l["PORCENTAGEM_MORA_DIARIA"] = "0";
    l["VALOR_DESCONTO"] = "0000000000000";
    l["DIAS_PROTESTO"] = "0";
    l["IMPRIME_BOLETO"] = "1";
    return l;
}

// Later values win: a key in mudancas replaces the row's value or is added if the row has none.
QVariantMap com(QVariantMap l, const QVariantMap& mudancas) {
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it) l[it.key()] = it.value();
    return l;
}

// The layouts use several widths for counters, so the width is a parameter: z(8, 6) gives 000008.
// A number with more digits than largura is not cut.
QByteArray z(int n, int largura) {
    return QByteArray::number(n).rightJustified(largura, '0');
}

// clang-format off
// General bank, selector 1: the account block is the billing identification, zero-filled.
const QByteArray kBloco = "00000000330012345678";

// The inscription type 02 shrinks to one digit, and the billing identification appears twice:
// left-aligned with blanks in 33-52, then zero-filled to 20 in kBloco. The remittance number 128
// has six digits here. The layout version 89 becomes 089 and the density 1600 becomes 01600.
QByteArray cabecalhoArquivoGeral() {
    return QByteArray() + "033" + "0000" + "0" + rep(' ', 9) +            // 1-17
           "2" + "11222333000181" +                                     // 18-32
           "330012345678" + rep(' ', 8) + kBloco +                      // 33-72
           "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) +                    // 73-102
           "BANCO EXEMPLO SAO PAULO" + rep(' ', 7) +                    // 103-132
           rep(' ', 10) + "1" + "06062025143000" + "000128" +           // 133-163
           "089" + "01600" + rep(' ', 69);                              // 164-240
}

// Close to the file header but shifted by one from position 34 on, because the inscription has 15
// digits here and 14 there. The remittance number also widens from six digits to eight. Offsets
// from one header can therefore not be reused in the other.
QByteArray cabecalhoLoteGeral() {
    return QByteArray() + "033" + "0001" + "1" + "R" + "01" + "  " + "040" + " " +  // 1-17
           "2" + "011222333000181" +                                             // 18-33
           "330012345678" + rep(' ', 8) + kBloco +                               // 34-73
           "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) +                             // 74-103
           rep(' ', 80) + "00000128" + "06062025" + "00000000" + rep(' ', 33);   // 104-240
}

// Holds only what differs between the two titles; everything else is written out in the segment
// functions. The texts must already have the full width of their fields, because they are joined
// without padding. desconto combines two fields separated by the discount date: its first
// character goes to 142 and the other 15 to 151-165.
struct Titulo {
    int sequencia;          // of segment P
    QByteArray nossoNumero; // 038-057 as the bank takes it
    QByteArray documento;   // 063-077
    QByteArray emissor;     // 061-062
    QByteArray mora;        // 118
    QByteArray desconto;    // 142 and 151-165
    QByteArray protesto;    // 221-223
    QByteArray seuNumero;
    bool avalista;
    bool multa;
};

// The first 17 positions, common to the three segments of a title. Q and R follow P directly, so
// deslocamento is 0, 1 or 2: the second title, with sequence 4, uses 00004, 00005 and 00006.
QByteArray inicio(const Titulo& t, int deslocamento, char segmento) {
    return QByteArray() + "033" + "0001" + "3" + z(t.sequencia + deslocamento, 5) + segmento +
           " " + "01";
}

// The date in 119-126 and the monthly interest in 127-141 do not depend on t.mora, so a title
// without interest differs only in the code at 118. The discount date in 143-150 likewise stays
// even when code and amount are zero. Amounts are widened from the row's 13 digits to 15.
QByteArray segmentoPGeral(const Titulo& t) {
    return inicio(t, 0, 'P') + kBloco +                                        // 1-37
           t.nossoNumero + "5" + "0" + " " + t.emissor + t.documento +           // 38-77
           "02072025" + "000000000125000" + "00000" + " " + "02" + "A" +          // 78-109
           "02062025" + t.mora + "02072025" + "000000000000090" +                 // 110-141
           t.desconto.left(1) + "25062025" + t.desconto.mid(1) +                  // 142-165
           rep('0', 15) + rep('0', 15) + t.seuNumero + t.protesto +               // 166-223
           "0" + "   " + "09" + rep('0', 10) + " ";                              // 224-240
}

// The guarantor's block has the same 56 positions whether it is filled (1 + 15 + 40) or blank, so
// the fields after it do not move. Inscriptions have 15 digits: a 14-digit number gets one leading
// zero.
QByteArray segmentoQGeral(const Titulo& t) {
    return inicio(t, 1, 'Q') + "2" + "012345678000195" +                        // 1-33
           "COMERCIO DE PECAS SAO JOAO LTDA" + rep(' ', 9) +                      // 34-73
           "RUA TIRADENTES, 1500" + rep(' ', 20) +                                // 74-113
           "CENTRO" + rep(' ', 9) + "01310100" + "SAO PAULO" + rep(' ', 6) +     // 114-151
           "SP" +                                                                 // 152-153
           (t.avalista ? QByteArray("2") + "044555666000119" + "FUNDO OMEGA" + rep(' ', 29)
                       : rep(' ', 56)) +                                          // 154-209
           "000" + rep('0', 20) + rep(' ', 8);                                    // 210-240
}

// Only the code at 66 follows t.multa. The general layout writes the date and the rate
// 000000000000200 even for a title without a fine; the Sicoob test further down expects zeros in
// the date instead.
QByteArray segmentoRGeral(const Titulo& t) {
    return inicio(t, 2, 'R') + "0" + "00000000" + rep('0', 15) + "0" + "00000000" +
           rep('0', 15) +                                                         // 18-65
           (t.multa ? "2" : "0") + "02072025" + "000000000000200" +              // 66-89
           rep(' ', 110) + "00000000" + "000" + "00000" + " " + "000000000000" +  // 90-228
           " " + " " + "0" + rep(' ', 9);                                         // 229-240
}

// The record count comes from the file, but the quantities and amounts of the four billing kinds
// are the row's values copied as given. That is why 000006 stands here although the tests send two
// titles. Each pair takes 6 + 17 positions, so four pairs fill 24-115.
QByteArray trailerLoteGeral(int registros) {
    return QByteArray() + "033" + "0001" + "5" + rep(' ', 9) + z(registros, 6) +
           "000006" + "00000000000250000" + "000000" + "00000000000000000" +
           "000000" + "00000000000000000" + "000000" + "00000000000000000" +   // 24-115
           rep(' ', 8) + rep(' ', 117);
}

// The bank code is a parameter and must have three characters. registros counts every record of
// the file, the two file records included.
QByteArray trailerArquivo(const QByteArray& banco, int registros) {
    return banco + "9999" + "9" + rep(' ', 9) + "000001" + z(registros, 6) + "000000" +
           rep(' ', 205);
}
// clang-format on

const Titulo kTitulo1{1,
                      "1234567" + rep(' ', 13),
                      "NF1001-01" + rep(' ', 6),
                      "11",
                      "2",
                      "1000000000000100",
                      "205",
                      "000000000300000000000410A",
                      true,
                      true};
// Sequence 4, because the first title uses 1 to 3 for its P, Q and R. The other values follow from
// segundaLinha(): IMPRIME_BOLETO 1 turns 11 into 22, and zero protest days turn 205 into 300.
const Titulo kTitulo2{4,
                      "7654321" + rep(' ', 13),
                      "NF1001-02" + rep(' ', 6),
                      "22",
                      "0",
                      "0000000000000000",
                      "300",
                      "000000000300000000000410B",
                      false,
                      false};

// Each test gets a new fixture, so neither the file nor the messages carry over between tests. The
// exporter is a parameter of the helpers, which lets the general generator and the Sicoob one
// share them.
class Cnab240 : public ::testing::Test {
  protected:
    QString arquivo() const { return pasta.filePath("CB060601.REM"); }
    // Writes the file and reads it back from disk; the same path is reused for each generation
    // within a test. The selector chooses the layout variant, 1 unless the test says otherwise.
    QList<QByteArray> gera(
        const QList<QVariantMap>& linhas, int seletor = 1,
        void (*exportacao)(TF_ArquivoRemessaDetalhe&) = ex_gera_remessa_cobranca_cnab240) {
        auto p = teste::pedido(linhas, arquivo(), seletor);
        exportacao(p);
        return teste::registros(arquivo());
    }
    // The changes go into the first row before the second is derived from it, so both titles carry
    // them, as the bank code requires. For a key that segundaLinha() sets itself, such as
    // DIAS_PROTESTO or NOSSO_NUMERO, the change reaches the first title only.
    QList<QByteArray> doisTitulos(
        const QVariantMap& mudancas, int seletor = 1,
        void (*exportacao)(TF_ArquivoRemessaDetalhe&) = ex_gera_remessa_cobranca_cnab240) {
        const QVariantMap l = com(linhaBase(), mudancas);
        return gera({l, segundaLinha(l)}, seletor, exportacao);
    }

    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
};

// Record kinds, lot sequences and the counts of the lot and file trailers.
void confereEstrutura(const QList<QByteArray>& r, int titulos) {
    // Two header records, three segments per title and two trailers: 3 * 2 + 4 = 10 for two
    // titles. A failed ASSERT leaves only this function, so a caller that goes on to index the
    // list has to check the size again.
    ASSERT_EQ(r.size(), 3 * titulos + 4);
    for (const QByteArray& x : r) EXPECT_EQ(x.size(), 240) << x.left(20).toStdString();
    EXPECT_EQ(trecho(r[0], 4, 8), "00000");
    EXPECT_EQ(trecho(r[1], 4, 9), "00011R");
    for (int i = 0; i < 3 * titulos; ++i) {
        const QByteArray& s = r[2 + i];
        EXPECT_EQ(trecho(s, 8, 8), "3");
        EXPECT_EQ(trecho(s, 9, 13), z(i + 1, 5));
        // The segments repeat in the order P, Q, R while the sequence runs on across titles: i = 3
        // is number 00004 and again a P.
        EXPECT_EQ(trecho(s, 14, 14), QByteArray(1, "PQR"[i % 3]));
    }
    const QByteArray& lote = r[r.size() - 2];
    EXPECT_EQ(trecho(lote, 4, 8), "00015");
    // The lot counts its own header and trailer as well as the segments, so two titles give 3 * 2
    // + 2 = 8. The file trailer adds the two file records and reaches 10.
    EXPECT_EQ(trecho(lote, 18, 23), z(3 * titulos + 2, 6));
    const QByteArray& arquivo = r.last();
    EXPECT_EQ(trecho(arquivo, 4, 8), "99999");
    EXPECT_EQ(trecho(arquivo, 18, 23), "000001");
    EXPECT_EQ(trecho(arquivo, 24, 29), z(3 * titulos + 4, 6));
}

}  // namespace

TEST_F(Cnab240, DoisTitulosDeUmBancoGeralCampoACampo) {
    const auto r = doisTitulos({});
    confereEstrutura(r, 2);
    ASSERT_EQ(r.size(), 10);
    // Whole records are compared here, which fixes every position for a bank without special
    // rules. The other tests of the general layout check only the fields in which they differ from
    // this one.
    EXPECT_EQ(r[0], cabecalhoArquivoGeral());
    EXPECT_EQ(r[1], cabecalhoLoteGeral());
    EXPECT_EQ(r[2], segmentoPGeral(kTitulo1));
    EXPECT_EQ(r[3], segmentoQGeral(kTitulo1));
    EXPECT_EQ(r[4], segmentoRGeral(kTitulo1));
    EXPECT_EQ(r[5], segmentoPGeral(kTitulo2));
    EXPECT_EQ(r[6], segmentoQGeral(kTitulo2));
    EXPECT_EQ(r[7], segmentoRGeral(kTitulo2));
    // 8 and 10 are the counts of the lot and of the whole file: six segments plus the two lot
    // records, then plus the two file records.
    EXPECT_EQ(r[8], trailerLoteGeral(8));
    EXPECT_EQ(r[9], trailerArquivo("033", 10));
    EXPECT_TRUE(roteiro.caixas().isEmpty());
}

TEST_F(Cnab240, SemTitulosSaoQuatroRegistros) {
    auto p = teste::pedido({linhaBase()}, arquivo());
    // The request is built with a row and then emptied, so the exporter runs on a valid request
    // whose query returns nothing.
    p.qryRemessaCNAB400.linhas.clear();
    ex_gera_remessa_cobranca_cnab240(p);
    const auto r = teste::registros(arquivo());
    confereEstrutura(r, 0);
    ASSERT_EQ(r.size(), 4);
    // The bank code normally comes from the row; with no row the field is filled with zeros. The
    // headers and trailers are still written, and their counts of 2 and 4 cover just those
    // records.
    EXPECT_EQ(trecho(r[0], 1, 3), "000");
    EXPECT_EQ(trecho(r[2], 18, 23), "000002");
    EXPECT_EQ(trecho(r[3], 24, 29), "000004");
}

// Selector 0: branch and account in the block, "0" last in the file header, blank elsewhere.
TEST_F(Cnab240, SeletorZeroPoeAgenciaEContaNoBloco) {
    const auto r = doisTitulos({}, 0);
    confereEstrutura(r, 2);
    // Five digits of branch, its check digit, twelve digits of account and its check digit: 3381,
    // x, 45120 and 7 give these 19 characters. The block has 20 positions, and the last one is
    // what the checks below tell apart.
    const QByteArray agenciaConta = "03381X0000000451207";
    EXPECT_EQ(trecho(r[0], 53, 72), agenciaConta + "0");
    EXPECT_EQ(trecho(r[1], 54, 73), agenciaConta + " ");
    EXPECT_EQ(trecho(r[2], 18, 37), agenciaConta + " ");
    // The selector changes only the block; the billing identification in front of it stays as with
    // selector 1.
    EXPECT_EQ(trecho(r[0], 33, 52), "330012345678" + rep(' ', 8));
}

// Every bank's CNAB 240 comes to 240 positions in every record, with either selector.
TEST_F(Cnab240, TodoRegistroDeTodoBancoTem240Posicoes) {
    // Besides banks with three-digit codes the list has "1" and an empty code. These must be
    // brought to the full width too, since a shorter code would shift every later field. Only
    // structure and length are checked here, not the contents.
    for (const char* banco : {"001", "033", "104", "237", "341", "748", "756", "422", "1", ""}) {
        for (int seletor : {0, 1}) {
            SCOPED_TRACE(std::string(banco) + " seletor " + std::to_string(seletor));
            const auto r = doisTitulos({{"CODIGO_BANCO_REMESSA", banco}}, seletor);
            confereEstrutura(r, 2);
        }
    }
}

// registro follows the order of a two-title file: 0 and 1 are the headers, 2 to 4 the first
// title's P, Q and R, 5 to 7 the second title's, 8 and 9 the trailers. de and ate are layout
// positions, counted from 1 and both included.
struct CasoBanco {
    const char* banco;
    int seletor;
    int registro;  // index in the file
    int de, ate;
    QByteArray esperado;
};

// The fields each bank writes its own way; the rest is the general record.
TEST_F(Cnab240, VariantesPorBanco) {
    // Five digits of branch, a blank, twelve digits of account and a blank, 19 characters in all.
    // The row's check digits x and 7 do not appear in this form, unlike the block that the other
    // banks get with selector 0.
    const QByteArray agItau = "03381 000000045120 ";
    // clang-format off
    const CasoBanco casos[] = {
        // Sicoob: no identification before the block; title number, parcel, modality.
        {"756", 1, 0,  33,  52, rep(' ', 20)},
        {"756", 1, 1,  34,  53, rep(' ', 20)},
        {"756", 1, 2,  38,  57, "0001234567" "01" "03" "4" + rep(' ', 5)},
        {"756", 1, 5,  38,  57, "0007654321" "01" "03" "4" + rep(' ', 5)},
        {"756", 1, 8,  24,  29, "000006"},
        // Banco do Brasil: 17-position number, no totals in the lot trailer.
        {"001", 0, 2,  38,  57, "1234567" + rep(' ', 13)},
        {"001", 1, 2,  38,  57, "1234567" + rep(' ', 13)},
        {"001", 1, 8,  24, 240, rep(' ', 217)},
        // Itaú: its block, document of 10 and 5 blanks, interest amount, tail; name of 30.
        {"341", 0, 0,  33,  72, rep(' ', 20) + agItau + "0"},
        {"341", 0, 0, 172, 240, rep(' ', 54) + "000" + rep(' ', 12)},
        {"341", 0, 1,  12,  13, "00"},
        {"341", 0, 1,  34,  73, rep(' ', 20) + agItau + " "},
        {"341", 0, 2,  18,  37, agItau + " "},
        {"341", 0, 2,  38,  57, "1234567" + rep(' ', 13)},
        {"341", 0, 2,  58,  77, "00000" "NF1001-01 " + rep(' ', 5)},
        {"341", 0, 2, 118, 118, "0"},
        {"341", 0, 2, 127, 142, "000000000000042" "0"},
        {"341", 0, 2, 221, 240, "205" "0" "  " + rep('0', 13) + " "},
        {"341", 0, 3,  34,  73, "COMERCIO DE PECAS SAO JOAO LTD" + rep(' ', 10)},
        {"341", 0, 3, 154, 240, "2" "044555666000119" "FUNDO OMEGA" + rep(' ', 29) + "000" + rep(' ', 28)},
        {"341", 0, 6, 154, 240, rep(' ', 56) + "000" + rep(' ', 28)},
        {"341", 0, 8,  70, 115, rep('0', 46)},
        {"341", 1, 0,  53,  72, kBloco},
    };
    // clang-format on
    for (const CasoBanco& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " registro " + std::to_string(c.registro) + " " +
                     std::to_string(c.de));
        // Each case generates its own file, so a line of the table can be added or removed without
        // affecting the others. The bank code is put into both rows.
        const auto r = doisTitulos({{"CODIGO_BANCO_REMESSA", c.banco}}, c.seletor);
        // Stops before r[c.registro] is read, since a shorter list would make the index invalid.
        ASSERT_EQ(r.size(), 10);
        EXPECT_EQ(trecho(r[c.registro], c.de, c.ate), c.esperado);
        EXPECT_EQ(trecho(r[c.registro], 1, 3), c.banco);
    }
}

TEST_F(Cnab240, SeletoresRecusadosDeixamOArquivoVazio) {
    // A selector without a layout is refused as a whole: no header is left behind, and exactly one
    // error is shown. The messages are cleared on each round so that the second selector is not
    // credited with the first one's message.
    for (int seletor : {2, 3}) {
        roteiro.limpa();
        const auto r = doisTitulos({}, seletor);
        EXPECT_TRUE(r.isEmpty());
        ASSERT_EQ(roteiro.caixas().size(), 1);
        EXPECT_EQ(roteiro.conta(mtErro, "Layout não disponível para o Banco informado."), 1);
    }
}

// Sicoob's own generator: CNAB 240 with selector 0, with the FEBRABAN lot count.
TEST_F(Cnab240, SicoobCnab240) {
    // The row's bank code is emptied on purpose: this generator has to write 756 by itself in all
    // ten records.
    const auto r = doisTitulos({{"CODIGO_BANCO_REMESSA", ""}}, 0, ex_gera_remessa_cobranca_sicoob);
    confereEstrutura(r, 2);
    ASSERT_EQ(r.size(), 10);
    for (const QByteArray& x : r) EXPECT_EQ(trecho(x, 1, 3), "756");
    const QByteArray agenciaConta = "03381X0000000451207";
    // The 20 positions before the block are blank although the row has a billing identification;
    // the general layout would print 330012345678 there.
    EXPECT_EQ(trecho(r[0], 18, 72),
              "2"
              "11222333000181" +
                  rep(' ', 20) + agenciaConta + "0");
    // The bank's name is the generator's own SICOOB and not the row's "Banco Exemplo São Paulo".
    EXPECT_EQ(trecho(r[0], 73, 132),
              "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) + "SICOOB" + rep(' ', 24));
    // Version and density do not follow the row either: it says 89 and 1600, and the record has
    // 081 and 00000.
    EXPECT_EQ(trecho(r[0], 164, 171),
              "081"
              "00000");
    EXPECT_EQ(trecho(r[1], 14, 16), "040");
    EXPECT_EQ(trecho(r[1], 54, 73), agenciaConta + " ");
    // P: block, number, wallet, interest date only with interest, protest days always.
    EXPECT_EQ(trecho(r[2], 18, 62), agenciaConta + " " +
                                        "0001234567"
                                        "01"
                                        "03"
                                        "4" +
                                        rep(' ', 5) +
                                        "5"
                                        "0"
                                        " "
                                        "11");
    // The interest date is 03072025, one day after the due date of 02072025, whereas the general
    // layout repeats the due date here.
    EXPECT_EQ(trecho(r[2], 118, 141),
              "2"
              "03072025"
              "000000000000090");
    EXPECT_EQ(trecho(r[2], 221, 223), "205");
    // Zero protest days in the second title give the code 3 with 00, while the 5 days of the first
    // give 2 with 05. The field is filled in both cases.
    EXPECT_EQ(trecho(r[5], 221, 223), "300");
    // Q: no correspondent number gives blanks.
    EXPECT_EQ(trecho(r[3], 210, 232), "000" + rep(' ', 20));
    // R: fine code and date only with a fine.
    EXPECT_EQ(trecho(r[4], 66, 74),
              "2"
              "03072025");
    // Without a fine the date is zeroed together with the code. The general segment R keeps
    // 02072025 in that place, so the two generators must not share this expectation.
    EXPECT_EQ(trecho(r[7], 66, 74),
              "0"
              "00000000");
    EXPECT_EQ(trecho(r[8], 18, 23), "000008");
    EXPECT_EQ(trecho(r[9], 24, 29), "000010");
}

TEST_F(Cnab240, SicoobTrocaOBeneficiarioPeloAvalista) {
    // The comparison is case-sensitive: only a capital S puts the guarantor in the company's
    // place, while "s" behaves like "N".
    for (const char* troca : {"S", "s", "N"}) {
        SCOPED_TRACE(troca);
        const auto r =
            doisTitulos({{"TIPO_CNPJ_REMESSA", troca}}, 0, ex_gera_remessa_cobranca_sicoob);
        ASSERT_EQ(r.size(), 10);
        const bool avalista = QByteArray(troca) == "S";
        // The swap has to reach both the inscription in the file header and the name in the lot
        // header; one without the other would describe two different companies.
        EXPECT_EQ(trecho(r[0], 19, 32), avalista ? "44555666000119" : "11222333000181");
        EXPECT_EQ(trecho(r[1], 74, 103), avalista ? "FUNDO OMEGA" + rep(' ', 19)
                                                  : "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7));
    }
}

// Bancoob CNAB 400 (selector 1), worked out from the layout's table.
TEST_F(Cnab240, SicoobCnab400) {
    // The CNAB 400 layout reads six-digit dates and some keys that the base row lacks, so they are
    // added here. INSTRUCAO_1 and INSTRUCAO_2 are both 01, the pair that brings the penalty text
    // into the trailer.
    const QVariantMap l = com(linhaBase(), {
                                               {"CODIGO_CEDENTE", "123456"},
                                               {"DIGITO_CEDENTE", "9"},
                                               {"DATA_REMESSA", "060625"},
                                               {"DATA_VENCIMENTO", "020725"},
                                               {"DATA_EMISSAO", "020625"},
                                               {"DATA_DESCONTO", "250625"},
                                               {"VARIACAO_CARTEIRA", "19"},
                                               {"INSTRUCAO_1", "01"},
                                               {"INSTRUCAO_2", "01"},
                                               {"SEQUENCIAL_LINHA", "2"},
                                               {"TOTAL_LINHAS", "3"},
                                               {"DIAS_PROTESTO", "5"},
                                           });
    const auto r = gera({l}, 1, ex_gera_remessa_cobranca_sicoob);
    // One title gives header, detail and trailer, with no separate fine record. This agrees with
    // SEQUENCIAL_LINHA 2 and TOTAL_LINHAS 3 in the row.
    ASSERT_EQ(r.size(), 3);
    // clang-format off
    const QByteArray cabecalho = QByteArray() + "0" + "1" + "REMESSA" + "01" + "COBRAN\xC7" "A" +
        rep(' ', 7) + "3381" + "X" + "00123456" + "9" + rep(' ', 6) +
        "DISTRIBUIDORA ACAO LTDA" + rep(' ', 7) + "756BANCOOBCED" + rep(' ', 5) +
        "060625" + "0000128" + rep(' ', 287) + "000001";
    // The account here is 45120 with digit 7, while the header carries the CODIGO_CEDENTE 123456
    // with digit 9 in the same place. The fine of 2 is written with four decimals as 020000.
    // Address and district share 52 positions as 37 + 15, and the guarantor's name fills the 40
    // positions from 352 on.
    const QByteArray detalhe = QByteArray() + "1" + "02" + "11222333000181" +      // 1-17
        "3381" + "X" + "00045120" + "7" + "000000" +                               // 18-37
        "000000000300000000000410A" + "000001234567" + "01" + "00" + "   " +       // 38-81
        "A" + "   " + "019" + "0" + "00000" + "0" + "000000" + "    " + "2" +      // 82-106
        "05" + "01" + "NF1001-01 " + "020725" + "0000000125000" +                  // 107-139
        "756" + "3381" + "X" + "01" + "1" + "020625" + "01" + "01" +               // 140-160
        "009000" + "020000" + " " + "250625" + "0000000000100" + "9" +             // 161-193
        rep('0', 12) + "0000000000000" + "02" + "12345678000195" +                 // 194-234
        "COMERCIO DE PECAS SAO JOAO LTDA" + rep(' ', 9) +                          // 235-274
        "RUA TIRADENTES, 1500" + rep(' ', 17) + "CENTRO" + rep(' ', 9) +           // 275-326
        "01310100" + "SAO PAULO" + rep(' ', 6) + "SP" +                            // 327-351
        "FUNDO OMEGA" + rep(' ', 29) + "05" + " " + "000002";                      // 352-400
    // The text area 195-394 is five lines of 40, each padded separately: the first text has 36
    // characters and gets 4 blanks, the second has 28 and gets 12. Accents are kept here as single
    // Latin-1 bytes, \xF3 for ó. In the header the literal is split after \xC7 because the A that
    // follows is a hex digit and would otherwise be read as part of the escape.
    const QByteArray trailer = QByteArray() + "9" + rep(' ', 193) +
        "Ap\xF3s vencimento cobrar multa de 2% e" + rep(' ', 4) +
        "Juros de mora de 0,3% ao dia" + rep(' ', 12) + rep(' ', 120) + "000003";
    // clang-format on
    ASSERT_EQ(cabecalho.size(), 400);
    // Measuring the expected records first separates a counting mistake in the table above from a
    // wrong record in the file.
    ASSERT_EQ(detalhe.size(), 400);
    ASSERT_EQ(trailer.size(), 400);
    EXPECT_EQ(r[0], cabecalho);
    EXPECT_EQ(r[1], detalhe);
    EXPECT_EQ(r[2], trailer);

    // Any other pair of instructions: no penalty text.
    const auto outro = gera({com(l, {{"INSTRUCAO_2", "1"}})}, 1, ex_gera_remessa_cobranca_sicoob);
    ASSERT_EQ(outro.size(), 3);
    // "1" is not taken as "01": the instructions are compared as text, and the whole area of 200
    // positions stays blank although the row still has a fine and interest.
    EXPECT_EQ(trecho(outro[2], 195, 394), rep(' ', 200));
}
