/*
 * Converts between UTF-16 text and Windows-1252, one code unit to one byte, so input and output
 * have equal lengths. A single table for 0x80..0x9F serves both directions: decoding indexes it,
 * encoding searches it.
 */
#include "frame/cp1252.h"

#include <array>

namespace cobranca {

namespace {

// 0x80..0x9F; 0 marks the five undefined bytes, which decode to the C1 control of the same value.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString deCp1252(QByteArrayView bytes) {
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar* destino = texto.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = b;
        // Byte 0x80 reads entry 0 and becomes U+20AC; byte 0x81 finds 0 and stays U+0081.
        if (b >= 0x80 && b <= 0x9F && kFaixa80[b - 0x80] != 0) c = kFaixa80[b - 0x80];
        destino[i] = QChar(c);
    }
    return texto;
}

unsigned char ByteCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    // The position found gives the byte: U+2013 is entry 22, hence 0x96.
    for (int k = 0; k < 32; ++k)
        if (kFaixa80[k] == c && c != 0) return static_cast<unsigned char>(0x80 + k);
    // Undefined bytes round-trip as their C1 controls.
    if (c >= 0x80 && c <= 0x9F && kFaixa80[c - 0x80] == 0) return static_cast<unsigned char>(c);
    // U+0080 also ends here, since its byte belongs to U+20AC.
    return '?';
}

QByteArray paraCp1252(QStringView texto) {
    QByteArray bytes(texto.size(), Qt::Uninitialized);
    char* destino = bytes.data();
    for (qsizetype i = 0; i < texto.size(); ++i)
        destino[i] = static_cast<char>(ByteCp1252(texto[i].unicode()));
    return bytes;
}

void acrescentaCp1252(QStringView texto, QByteArray& destino) {
    const qsizetype antes = destino.size();
    destino.resize(antes + texto.size());
    // Taken after the resize, which may move the storage.
    char* d = destino.data() + antes;
    const char16_t* s = reinterpret_cast<const char16_t*>(texto.data());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = s[i];
        d[i] = static_cast<char>(c < 0x80 ? static_cast<unsigned char>(c) : ByteCp1252(c));
    }
}

}  // namespace cobranca
