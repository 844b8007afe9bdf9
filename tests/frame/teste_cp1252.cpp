#include <gtest/gtest.h>

#include "frame/cp1252.h"

using cobranca::deCp1252;
using cobranca::paraCp1252;

TEST(Cp1252, DecodificaAcentosEFaixa80) {
    // Bytes from the code page's table: C3=Ã, E9=é, 80=€, 9C=œ, 81 undefined.
    const QByteArray bytes("\xC3\xE9\x80\x9C\x81", 5);
    const QString texto = deCp1252(bytes);
    ASSERT_EQ(texto.size(), 5);
    EXPECT_EQ(texto[0], QChar(0x00C3));
    EXPECT_EQ(texto[1], QChar(0x00E9));
    EXPECT_EQ(texto[2], QChar(0x20AC));
    EXPECT_EQ(texto[3], QChar(0x0153));
    EXPECT_EQ(texto[4], QChar(0x0081));
}

TEST(Cp1252, CodificaComCaracterPadrao) {
    struct Caso {
        QString texto;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {"AÇÃO", QByteArray("A\xC7\xC3O", 4)},
        {QString(QChar(0x20AC)), QByteArray("\x80", 1)},
        {QString(QChar(0x0416)), "?"},           // Cyrillic: not in the code page
        {QString::fromUtf8("😀"), "??"},        // two UTF-16 units keep the field width
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(paraCp1252(c.texto), c.esperado) << c.texto.toStdString();
}

TEST(Cp1252, IdaEVoltaDeTodosOsBytes) {
    QByteArray todos;
    for (int b = 0; b < 256; ++b) todos.append(static_cast<char>(b));
    EXPECT_EQ(paraCp1252(deCp1252(todos)), todos);
}
