// Numbers written from text: trimmed, zero-filled, refused with row and column when they are no
// number or do not fit, never cut into another number. One row per layout and field, through
// the generator's export as the ERP calls it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "cobranca/exportacoes.h"
#include "frame/mensagem.h"
#include "remessa/gerador.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;

namespace {

// Every vocabulary column with a value its layouts take; the cases change one or two.
QVariantMap linhaValida() {
    QVariantMap l = teste::linhaDoVocabulario();
    l["CODIGO_EMPRESA_BANCO"] = "0123456";
    l["IDENTIFICACAO_EMPRESA_COBRANCA"] = "1";
    l["NOSSO_NUMERO"] = "1";
    l["TOTAL_LINHAS"] = "3";
    l["SEQUENCIAL_LINHA"] = "2";
    return l;
}

struct Caso {
    const char* layout;
    QVariantMap mudancas;
    QString coluna;      // refused naming this column (or these positions of a rule)
    int registro = 1;    // else: this record of the file holds esperado at de..ate
    int de = 0, ate = 0;
    QByteArray esperado;
};

Caso recusa(const char* layout, QVariantMap mudancas, const QString& coluna) {
    return {layout, std::move(mudancas), coluna, 1, 0, 0, {}};
}
Caso grava(const char* layout, QVariantMap mudancas, int de, int ate, QByteArray esperado,
           int registro = 1) {
    return {layout, std::move(mudancas), {}, registro, de, ate, std::move(esperado)};
}

}  // namespace

TEST(Numeros, NumerosDeTextoNuncaViramOutroNumero) {
    const Caso casos[] = {
        // A trailing blank is no tenfold amount; a short "as delivered" amount is zero-filled.
        grava("bradesco", {{"VALOR", "150075 "}}, 127, 139, "0000000150075"),
        grava("brasil", {{"VALOR", "150075 "}}, 127, 139, "0000000150075"),
        grava("voiter", {{"VALOR", "150075"}}, 127, 139, "0000000150075"),
        // A one-position currency takes the value; a two-digit one is refused.
        grava("caixa", {{"MOEDA", "09"}}, 394, 394, "9"),
        recusa("daycoval", {{"MOEDA", "10"}}, "MOEDA"),
        recusa("sofisa", {{"MOEDA", "10"}}, "MOEDA"),
        recusa("votorantim", {{"MOEDA", "10"}}, "MOEDA"),
        recusa("banconordeste", {{"MOEDA", "10"}}, "MOEDA"),
        recusa("bic", {{"MOEDA", "10"}}, "MOEDA"),
        recusa("correspondente_autbank", {{"MOEDA", "10"}}, "MOEDA"),
        // Letters in a bank's title number; wallets, codes and keys longer than their field.
        recusa("santander", {{"NOSSO_NUMERO", "12A"}}, "NOSSO_NUMERO"),
        recusa("itau_jan00", {{"CARTEIRA_IMPRESSAO", "1090"}}, "CARTEIRA_IMPRESSAO"),
        grava("itau_jan00", {{"CARTEIRA_IMPRESSAO", " 109"}}, 84, 86, "109"),
        recusa("ubspactual", {{"CARTEIRA_IMPRESSAO", "1090"}}, "CARTEIRA_IMPRESSAO"),
        recusa("brasil", {{"CARTEIRA_IMPRESSAO", "117"}}, "CARTEIRA_IMPRESSAO"),
        recusa("banestes", {{"CARTEIRA_IMPRESSAO", "123"}}, "CARTEIRA_IMPRESSAO"),
        recusa("prosper", {{"CARTEIRA_IMPRESSAO", "123"}}, "CARTEIRA_IMPRESSAO"),
        recusa("prosper", {{"CODIGO_EMPRESA_BANCO", "1234567890123"}}, "CODIGO_EMPRESA_BANCO"),
        recusa("correspondente_autbank", {{"CARTEIRA_IMPRESSAO", "31"}}, "CARTEIRA_IMPRESSAO"),
        recusa("bic", {{"IDENTIFICACAO_EMPRESA_COBRANCA", "338100451207"}},
               "IDENTIFICACAO_EMPRESA_COBRANCA"),
        recusa("paulista", {{"IDENTIFICACAO_EMPRESA_COBRANCA", "338100451207"}},
               "IDENTIFICACAO_EMPRESA_COBRANCA"),
        recusa("itau_jan00", {{"VALOR_ABATIMENTO", "12345678901234567"}}, "VALOR_ABATIMENTO"),
        recusa("bradesco",
               {{"LAYOUT_REMESSA", "2"},
                {"CHAVE_ACESSO_NFE", "3525011234567800019555001000000123100000123499"}},
               "CHAVE_ACESSO_NFE"),
        // Leading zeros are no digits of the value: they go, the value stays.
        grava("bradesco", {{"VALOR", "000000000150075"}}, 127, 139, "0000000150075"),
        // The first Sicredi generator takes the customer code whole; the second keeps its last
        // five digits, as its bank asks.
        recusa("sicredi", {{"CODIGO_CLIENTE", "1234567"}, {"IMPRIME_BOLETO", "1"}},
               "CODIGO_CLIENTE"),
        grava("sicrediv1", {{"CODIGO_CLIENTE", "1234567"}, {"IMPRIME_BOLETO", "1"}}, 335, 339,
              "34567"),
        // A negative net value is refused, never written without its sign.
        recusa("vale_cred",
               {{"VALOR", "1000"}, {"VALOR_DESCONTO", "1500"}, {"TIPO_COBRANCA", "2"},
                {"POSSUE_APENAS_INST_ABATIMENTO", "0"}},
               "127-139"),
        // The daily interest percentage: digits with two implied decimals ("0010" is 0,10 %),
        // the same number to every layout that reads it.
        grava("indusval", {{"PORCENTAGEM_MORA_DIARIA", "0010"}}, 161, 173, "0000000000010"),
        grava("indusval", {{"PORCENTAGEM_MORA_DIARIA", " 33"}}, 161, 173, "0000000000033"),
        recusa("indusval", {{"PORCENTAGEM_MORA_DIARIA", "0,033"}}, "PORCENTAGEM_MORA_DIARIA"),
        // Sicoob: the month's rate in ten-thousandths of a percent, 0,03 % x 30 = 0,9000 %.
        grava("sicoob", {{"PORCENTAGEM_MORA_DIARIA", "0003"}}, 161, 166, "009000"),
        grava("sicoob", {{"PORCENTAGEM_MORA_DIARIA", "0333"}}, 161, 166, "999000"),
        grava("sicoob", {{"PORCENTAGEM_MORA_DIARIA", ""}}, 161, 166, "000000"),
        recusa("sicoob", {{"PORCENTAGEM_MORA_DIARIA", "0334"}}, "PORCENTAGEM_MORA_DIARIA"),
        recusa("sicoob", {{"PORCENTAGEM_MORA_DIARIA", "0,033"}}, "PORCENTAGEM_MORA_DIARIA"),
        // CNAB 240 segment P (record 3): interest code "2" for any rate above zero.
        grava("cnab240", {{"PORCENTAGEM_MORA_DIARIA", "0001"}}, 118, 118, "2", 2),
        grava("cnab240", {{"PORCENTAGEM_MORA_DIARIA", "0000"}}, 118, 118, "0", 2),
        grava("cnab240", {{"PORCENTAGEM_MORA_MES", "0090"}}, 127, 141, "000000000000090", 2),
        recusa("cnab240", {{"PORCENTAGEM_MORA_DIARIA", "0,10"}}, "PORCENTAGEM_MORA_DIARIA"),
        recusa("cnab240", {{"PORCENTAGEM_MORA_MES", "0,99"}}, "PORCENTAGEM_MORA_MES"),
        // One-position fields take the value; letter wallets stay letters.
        grava("fibra", {{"CARTEIRA_IMPRESSAO", "09"}}, 108, 108, "9"),
        grava("fibra", {{"CARTEIRA_IMPRESSAO", "D"}}, 108, 108, "D"),
        recusa("fibra", {{"CARTEIRA_IMPRESSAO", "12"}}, "CARTEIRA_IMPRESSAO"),
        grava("sicoob", {{"MOEDA", "09"}}, 193, 193, "9"),
        recusa("sicoob", {{"MOEDA", "10"}}, "MOEDA"),
        grava("citibank", {{"MOEDA", "09"}}, 394, 394, "9"),
        recusa("hsbc", {{"MOEDA", "10"}}, "MOEDA"),
        grava("rural", {{"CARTEIRA_IMPRESSAO", "09"}}, 108, 108, "9"),
        recusa("bic", {{"TIPO_COBRANCA", "10"}}, "108-108"),
        recusa("citibank", {{"TIPO_COBRANCA", "12"}}, "108-108"),
        grava("cnab240", {{"TIPO_INSCRICAO_EMPRESA", "2"}}, 18, 18, "2", 0),
        // Wallets and protest days too long for their field are refused, short ones zero-filled.
        grava("sicoob", {{"CARTEIRA_IMPRESSAO", "1"}}, 107, 108, "01"),
        recusa("sicoob", {{"CARTEIRA_IMPRESSAO", "123"}}, "CARTEIRA_IMPRESSAO"),
        grava("voiter", {{"CARTEIRA_IMPRESSAO", "9"}}, 84, 86, "009"),
        recusa("voiter", {{"CARTEIRA_IMPRESSAO", "1090"}}, "CARTEIRA_IMPRESSAO"),
        recusa("cnab240", {{"DIAS_PROTESTO", "123"}}, "DIAS_PROTESTO"),
        // Numbers the layouts padded with blanks are zero-filled: never a blank in a number.
        grava("voiter", {{"INSTRUCAO_1", "6"}}, 157, 158, "06"),
        grava("voiter", {{"DIAS_PROTESTO", "5"}}, 392, 393, "05"),
        grava("brasil", {{"TIPO_INSCRICAO_CLIENTE", "2"}}, 219, 220, "02"),
        grava("fibra", {{"INSCRICAO_EMPRESA", "12345678901"}}, 4, 17, "00012345678901"),
        grava("votorantim", {{"CODIGO_EMPRESA_BANCO", "0123456"}}, 30, 37, "00123456"),
        recusa("votorantim", {{"CODIGO_EMPRESA_BANCO", "123456789"}}, "CODIGO_EMPRESA_BANCO"),
        grava("rural", {{"TIPO_INSCRICAO_CLIENTE", "2"}, {"CARTEIRA_IMPRESSAO", "1"}}, 219, 220,
              "02"),
        // Kobold: the number with its check digit is refused when it outgrows the field (cut,
        // the digit would go); "." is no number.
        recusa("kobold", {{"NOSSO_NUMERO", "1234567890"}}, "063-072"),
        grava("kobold", {{"NOSSO_NUMERO", "."}}, 63, 72, "0000000000"),
        // Blanks around the numbers of industrial_brasilv3's 157-192 never reach the file.
        grava("industrial_brasilv3", {{"INSTRUCAO_1", " 6"}}, 157, 158, "06"),
        grava("industrial_brasilv3", {{"VALOR_MORA_DIARIA", "42 "}}, 161, 173, "0000000000042"),
        grava("industrial_brasilv3", {{"VALOR_DESCONTO", " 1500"}}, 180, 192, "0000000001500"),
        // An amount the bank takes without its first digit is the amount, not its characters.
        grava("banestes", {{"VALOR_MORA_DIARIA", "42"}}, 162, 173, "000000000042"),
        grava("paulista", {{"VALOR_MORA_DIARIA", "42"}}, 161, 173, "0000000000042"),
        recusa("banestes", {{"VALOR_MORA_DIARIA", "1234567890123"}}, "VALOR_MORA_DIARIA"),
        // A fine rate too large for its field is refused, never written as another one.
        recusa("sicoob", {{"PORCENTAGEM_MULTA", "100"}}, "167-172"),
        recusa("banconordeste", {{"PORCENTAGEM_MULTA", "100"}}, "032-033"),
        // The legacy layouts' own columns.
        grava("real", {{"AGENCIA", "03381"}}, 19, 22, "3381"),
        recusa("real", {{"VALOR_TOTAL", "12,50"}}, "VALOR_TOTAL"),
        recusa("real", {{"NUMERO_TITULO_BANCO", "26000004713"}}, "NUMERO_TITULO_BANCO"),
        recusa("itau", {{"CONTA", "1234567"}}, "CONTA"),
        grava("itau", {{"CONTA", "123"}}, 24, 28, "00123"),
    };
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("remessa.rem");
    RoteiroMensagens roteiro;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.mudancas.keys().join(",").toStdString() +
                     " " + c.mudancas.first().toString().toStdString());
        const std::string simbolo = std::string(kPrefixoGerador) + c.layout;
        auto gera = reinterpret_cast<FnGeraRemessa>(dlsym(RTLD_DEFAULT, simbolo.c_str()));
        ASSERT_NE(gera, nullptr);
        const bool legado = QByteArray(c.layout) == "real" || QByteArray(c.layout) == "itau";
        QVariantMap linha = legado ? teste::linhaLegada(c.layout) : linhaValida();
        for (auto it = c.mudancas.cbegin(); it != c.mudancas.cend(); ++it)
            linha[it.key()] = it.value();
        auto p = teste::pedido({linhaValida()}, arquivo);
        if (legado) {
            p.Q_ArquivoReal.acrescenta(linha);
            p.Q_ArquivoItau.acrescenta(linha);
        }
        else {
            p = teste::pedido({linha}, arquivo);
        }
        p.Q_Parametros.acrescenta({{"RAZAO_SOCIAL", "X"}});
        p.Q_Banco.acrescenta({{"CODIGO_BANCO", "453"}});
        roteiro.limpa();
        gera(p);
        if (!c.coluna.isEmpty()) {
            ASSERT_EQ(roteiro.caixas().size(), 1);
            const QString texto = roteiro.caixas().first().texto;
            EXPECT_EQ(roteiro.caixas().first().tipo, mtErro);
            EXPECT_TRUE(texto.contains(c.coluna)) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("linha 1"))) << texto.toStdString();
            EXPECT_EQ(QFileInfo(arquivo).size(), 0);
        } else {
            EXPECT_TRUE(roteiro.caixas().isEmpty())
                << roteiro.caixas().first().texto.toStdString();
            const QList<QByteArray> r = teste::registros(arquivo);
            ASSERT_GT(r.size(), c.registro);
            EXPECT_EQ(teste::trecho(r[c.registro], c.de, c.ate), c.esperado);
        }
    }
}

// Banco do Brasil's occurrence code read as the number it is: " 1" is a registration, with
// its fine record, as "01" is.
TEST(Numeros, OcorrenciaComBrancoEhORegistro) {
    QTemporaryDir pasta;
    RoteiroMensagens roteiro;
    auto gera = reinterpret_cast<FnGeraRemessa>(
        dlsym(RTLD_DEFAULT, (std::string(kPrefixoGerador) + "brasil").c_str()));
    ASSERT_NE(gera, nullptr);
    QList<QList<QByteArray>> arquivos;
    for (const char* codigo : {"01", " 1", "02"}) {
        QVariantMap l = linhaValida();
        l["CODIGO_INSTRUCAO_COBRANCA"] = codigo;
        l["PORCENTAGEM_MULTA"] = "2";
        const QString arquivo = pasta.filePath(QStringLiteral("bb%1.rem").arg(arquivos.size()));
        auto p = teste::pedido({l}, arquivo);
        gera(p);
        EXPECT_TRUE(roteiro.caixas().isEmpty());
        arquivos << teste::registros(arquivo);
    }
    EXPECT_EQ(arquivos[1], arquivos[0]);
    // A write-off has no fine record: the registration's file is one record longer.
    EXPECT_EQ(arquivos[0].size(), arquivos[2].size() + 1);
}

// A percentage that is not in the vocabulary's digits is refused, by the titles check and by
// the generator, with words that say the format.
TEST(Numeros, PorcentagemDeMoraDizOFormato) {
    const QString forma = QStringLiteral("dígitos com duas casas implícitas, 0010 para 0,10 %");
    QVariantMap linha = linhaValida();
    linha["PORCENTAGEM_MORA_DIARIA"] = "0,033";
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("remessa.rem");
    auto p = teste::pedido({linha}, arquivo);
    const ColunaTitulo* coluna = ColunaDoTitulo(QStringLiteral("PORCENTAGEM_MORA_DIARIA"));
    ASSERT_NE(coluna, nullptr);
    const ProblemaTitulo problema = ProblemaDoTitulo(*coluna, linha["PORCENTAGEM_MORA_DIARIA"]);
    EXPECT_TRUE(problema.esperado.contains(forma)) << problema.esperado.toStdString();

    RoteiroMensagens roteiro;
    auto gera = reinterpret_cast<FnGeraRemessa>(
        dlsym(RTLD_DEFAULT, (std::string(kPrefixoGerador) + "indusval").c_str()));
    ASSERT_NE(gera, nullptr);
    gera(p);
    ASSERT_EQ(roteiro.caixas().size(), 1);
    const QString caixa = roteiro.caixas().first().texto;
    EXPECT_TRUE(caixa.contains(forma)) << caixa.toStdString();
    EXPECT_TRUE(caixa.contains(QStringLiteral("PORCENTAGEM_MORA_DIARIA"))) << caixa.toStdString();
    EXPECT_EQ(QFileInfo(arquivo).size(), 0);
}
