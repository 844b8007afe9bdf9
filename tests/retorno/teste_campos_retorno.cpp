/*
 * Pins the low-level readers behind the return import with tables of inputs and expected results.
 * Raw UTF-16 text goes through the conversions to text, number, money and date, and record fields
 * are cut by position and then converted. The remaining tests cover what is built on those values:
 * keys, digit strings, the table that turns reason codes into text, and the index that finds a key
 * by number and account. Bad input is expected to give zero, null or empty text, not an error.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "retorno/campos_retorno.h"
#include "retorno/contexto_importacao.h"
#include "retorno/importa_retorno_bradesco.h"

using namespace cobranca;

TEST(ConversoesRetorno, TextoNumeroDinheiro) {
    EXPECT_EQ(TextoRetorno(u"  AB C  "), "AB C");
    // One text goes to both readers, so a row also fixes their relation: money is the number with
    // two implied decimals.
    struct Caso {
        const char16_t* texto;
        double numero;
        double dinheiro;
    };
    // A letter anywhere makes the whole field 0: "00001A2345" does not stop at the A and give 1.
    const Caso casos[] = {
        {u"0000000012345", 12345, 123.45},
        {u"  42 ", 42, 0.42},
        {u"", 0, 0},
        {u"      ", 0, 0},
        {u"00001A2345", 0, 0},
        {u"ABCDEFGHIJKLM", 0, 0},
        {u"0000000000001", 1, 0.01},
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(NumeroRetorno(c.texto), c.numero)
            << QString::fromUtf16(c.texto).toStdString();
        EXPECT_DOUBLE_EQ(DinheiroRetorno(c.texto), c.dinheiro)
            << QString::fromUtf16(c.texto).toStdString();
    }
}

TEST(ConversoesRetorno, Datas) {
    struct Caso {
        const char16_t* texto;
        ConversaoRetorno conversao;
        QDate data;  // invalid: null
    };
    // The century depends on the two-digit year: 99 gives 1999 and 30 gives 2030. The length must
    // suit the conversion, so "150125" is a date under DataDDMMAA and null under DataDDMMAAAA.
    const Caso casos[] = {
        {u"150125", ConversaoRetorno::DataDDMMAA, QDate(2025, 1, 15)},
        {u" 150125 ", ConversaoRetorno::DataDDMMAA, QDate(2025, 1, 15)},
        {u"311299", ConversaoRetorno::DataDDMMAA, QDate(1999, 12, 31)},
        {u"010130", ConversaoRetorno::DataDDMMAA, QDate(2030, 1, 1)},
        {u"290224", ConversaoRetorno::DataDDMMAA, QDate(2024, 2, 29)},
        {u"000000", ConversaoRetorno::DataDDMMAA, QDate()},
        {u"", ConversaoRetorno::DataDDMMAA, QDate()},
        {u"      ", ConversaoRetorno::DataDDMMAA, QDate()},
        {u"310299", ConversaoRetorno::DataDDMMAA, QDate()},
        {u"290223", ConversaoRetorno::DataDDMMAA, QDate()},
        {u"15O125", ConversaoRetorno::DataDDMMAA, QDate()},
        {u"1501", ConversaoRetorno::DataDDMMAA, QDate()},
        {u"15012025", ConversaoRetorno::DataDDMMAAAA, QDate(2025, 1, 15)},
        {u"00000000", ConversaoRetorno::DataDDMMAAAA, QDate()},
        {u"150125", ConversaoRetorno::DataDDMMAAAA, QDate()},
    };
    for (const auto& c : casos) {
        const QVariant v = DataRetorno(c.texto, c.conversao);
        const std::string texto = QString::fromUtf16(c.texto).toStdString();
        if (c.data.isValid()) {
            EXPECT_EQ(v.toDate(), c.data) << texto;
        } else {
            EXPECT_TRUE(v.isNull()) << texto;
        }
    }
}

TEST(ConversoesRetorno, PosicoesDeRegistroCurto) {
    const QString r = "12345";
    // Positions count from 1 and include both ends. A range running past the record is cut to what
    // is there, so 4 to 9 gives "45", and one starting past it is empty.
    EXPECT_EQ(posicoes(r, 2, 3).toString(), "23");
    EXPECT_EQ(posicoes(r, 4, 9).toString(), "45");
    EXPECT_TRUE(posicoes(r, 6, 9).isEmpty());
    EXPECT_EQ(converte(r, {10, 20, ConversaoRetorno::Dinheiro, Valor("X")}).toDouble(), 0.0);
    EXPECT_TRUE(converte(r, {10, 15, ConversaoRetorno::DataDDMMAA, Valor("X")}).isNull());
}

TEST(ConversoesRetorno, ChaveSoDeNumeroInteiro) {
    EXPECT_EQ(chaveDe(1001), 1001);
    EXPECT_EQ(chaveDe(0), 0);
    // A fraction, or a value too large for an integer key, gives 0, which a caller cannot tell
    // from a key of 0.
    EXPECT_EQ(chaveDe(12.5), 0);
    EXPECT_EQ(chaveDe(1e300), 0);
}

TEST(ConversoesRetorno, DigitosComoNumero) {
    EXPECT_EQ(digitosComoNumero(u"0000055-5"), "555");
    // Separators and letters drop out, then leading zeros: 0900000012345 becomes 900000012345.
    // "000" keeps one zero, while text without digits stays empty.
    EXPECT_EQ(digitosComoNumero(u"09/00000012345-P"), "900000012345");
    EXPECT_EQ(digitosComoNumero(u"000"), "0");
    EXPECT_EQ(digitosComoNumero(u"."), "");
    EXPECT_EQ(digitosComoNumero(u""), "");
}

// The Bradesco reason table, as the bank lists it.
TEST(MotivosBradesco, TabelaCompleta) {
    const TabelaMotivos& t = MotivosBradesco();
    // The total catches a lost or added entry that the sampled rows would not touch.
    EXPECT_EQ(t.quantidade(), 125);
    struct Caso {
        int ocorrencia;
        const char16_t* codigo;
        const char* descricao;  // nullptr: none
    };
    const Caso casos[] = {
        {2, u"00", "Ocorrência aceita"},
        {2, u"53", "Nº de inscrição do Sacador/avalista inválidos  (CPF/CGC)"},
        {2, u"73", "Débito não agendado -  Data de vencimento inválida"},
        {2, u"86", "Seu número do documento inválido"},
        {3, u"07", "Agência/conta/Digito - |Inválido"},
        {3, u"73", "Débito não agendado - Data de vencimento inválida"},
        {3, u"75", "Débito não agendado - Tipo de número de inscrição do debitado inválido"},
        {9, u"10", "Baixa comandada pelo cliente"},
        {10, u"00", "Baixa Comandada"},
        {10, u"15", "Título excluído"},
        {24, u"48", "CEP inválido"},
        {27, u"42", "Código para baixa/devolução via Telebradesco inválido"},
        {27, u"85", "Título com pagamento vinculado"},
        {28, u"08", "Custas de protesto"},
        {30, u"15", "Característica da cobrança imcopátivel"},
        {30, u"31", "Concessão de desconto já existente ( Desconto anterior )"},
        {30, u"85", "Título com Pagamento Vinculado"},
        {32, u"48", "CEP Inválido"},
        {32, u"86", "Seu número inválido"},
        {35, u"81", "Tentativas esgotadas, baixado"},
        {35, u"82", "Tentativas esgotadas, pendente"},
        // The same code means different things under different occurrences.
        {3, u"21", "Espécie do Título inválida"},
        {2, u"21", "Espécie do Título inválido"},
        {3, u"00", nullptr},
        {6, u"00", nullptr},
        {9, u"00", nullptr},
        {2, u"0", nullptr},
    };
    for (const auto& c : casos) {
        const QString d = t.descricao(c.ocorrencia, c.codigo);
        if (c.descricao)
            EXPECT_EQ(d, QString::fromUtf8(c.descricao)) << c.ocorrencia;
        else
            EXPECT_TRUE(d.isNull()) << c.ocorrencia;
    }
}

TEST(MotivosBradesco, CampoLidoEmPares) {
    const TabelaMotivos& t = MotivosBradesco();
    struct Caso {
        int ocorrencia;
        const char16_t* campo;
        const char* texto;
    };
    // The field is cut into pairs from its start. A blank pair adds nothing. An unknown one adds
    // an empty text, with a separator only if there is text before it: "0899" ends in ", " while
    // "990810" has none in front. "08 10" splits into "08", " 1" and "0", hence two separators.
    const Caso casos[] = {
        {2, u"00                  ", "Ocorrência aceita"},
        {6, u"00000000000000000000", ""},
        {6, u"0810                ", ""},
        {3, u"0899                ", "Nosso número inválido, "},
        {3, u"  0810              ", "Nosso número inválido, Carteira inválida"},
        {3, u"990810", "Nosso número inválido, Carteira inválida"},
        {3, u"08  10", "Nosso número inválido, Carteira inválida"},
        {3, u"08 10", "Nosso número inválido, , "},
        {3, u"", ""},
        {28, u"030408", "Tarifa de sustação, Tarifa de protesto, Custas de protesto"},
        {10, u"0000", "Baixa Comandada, Baixa Comandada"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(t.descreve(c.ocorrencia, c.campo), QString::fromUtf8(c.texto))
            << QString::fromUtf16(c.campo).toStdString();
}

TEST(IndiceNumeros, TextoExatoEContaEMenorChave) {
    IndiceNumeros i;
    // The larger key goes in first, so getting 1004 for "900" shows that the smallest key wins,
    // not the first added.
    i.acrescenta(u"900", 1005, 12);
    i.acrescenta(u"900", 1004, 11);
    // The fourth argument is a second account for the entry: a search with account 10 finds it as
    // well.
    i.acrescenta(u"4242", 1006, 20, 10);
    i.acrescenta(u"9000", 1, 11);
    i.ordena();
    EXPECT_EQ(i.busca(u"900"), 1004);
    // A given account passes over entries of other accounts, even with a smaller key. Numbers
    // match as whole text, so "9000" with key 1 does not answer for "900".
    EXPECT_EQ(i.busca(u"900", 12), 1005);
    EXPECT_EQ(i.busca(u"900", 99), 0);
    EXPECT_EQ(i.busca(u"4242", 10), 1006);
    EXPECT_EQ(i.busca(u"90"), 0);
    EXPECT_EQ(i.busca(u""), 0);
}
