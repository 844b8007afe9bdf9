// Bradesco CNAB 400/444. Every expected record below is put together from the bank's layout
// table, field by field, with the row's values formatted by hand.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "frame/mensagem.h"
#include "remessa/remessa_bradesco.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;
using teste::rep;
using teste::trecho;

namespace {

// A valid row whose values still need work: accents, lower case and numbers shorter than their
// fields. For instance "sp" must come out as SP and the postal code 1310100 as 01310100. The
// expected records below are the result of exactly this row, so a change here has to be made there
// too.
QVariantMap linhaBase() {
    return {
        {"CODIGO_EMPRESA_BANCO", "4567890"},
        {"NOME_EMPRESA", "Indústria Ação Ltda"},
        {"DATA_REMESSA", "150125"},
        {"NUMERO_REMESSA", "42"},
        {"CARTEIRA_IMPRESSAO", "09"},
        {"PREFIXO_AGENCIA", "1234"},
        {"CONTA_CORRENTE", "98765"},
        {"DIGITO_CONTA_CORRENTE", "4"},
        {"SEU_NUMERO", "00000000070000000000abc12"},
        {"PORCENTAGEM_MULTA_CHAR", "0250"},
        {"NOSSO_NUMERO", "090000012345"},
        {"IMPRIME_BOLETO", "1"},
        {"CODIGO_INSTRUCAO_COBRANCA", "1"},
        {"NUMERO_TITULO", "nf123-01"},
        {"DATA_VENCIMENTO", "280225"},
        {"VALOR", "0000000150075"},
        {"ESPECIE_BOLETO", "DM"},
        {"ACEITE_COBRANCA", "S"},
        {"DATA_EMISSAO", "150125"},
        {"INSTRUCAO_1", "6"},
        {"INSTRUCAO_2", "0"},
        {"VALOR_MORA_DIARIA", "0000000000050"},
        {"DATA_DESCONTO", "000000"},
        {"POSSUE_APENAS_INST_ABATIMENTO", "0"},
        {"TIPO_COBRANCA", "0"},
        {"VALOR_DESCONTO", "0000000000100"},
        {"VALOR_ABATIMENTO", "0000000000000"},
        {"TIPO_INSCRICAO_CLIENTE", "02"},
        {"CPF_CNPJ_CLIENTE", "12345678000195"},
        {"RAZAO_SOCIAL_CLIENTE", "João Ávila Comércio"},
        {"ENDERECO_CLIENTE", "Rua das Flores, 100"},
        {"CIDADE_CLIENTE", "São Paulo"},
        {"UF_CLIENTE", "sp"},
        {"CEP_CLIENTE", "1310100"},
        {"IMPRIME_SACADOR_AVALISTA", "0"},
        {"SACADOR_AVALISTA", "Fundo Garantidor Ômega"},
        {"SEQUENCIAL_LINHA", "2"},
        {"LAYOUT_REMESSA", "1"},
        {"CHAVE_ACESSO_NFE", ""},
        {"TOTAL_LINHAS", "3"},
    };
}

// clang-format off
const QByteArray kCabecalhoBase = QByteArray() + "0" + "1" + "REMESSA" + "01" +
                                  "COBRANCA" + rep(' ', 7) +            // 12-26
                                  "00000000000004567890" +              // 27-46
                                  "INDUSTRIA ACAO LTDA" + rep(' ', 11) + // 47-76
                                  "237BRADESCO" + rep(' ', 7) +         // 77-94
                                  "150125" + rep(' ', 8) + "MX" +       // 95-110
                                  "0000042" + rep(' ', 277) + "000001";  // 111-400

// The detail record linhaBase must give. Positions 21-37 join a fixed 0 with 009, 01234, 0098765
// and 4: the wallet 09, branch 1234 and account 98765, each filled with zeros on the left, then
// the account's digit. Other values are translated: acceptance S becomes A, instruction 6 becomes
// 06, species DM becomes 01.
const QByteArray kDetalheBase =
    QByteArray() + "1" + "00000" + "0" + "00000" + "0000000" + "0" +  // 1-20
    "00090123400987654" +                                             // 21-37
    "00000000070000000000ABC12" +                                     // 38-62
    "000" + "2" + "0250" +                                            // 63-70
    "090000012345" +                                                  // 71-82
    "0000000000" + "2" + "N" + rep(' ', 10) + " " + "2" + "  " +      // 83-108
    "01" + "NF123-01  " + "280225" + "0000000150075" +                // 109-139
    "000" + "00000" + "01" + "A" + "150125" + "06" + "00" +           // 140-160
    "0000000000050" + "000000" +                                      // 161-179
    "0000000000100" + "0000000000000" + "0000000000000" +             // 180-218
    "02" + "12345678000195" +                                         // 219-234
    "JOAO AVILA COMERCIO" + rep(' ', 21) +                            // 235-274
    "RUA DAS FLORES, 100" + rep(' ', 6) +                             // 275-299
    "SAO PAULO" + rep(' ', 4) + "SP" +                                // 300-314
    rep(' ', 12) + "01310100" + rep(' ', 60) + "000002";              // 315-400

// 1 + 393 + 6 = 400 positions; the final number is the row's TOTAL_LINHAS.
const QByteArray kTrailerBase = "9" + rep(' ', 393) + "000003";
// clang-format on

class Bradesco : public ::testing::Test {
  protected:
    // The same path on each call, so every generation within a test writes over the file of the
    // one before.
    QString arquivo() const { return pasta.filePath("CB150101.REM"); }
    // Generates over the rows and returns the records of the file.
    QList<QByteArray> gera(const QList<QVariantMap>& linhas, int seletor = 1) {
        auto p = teste::pedido(linhas, arquivo(), seletor);
        ex_gera_remessa_cobranca_bradesco(p);
        return teste::registros(arquivo());
    }
    // Puts the changes over the base row and returns only the detail record. Unless the file has
    // exactly header, detail and trailer, the result is empty, so the caller's length check fails
    // instead of an index running out of range.
    QByteArray detalheCom(const QVariantMap& mudancas) {
        QVariantMap l = linhaBase();
        for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it) l[it.key()] = it.value();
        const auto r = gera({l});
        return r.size() == 3 ? r[1] : QByteArray();
    }
    // Leaves 17 bytes of old content at the target path. The QFile closes on return, so the text
    // is on disk before a generator opens the same path.
    void escreveLixo() {
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo antigo\r\n");
    }

    QTemporaryDir pasta;
    // Collects the message boxes raised during a test; caixas and conta read them back.
    RoteiroMensagens roteiro;
};

}  // namespace

// The hand-built records are measured first, so a miscounted blank in a constant shows up as a
// wrong length and not as a puzzling mismatch. The other tests compare against these same
// constants.
TEST_F(Bradesco, ArquivoComCabecalhoDetalheETrailer) {
    ASSERT_EQ(kCabecalhoBase.size(), 400);
    ASSERT_EQ(kDetalheBase.size(), 400);
    ASSERT_EQ(kTrailerBase.size(), 400);
    const auto r = gera({linhaBase()});
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], kCabecalhoBase);
    EXPECT_EQ(r[1], kDetalheBase);
    EXPECT_EQ(r[2], kTrailerBase);
    EXPECT_TRUE(roteiro.caixas().isEmpty());
}

// The two rows disagree on the remittance number and on the total, which shows whose value is
// used: 99 or 999 in the output would mean the second row was read. Title and sequence number must
// follow each row.
TEST_F(Bradesco, CabecalhoETrailerDaPrimeiraLinhaDetalhesEmOrdem) {
    QVariantMap l1 = linhaBase();
    // Header, two details and trailer make four records.
    l1["TOTAL_LINHAS"] = "4";
    QVariantMap l2 = linhaBase();
    l2["NUMERO_REMESSA"] = "99";
    l2["TOTAL_LINHAS"] = "999";
    l2["SEQUENCIAL_LINHA"] = "3";
    l2["NUMERO_TITULO"] = "SEGUNDO";
    const auto r = gera({l1, l2});
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(trecho(r[0], 111, 117), "0000042");
    EXPECT_EQ(trecho(r[1], 111, 120), "NF123-01  ");
    EXPECT_EQ(trecho(r[1], 395, 400), "000002");
    EXPECT_EQ(trecho(r[2], 111, 120), "SEGUNDO   ");
    EXPECT_EQ(trecho(r[2], 395, 400), "000003");
    EXPECT_EQ(r[3], "9" + rep(' ', 393) + "000004");
}

// Each case changes a few columns, compares the positions they feed, then requires the rest of the
// record to equal kDetalheBase. A value that spills over its field therefore fails even if the
// field itself looks right.
TEST_F(Bradesco, CamposDoDetalhe) {
    // de and ate are 1-based and inclusive, as in the layout table, and may span several fields,
    // such as 180-218 for three amounts of 13 digits.
    struct Caso {
        const char* nome;
        QVariantMap mudancas;
        int de;
        int ate;
        QByteArray esperado;
    };
    // A bank number that is a dot, zero, empty or blank gives twelve zeros; any other is fitted to
    // twelve characters, with blanks on the right or a cut.
    const QByteArray zeros12 = rep('0', 12);
    // The amounts depend on two columns. With TIPO_COBRANCA 2 the rebate is added to the discount,
    // 1000 + 500 = 1500, and its own field becomes zero; if POSSUE_APENAS_INST_ABATIMENTO is 1, or
    // the type is 0, both stay as given. The fine's flag is 2 only for a percentage above zero. In
    // the last case the opening quote becomes byte 0x93, the closing quote a blank and the Greek
    // letter a question mark, so the text keeps its 13 characters.
    const Caso casos[] = {
        {"sem multa", {{"PORCENTAGEM_MULTA_CHAR", "0000"}}, 66, 70, "00000"},
        {"multa 2,5%", {{"PORCENTAGEM_MULTA_CHAR", "0250"}}, 66, 70, "20250"},
        {"multa vazia", {{"PORCENTAGEM_MULTA_CHAR", ""}}, 66, 70, "00000"},
        {"nosso número ponto", {{"NOSSO_NUMERO", "."}}, 71, 82, zeros12},
        {"nosso número zero", {{"NOSSO_NUMERO", "0"}}, 71, 82, zeros12},
        {"nosso número vazio", {{"NOSSO_NUMERO", ""}}, 71, 82, zeros12},
        {"nosso número brancos", {{"NOSSO_NUMERO", "   "}}, 71, 82, zeros12},
        {"nosso número 10", {{"NOSSO_NUMERO", "0900000123"}}, 71, 82, "0900000123  "},
        {"nosso número 12", {{"NOSSO_NUMERO", "09000001234p"}}, 71, 82, "09000001234P"},
        {"nosso número 13", {{"NOSSO_NUMERO", "0900000123456"}}, 71, 82, "090000012345"},
        {"banco imprime", {{"IMPRIME_BOLETO", "0"}}, 93, 93, "1"},
        {"empresa imprime", {{"IMPRIME_BOLETO", 1}}, 93, 93, "2"},
        {"espécie DM", {{"ESPECIE_BOLETO", "DM"}}, 148, 149, "01"},
        {"espécie NP", {{"ESPECIE_BOLETO", "NP"}}, 148, 149, "02"},
        {"espécie DS", {{"ESPECIE_BOLETO", "DS"}}, 148, 149, "99"},
        {"espécie vazia", {{"ESPECIE_BOLETO", ""}}, 148, 149, "99"},
        {"sem aceite", {{"ACEITE_COBRANCA", "N"}}, 150, 150, "N"},
        {"cobrança descontada soma o abatimento ao desconto",
         {{"TIPO_COBRANCA", "2"},
          {"VALOR_DESCONTO", "0000000001000"},
          {"VALOR_ABATIMENTO", "0000000000500"}},
         180,
         218,
         "0000000001500" + rep('0', 13) + rep('0', 13)},
        {"só abatimento pendente: valores como vêm",
         {{"POSSUE_APENAS_INST_ABATIMENTO", "1"},
          {"TIPO_COBRANCA", "2"},
          {"VALOR_DESCONTO", "0000000001000"},
          {"VALOR_ABATIMENTO", "0000000000500"}},
         180,
         218,
         "0000000001000" + rep('0', 13) + "0000000000500"},
        {"cobrança simples: valores como vêm",
         {{"TIPO_COBRANCA", "0"},
          {"VALOR_DESCONTO", "0000000001000"},
          {"VALOR_ABATIMENTO", "0000000000500"}},
         180,
         218,
         "0000000001000" + rep('0', 13) + "0000000000500"},
        {"nome de 45 cortado em 40",
         {{"RAZAO_SOCIAL_CLIENTE", "abcdefghijabcdefghijabcdefghijabcdefghijklmno"}},
         235,
         274,
         "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ"},
        {"endereço de 30 cortado em 25, depois cidade e UF",
         {{"ENDERECO_CLIENTE", "Avenida Brigadeiro Luis Antoni"},
          {"CIDADE_CLIENTE", "Santana de Parnaíba"}},
         275,
         314,
         "AVENIDA BRIGADEIRO LUIS ASANTANA DE PASP"},
        {"sacador avalista",
         {{"IMPRIME_SACADOR_AVALISTA", "1"}},
         335,
         394,
         "FUNDO GARANTIDOR OMEGA" + rep(' ', 38)},
        {"aspas e letras fora da página de código",
         {{"RAZAO_SOCIAL_CLIENTE", "“Ótimo” Ωmega"}},
         235,
         274,
         QByteArray("\x93OTIMO  ?MEGA", 13) + rep(' ', 27)},
    };
    for (const Caso& c : casos) {
        const QByteArray d = detalheCom(c.mudancas);
        // Also catches the empty result of detalheCom, before any position is read.
        ASSERT_EQ(d.size(), 400) << c.nome;
        EXPECT_EQ(trecho(d, c.de, c.ate), c.esperado) << c.nome;
        // Nothing else moved.
        EXPECT_EQ(d.left(c.de - 1), kDetalheBase.left(c.de - 1)) << c.nome;
        // mid counts from 0, so mid(ate) starts at position ate + 1. For the field 66-70, left(65)
        // and mid(70) cover everything else.
        EXPECT_EQ(d.mid(c.ate), kDetalheBase.mid(c.ate)) << c.nome;
    }
}

// The row's LAYOUT_REMESSA decides the longer detail, not the selector: selector 1 with layout 2
// gives 444 positions, selector 2 with layout 1 stays at 400. Header and trailer keep 400 in every
// case.
TEST_F(Bradesco, Detalhe444PorLinha) {
    const QByteArray chave = "35250112345678000195550010000001231000001234";
    ASSERT_EQ(chave.size(), 44);
    struct Caso {
        const char* nome;
        int seletor;
        // A QVariant, because the column may arrive as the number 2 or as the text "2" and both
        // must work.
        QVariant layout;
        QString chave;
        // What follows position 400: nothing, or 44 digits. A missing key gives 44 zeros, and
        // "123" gets 41 zeros in front.
        QByteArray cauda;
    };
    const Caso casos[] = {
        {"sem chave", 1, 2, "", rep('0', 44)},
        {"com chave", 1, 2, QString::fromLatin1(chave), chave},
        {"chave curta completa com zeros", 2, "2", "123", rep('0', 41) + "123"},
        {"seletor 2 sem LAYOUT_REMESSA 2", 2, 1, QString::fromLatin1(chave), ""},
    };
    for (const Caso& c : casos) {
        QVariantMap l = linhaBase();
        l["LAYOUT_REMESSA"] = c.layout;
        l["CHAVE_ACESSO_NFE"] = c.chave;
        const auto r = gera({l}, c.seletor);
        ASSERT_EQ(r.size(), 3) << c.nome;
        EXPECT_EQ(r[1], kDetalheBase + c.cauda) << c.nome;
        EXPECT_EQ(r[0], kCabecalhoBase) << c.nome;
        EXPECT_EQ(r[2], kTrailerBase) << c.nome;
    }
}

// Selectors 1 and 2 are the ones accepted. 0 has a message of its own; the values above and below
// the range share the general one.
TEST_F(Bradesco, SeletorRecusadoDeixaArquivoVazioEUmaCaixaDeErro) {
    struct Caso {
        int seletor;
        QString texto;
    };
    const Caso casos[] = {
        {0, "Layout \"CNAB240\" não disponível para o Banco Bradesco."},
        {3, "Layout não disponível para o Banco Bradesco."},
        {7, "Layout não disponível para o Banco Bradesco."},
        {-1, "Layout não disponível para o Banco Bradesco."},
    };
    for (const Caso& c : casos) {
        // Drops the box of the previous case, so the count of one below belongs to this selector
        // alone.
        roteiro.limpa();
        // With old content in place, a size of 0 proves that the refusal emptied the file and did
        // not merely leave it untouched.
        escreveLixo();
        auto p = teste::pedido({linhaBase()}, arquivo(), c.seletor);
        ex_gera_remessa_cobranca_bradesco(p);
        ASSERT_TRUE(QFile::exists(arquivo())) << c.seletor;
        EXPECT_EQ(QFileInfo(arquivo()).size(), 0) << c.seletor;
        ASSERT_EQ(roteiro.caixas().size(), 1) << c.seletor;
        // Together with the size check, this says that the single box shown is an error with
        // exactly this text.
        EXPECT_EQ(roteiro.conta(mtErro, c.texto), 1) << c.seletor;
        EXPECT_EQ(roteiro.caixas().first().titulo, ".:: Erro ::.");
    }
}

// If the generator appended, the old line would be record 0 and there would be four records, not
// three.
TEST_F(Bradesco, ArquivoExistenteESubstituido) {
    escreveLixo();
    const auto r = gera({linhaBase()});
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], kCabecalhoBase);
}

// A request without titles still gives a complete file of two records.
TEST_F(Bradesco, SemLinhasCabecalhoVazioETrailer) {
    QVariantMap colunas = linhaBase();
    auto p = teste::pedido({colunas}, arquivo());
    // Only the rows go. The columns taken from the first row stay known, so the generator meets an
    // empty dataset and not a missing column, which would be an exception.
    p.qryRemessaCNAB400.linhas.clear();
    ex_gera_remessa_cobranca_bradesco(p);
    const auto r = teste::registros(arquivo());
    ASSERT_EQ(r.size(), 2);
    // With no row to read, number and date fields are filled with zeros and text fields with
    // blanks; the fixed texts and the sequence 000001 remain.
    EXPECT_EQ(r[0], QByteArray() + "01REMESSA01COBRANCA" + rep(' ', 7) + rep('0', 20) +
                        rep(' ', 30) + "237BRADESCO" + rep(' ', 7) + "000000" + rep(' ', 8) + "MX" +
                        "0000000" + rep(' ', 277) + "000001");
    // Zero although the file has two records: the trailer repeats the TOTAL_LINHAS column and does
    // not count what was written.
    EXPECT_EQ(r[1], "9" + rep(' ', 393) + "000000");
}

// A missing column is an error of the request: an exception, the file keeping what was
// written. A value that does not belong in its column is a refused row: one error box naming
// the value, the column and the row, and an empty file.
TEST_F(Bradesco, ErrosDeDadosNomeiamColunaELinha) {
    struct Caso {
        const char* nome;
        QString coluna;  // removed when valor is null
        QVariant valor;  // put on the second row
        int registros;   // records in the file afterwards (-1: refused, the file empty)
        QStringList naMensagem;
    };
    // Without the header's column nothing is written, hence 0 records; without the detail's column
    // the header is already in the file, hence 1. In the refused cases row 1 is valid and only row
    // 2 is bad, yet the file must end up empty.
    const Caso casos[] = {
        {"coluna do cabeçalho", "NOME_EMPRESA", QVariant(), 0, {"NOME_EMPRESA", "linha 1"}},
        {"coluna do detalhe", "SEQUENCIAL_LINHA", QVariant(), 1, {"SEQUENCIAL_LINHA", "linha 1"}},
        {"multa não numérica",
         "PORCENTAGEM_MULTA_CHAR",
         "2,5%",
         -1,
         {"PORCENTAGEM_MULTA_CHAR", "linha 2", "2,5%"}},
        {"layout não numérico", "LAYOUT_REMESSA", "x", -1, {"LAYOUT_REMESSA", "linha 2"}},
        {"tipo de cobrança não numérico", "TIPO_COBRANCA", "dois", -1, {"TIPO_COBRANCA", "linha 2"}},
        {"imprime boleto não inteiro", "IMPRIME_BOLETO", "1,5", -1, {"IMPRIME_BOLETO", "linha 2"}},
    };
    RoteiroMensagens roteiro;
    for (const Caso& c : casos) {
        QVariantMap l1 = linhaBase();
        QVariantMap l2 = linhaBase();
        // The column has to leave both rows, since the request takes its columns from the first
        // one. The error then names row 1, the first place where it is missed.
        if (c.valor.isNull()) {
            l1.remove(c.coluna);
            l2.remove(c.coluna);
        } else {
            l2[c.coluna] = c.valor;
        }
        auto p = teste::pedido({l1, l2}, arquivo());
        roteiro.limpa();
        QString m;
        try {
            ex_gera_remessa_cobranca_bradesco(p);
            // A normal return is right only for a refused row; a missing column must have thrown
            // by now.
            if (c.registros >= 0) ADD_FAILURE() << c.nome << ": não falhou";
        } catch (const std::exception& e) {
            if (c.registros < 0) ADD_FAILURE() << c.nome << ": exceção em vez da recusa";
            // The text comes from the exception here and from the box further down, so one loop at
            // the end can check either.
            m = QString::fromUtf8(e.what());
        }
        if (c.registros < 0) {
            ASSERT_EQ(roteiro.caixas().size(), 1) << c.nome;
            EXPECT_EQ(roteiro.caixas().first().tipo, mtErro) << c.nome;
            m = roteiro.caixas().first().texto;
            EXPECT_EQ(QFileInfo(arquivo()).size(), 0) << c.nome;
        } else {
            // The exception is the only report of a missing column: no box appears, and the
            // records written before it stay.
            EXPECT_TRUE(roteiro.caixas().isEmpty()) << c.nome;
            EXPECT_EQ(teste::registros(arquivo()).size(), c.registros) << c.nome;
        }
        for (const QString& parte : c.naMensagem)
            EXPECT_TRUE(m.contains(parte)) << c.nome << ": " << m.toStdString();
    }
}

// Two different failures: a file that cannot be opened, whose message must contain the path, and
// one that opens but cannot take the data.
TEST_F(Bradesco, ErrosDeArquivoViramExcecao) {
    auto p = teste::pedido({linhaBase()}, pasta.filePath("nao-existe/CB.REM"));
    try {
        ex_gera_remessa_cobranca_bradesco(p);
        ADD_FAILURE() << "gravou numa pasta que não existe";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("nao-existe/CB.REM")) << e.what();
    }
    // On Linux this device opens normally and fails each write as if the disk were full. Where it
    // does not exist the test is reported as skipped, although the first half has already run.
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "sem /dev/full";
    p.NomeArquivo = "/dev/full";
    EXPECT_THROW(ex_gera_remessa_cobranca_bradesco(p), std::exception);
}
