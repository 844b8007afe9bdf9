#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include "frame/formatacao.h"

using namespace cobranca;
using namespace Qt::Literals::StringLiterals;

namespace {

std::string s(const QString& t) {
    return t.toStdString();
}

}  // namespace

TEST(Formatacao, FormataCampo) {
    struct Caso {
        QString texto;
        QChar tipo;
        bool trunca;
        int largura;
        QString esperado;
    };
    const Caso casos[] = {
        {"  12 ", u'N', true, 5, "00012"},
        {"123456", u'N', true, 4, "1234"},  // an over-long number loses its rightmost digits
        {"", u'N', true, 3, "000"},
        {"AB", u'A', true, 4, "AB  "},
        {"ABCDE", u'A', false, 3, "ABCDE"},
        {"ABCDE", u'A', true, 3, "ABC"},
        {"12.5", u'N', true, 6, "0012.5"},  // never checked for digits
        {" ab ", u'X', true, 5, "ab"},      // any other kind only trims
        {"abcdef", u'X', true, 3, "abc"},
        {"x", u'a', true, 3, "x"},                // the kind is case-sensitive
        {"\t12\r\n\x01", u'N', true, 4, "0012"},  // control characters are trimmed too
        {QString(QChar(0x00A0)) + "1", u'A', true, 3, QString(QChar(0x00A0)) + "1 "},
        {"abc", u'A', true, 0, ""},
        {"abc", u'N', false, -2, "abc"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataCampo(c.texto, c.tipo, c.trunca, c.largura), c.esperado)
            << s(c.texto) << " " << c.largura;
}

TEST(Formatacao, CompletaEEspacos) {
    EXPECT_EQ(CompletaZeros("12345", 3), "12345");
    EXPECT_EQ(CompletaZeros("7", 3), "007");
    EXPECT_EQ(CompletaZeros(" 7", 3), "0 7");  // no trimming
    EXPECT_EQ(CompletaEspacos("", 2), "  ");
    EXPECT_EQ(CompletaEspacos(" a", 4), " a  ");
    EXPECT_EQ(CompletaEspacos("abcdef", 4), "abcdef");
    EXPECT_EQ(Espacos(0), "");
    EXPECT_EQ(Espacos(-3), "");
    EXPECT_EQ(Espacos(3), "   ");
}

TEST(Formatacao, SomenteDigitos) {
    EXPECT_EQ(SomenteDigitos("12.345-6/7"), "1234567");
    EXPECT_EQ(SomenteDigitos("CPF abc"), "");
    EXPECT_EQ(SomenteDigitos(QString(QChar(0x0663)) + "4"), "4");  // other scripts' digits go
}

TEST(Formatacao, RemoveAcentosExemplos) {
    EXPECT_EQ(RemoveAcentos("AÇÃO é ü"), "ACAO e u");
    EXPECT_EQ(RemoveAcentos("LINGÜIÇA Lingüiça"), "LINGUICA Linguica");
    EXPECT_EQ(RemoveAcentos("D'ÁVILA"), "D AVILA");
    EXPECT_EQ(RemoveAcentos(""), "");
}

// The table as the bank files know it, written out group by group.
TEST(Formatacao, RemoveAcentosTabelaInteira) {
    QMap<char16_t, char16_t> tabela;
    auto grupo = [&](char16_t para, std::initializer_list<char16_t> de) {
        for (char16_t c : de) tabela.insert(c, para);
    };
    grupo(' ', {0x22, 0x27, 0xA3, 0xA4, 0xA9, 0xAC, 0xB1, 0xB6, 0xBC, 0xBD, 0xBE, 0xBF, 0xDE, 0xF7,
                0xFE, 0x201D, 0x2020, 0x2021});
    grupo('A', {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6});
    grupo('a', {0xA6, 0xAA, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6});
    grupo('C', {0xC7});
    grupo('c', {0xA2, 0xE7});
    grupo('D', {0xD0});
    grupo('E', {0xC8, 0xC9, 0xCA, 0xCB});
    grupo('e', {0xE8, 0xE9, 0xEA, 0xEB});
    grupo('I', {0xA1, 0xCC, 0xCD, 0xCE, 0xCF});
    grupo('i', {0xEC, 0xED, 0xEE, 0xEF});
    grupo('N', {0xD1});
    grupo('n', {0xF1});
    grupo('O', {0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8});
    grupo('o', {0xA7, 0xB0, 0xBA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8});
    grupo('U', {0xD9, 0xDA, 0xDB, 0xDC});
    grupo('u', {0xB5, 0xF9, 0xFA, 0xFB, 0xFC});
    grupo('Y', {0xDD, 0x178});
    grupo('y', {0xA5, 0xFD, 0xFF});
    grupo('b', {0xDF});
    grupo('2', {0xB2});
    grupo('3', {0xB3});
    grupo('R', {0x152});
    grupo('S', {0x153, 0x160});
    grupo('Z', {0x17D});
    grupo('z', {0x17E});
    grupo('f', {0x192});
    ASSERT_EQ(tabela.size(), 95);

    // Every UTF-16 code unit: replaced by the table or left alone, one character each.
    QString todos;
    for (int c = 0; c <= 0xFFFF; ++c) todos.append(QChar(char16_t(c)));
    const QString r = RemoveAcentos(todos);
    ASSERT_EQ(r.size(), todos.size());
    int trocados = 0;
    for (int c = 0; c <= 0xFFFF; ++c) {
        const char16_t esperado = tabela.value(char16_t(c), char16_t(c));
        if (r[c].unicode() != esperado) {
            ADD_FAILURE() << "U+" << std::hex << c << " deu U+" << int(r[c].unicode());
            if (++trocados > 10) break;
        }
    }
    // Named as not in the table: they pass unchanged.
    for (char16_t c : {0xA0, 0xA8, 0xAB, 0xAD, 0xAE, 0xAF, 0xB4, 0xB7, 0xB8, 0xB9, 0xBB, 0xD7,
                       0xF0, 0x201C})
        EXPECT_EQ(RemoveAcentos(QString(QChar(c))), QString(QChar(c))) << std::hex << int(c);
}

// Every UTF-16 code unit: the C0 controls, DEL and the C1 controls become a space, one for
// one; nothing else changes.
TEST(Formatacao, SemControlesTrocaCadaControlePorEspaco) {
    EXPECT_EQ(SemControles(u"Ana\r\nMaria\tda\x01Silva\x7f"_s), u"Ana  Maria da Silva "_s);
    EXPECT_EQ(SemControles(u"\u0085x\u009f"_s), u" x "_s);
    EXPECT_EQ(SemControles(u"Lingüiça €"_s), u"Lingüiça €"_s);
    QString todos;
    for (int c = 0; c <= 0xFFFF; ++c) todos.append(QChar(char16_t(c)));
    const QString r = SemControles(todos);
    ASSERT_EQ(r.size(), todos.size());
    int erros = 0;
    for (int c = 0; c <= 0xFFFF && erros < 10; ++c) {
        const bool controle = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const char16_t esperado = controle ? u' ' : char16_t(c);
        if (r[c].unicode() != esperado) {
            ADD_FAILURE() << "U+" << std::hex << c << " deu U+" << int(r[c].unicode());
            ++erros;
        }
    }
}

TEST(Formatacao, Maiusculas) {
    // QString against QString: Qt 6.4 misjudges some long non-ASCII UTF-8 literals.
    EXPECT_EQ(Maiusculas(u"joão ávila, nº 12"_s), u"JOÃO ÁVILA, Nº 12"_s);
    EXPECT_EQ(Maiusculas(u"œuvre ÿ"_s), u"ŒUVRE Ÿ"_s);
    // No capital in the code page: the letter stays, so the file still gets a letter.
    EXPECT_EQ(Maiusculas(u"µ ß"_s), u"µ ß"_s);
    EXPECT_EQ(RemoveAcentos(Maiusculas(u"joão ávila"_s)), u"JOAO AVILA"_s);
}

TEST(Formatacao, TextoParaNumero) {
    struct Caso {
        QString texto;
        double esperado;
    };
    const Caso casos[] = {
        {"1.234,56", 1234.56}, {"12,5", 12.5}, {" 3 ", 3},    {"-2,25", -2.25},
        {"1.5", 15},  // dots are thousands separators under the decimal comma
        {"abc", -1},           {"", -1},       {"1,2,3", -1}, {"12x", -1},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(TextoParaNumero(c.texto, -1), c.esperado) << s(c.texto);
}

TEST(Formatacao, ArredondaParaOPar) {
    struct Caso {
        double valor;
        int casas;
        double esperado;
    };
    const Caso casos[] = {
        {2.5, 0, 2},   {3.5, 0, 4}, {0.125, 2, 0.12},    {0.375, 2, 0.38},
        {-2.5, 0, -2}, {1.5, 0, 2}, {45.0 / 30, 2, 1.5}, {1e300, 255, 1e300},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(Arredonda(c.valor, c.casas), c.esperado) << c.valor << " " << c.casas;
}

TEST(Formatacao, SeparaTexto) {
    struct Caso {
        QChar separador;
        QString texto;
        QStringList esperado;
    };
    const Caso casos[] = {
        {u'*', "abc", {"abc"}},
        {u'*', "", {""}},  // no separator: the text whole, even empty
        {u'*', "a*b*c", {"a", "b", "c"}},
        {u'*', " um *dois**três", {"um ", "dois", "três"}},  // trimmed before the * goes
        {u'*', "a*", {"a"}},
        {u'*', "*", {}},
        {u'*', "x* y ", {"x", " y "}},  // the rest is added unchanged
        {u';', "a;b", {"a", "b"}},
    };
    for (const Caso& c : casos) {
        QStringList lista{"velho"};
        SeparaTexto(c.separador, c.texto, lista);
        EXPECT_EQ(lista, c.esperado) << s(c.texto);
    }
}
