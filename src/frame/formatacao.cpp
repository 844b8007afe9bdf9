/*
 * Shapes text and numbers for fixed-width records: trimming, padding, cutting, replacing accents
 * and control characters, raising to capitals, reading decimal-comma numbers, rounding and
 * splitting lists. The replacement table is spread at compile time into an array for the first 256
 * characters, and the rest are searched in the table itself. The character-changing functions scan
 * first and copy the string at the first character that may change, then hand the remainder to the
 * in-place versions where these exist. Those replace one character by one, so field positions
 * hold.
 */
#include "frame/formatacao.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "frame/cp1252.h"

namespace cobranca {

namespace {

// Blanks and every control character, as the bank files have always been trimmed.
QStringView apara(QStringView s) {
    qsizetype inicio = 0;
    qsizetype fim = s.size();
    while (inicio < fim && s[inicio].unicode() <= 0x20) ++inicio;
    while (fim > inicio && s[fim - 1].unicode() <= 0x20) --fim;
    // The result is a view into the caller's text, which must outlive it.
    return s.sliced(inicio, fim - inicio);
}

struct Troca {
    char16_t de;
    char16_t para;
};

// The replacement table, grouped by the plain character it gives.
// clang-format off
constexpr Troca kTrocas[] = {
    {0x0022, ' '}, {0x0027, ' '}, {0x00A3, ' '}, {0x00A4, ' '}, {0x00A9, ' '}, {0x00AC, ' '},
    {0x00B1, ' '}, {0x00B6, ' '}, {0x00BC, ' '}, {0x00BD, ' '}, {0x00BE, ' '}, {0x00BF, ' '},
    {0x00DE, ' '}, {0x00F7, ' '}, {0x00FE, ' '}, {0x201D, ' '}, {0x2020, ' '}, {0x2021, ' '},
    {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C4, 'A'}, {0x00C5, 'A'},
    {0x00C6, 'A'},
    {0x00A6, 'a'}, {0x00AA, 'a'}, {0x00E0, 'a'}, {0x00E1, 'a'}, {0x00E2, 'a'}, {0x00E3, 'a'},
    {0x00E4, 'a'}, {0x00E5, 'a'}, {0x00E6, 'a'},
    {0x00C7, 'C'},
    {0x00A2, 'c'}, {0x00E7, 'c'},
    {0x00D0, 'D'},
    {0x00C8, 'E'}, {0x00C9, 'E'}, {0x00CA, 'E'}, {0x00CB, 'E'},
    {0x00E8, 'e'}, {0x00E9, 'e'}, {0x00EA, 'e'}, {0x00EB, 'e'},
    {0x00A1, 'I'}, {0x00CC, 'I'}, {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'},
    {0x00EC, 'i'}, {0x00ED, 'i'}, {0x00EE, 'i'}, {0x00EF, 'i'},
    {0x00D1, 'N'},
    {0x00F1, 'n'},
    {0x00D2, 'O'}, {0x00D3, 'O'}, {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D6, 'O'}, {0x00D8, 'O'},
    {0x00A7, 'o'}, {0x00B0, 'o'}, {0x00BA, 'o'}, {0x00F2, 'o'}, {0x00F3, 'o'}, {0x00F4, 'o'},
    {0x00F5, 'o'}, {0x00F6, 'o'}, {0x00F8, 'o'},
    {0x00D9, 'U'}, {0x00DA, 'U'}, {0x00DB, 'U'}, {0x00DC, 'U'},
    {0x00B5, 'u'}, {0x00F9, 'u'}, {0x00FA, 'u'}, {0x00FB, 'u'}, {0x00FC, 'u'},
    {0x00DD, 'Y'}, {0x0178, 'Y'},
    {0x00A5, 'y'}, {0x00FD, 'y'}, {0x00FF, 'y'},
    {0x00DF, 'b'},
    {0x00B2, '2'},
    {0x00B3, '3'},
    {0x0152, 'R'},
    {0x0153, 'S'}, {0x0160, 'S'},
    {0x017D, 'Z'},
    {0x017E, 'z'},
    {0x0192, 'f'},
};
// clang-format on
static_assert(std::size(kTrocas) == 95);

// Latin-1 by index; the few characters above it are looked up in the table.
constexpr std::array<char16_t, 256> montaLatin1() {
    // Zero means "no replacement". troca() passes it on and its callers test for it, so the table
    // cannot map a character to NUL.
    std::array<char16_t, 256> t{};
    for (const Troca& x : kTrocas)
        if (x.de < 256) t[x.de] = x.para;
    return t;
}
constexpr std::array<char16_t, 256> kLatin1 = montaLatin1();

char16_t troca(char16_t c) {
    if (c < 256) return kLatin1[c];
    for (const Troca& x : kTrocas)
        if (x.de == c) return x.para;
    return 0;
}

bool cabeNaPagina(QChar c) {
    // A '?' from ByteCp1252 is read as "not on the page", so a real question mark has to be let
    // through first.
    return c.unicode() == u'?' || ByteCp1252(c.unicode()) != '?';
}

const QLocale& localeVirgula() {
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

}  // namespace

QString FormataCampo(const QString& texto, QChar tipo, bool trunca, int largura) {
    const QStringView t = apara(texto);
    // Negative when the trimmed text is longer than the field; padding is then skipped and the cut
    // below decides.
    const qsizetype falta = largura - t.size();
    if (falta > 0 && (tipo == u'A' || tipo == u'N')) {
        // With largura 5, "12" becomes "12" and three spaces under 'A', and "00012" under 'N'. The
        // buffer starts uninitialized, so each branch must write the whole width.
        QString r(largura, Qt::Uninitialized);
        QChar* d = r.data();
        const QChar enche = tipo == u'A' ? u' ' : u'0';
        if (tipo == u'N') {
            std::fill(d, d + falta, enche);
            std::copy(t.begin(), t.end(), d + falta);
        } else {
            std::copy(t.begin(), t.end(), d);
            std::fill(d + t.size(), d + largura, enche);
        }
        return r;
    }
    // Without trunca a longer text comes back whole, wider than the field. A negative largura cuts
    // to nothing.
    if (trunca && t.size() > largura) return t.first(std::max(largura, 0)).toString();
    // Equal sizes mean nothing was trimmed, so the original string is shared instead of copied.
    return t.size() == texto.size() ? texto : t.toString();
}

QString CompletaEspacos(const QString& texto, int largura) {
    return texto.size() >= largura ? texto : texto + QString(largura - texto.size(), u' ');
}

QString CompletaZeros(const QString& texto, int largura) {
    return texto.size() >= largura ? texto : QString(largura - texto.size(), u'0') + texto;
}

QString Espacos(int quantidade) {
    return quantidade > 0 ? QString(quantidade, u' ') : QString();
}

QString SomenteDigitos(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') r.append(c);
    return r;
}

QString SemControles(const QString& texto) {
    // Read through at(): the copy is made only when a character changes.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (!EhControle(texto.at(i))) continue;
        // The characters before i were already found clean, so the copy is changed from i on.
        QString r = texto;
        for (; i < r.size(); ++i)
            if (EhControle(r.at(i))) r[i] = u' ';
        return r;
    }
    return texto;
}

void RemoveAcentosEm(QChar* inicio, QChar* fim) {
    for (QChar* p = inicio; p != fim; ++p) {
        const char16_t c = p->unicode();
        // The table's lowest entry is 0x22, so the space and the controls can skip the lookup.
        // RemoveAcentos relies on the same bound; a lower entry would need both changed.
        if (c < 0x22) continue;
        if (const char16_t t = troca(c)) *p = QChar(t);
    }
}

QString RemoveAcentos(const QString& texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c < 0x22 || !troca(c)) continue;
        QString r = texto;
        RemoveAcentosEm(r.data() + i, r.data() + r.size());
        return r;
    }
    return texto;
}

void MaiusculasEm(QChar* inicio, QChar* fim) {
    for (QChar* p = inicio; p != fim; ++p) {
        const QChar c = *p;
        if (c.unicode() < 0x80) {
            if (c >= u'a' && c <= u'z') *p = QChar(c.unicode() - 32);
            continue;
        }
        // One character gives one character, so the length holds: ß, which has no single-letter
        // simple capital, comes back as it is.
        const QChar m = c.toUpper();
        if (m == c) continue;
        // The capital of µ is a Greek letter outside the page, so µ stays; ÿ becomes Ÿ, which the
        // page has. A character the page lacks in both forms is still raised.
        if (cabeNaPagina(m) || !cabeNaPagina(c)) *p = m;
    }
}

QString Maiusculas(const QString& texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        // A non-ASCII character starts the copy even if it turns out to have no other capital;
        // that costs a copy and does not change the result.
        if (c < 0x80 && !(c >= u'a' && c <= u'z')) continue;
        QString r = texto;
        MaiusculasEm(r.data() + i, r.data() + r.size());
        return r;
    }
    return texto;
}

double TextoParaNumero(const QString& texto, double padrao) {
    QString s = apara(texto).toString();
    // "1.234,56" becomes "1234,56" and is read as 1234.56. A dot is not taken as a decimal point:
    // "1.5" gives 15.
    s.remove(u'.');
    if (s.isEmpty()) return padrao;
    bool ok = false;
    const double v = localeVirgula().toDouble(s, &ok);
    // Text that is no number, or whose value is not finite, gives padrao.
    return ok && std::isfinite(v) ? v : padrao;
}

double Arredonda(double valor, int casas) {
    const double escala = std::pow(10.0, casas);
    const double ampliado = valor * escala;
    // Beyond 2^52 a double has no fraction left to round; past the range nothing to do.
    if (!std::isfinite(ampliado) || std::fabs(ampliado) >= 4503599627370496.0) return valor;
    // nearbyint follows the current rounding mode, by default ties to even: 0.125 at 2 places goes
    // to 12.5, then 12, then 0.12.
    return std::nearbyint(ampliado) / escala;
}

// With ';', "a*;;b " gives "a" and "b ". Pieces that end in a separator are trimmed, lose their
// asterisks and are dropped when empty; the text after the last separator is added as it stands.
// Text without a separator becomes the single item, even when empty.
void SeparaTexto(QChar separador, const QString& texto, QStringList& lista) {
    lista.clear();
    if (!texto.contains(separador)) {
        lista.append(texto);
        return;
    }
    qsizetype inicio = 0;
    for (qsizetype pos = texto.indexOf(separador); pos >= 0;
         pos = texto.indexOf(separador, inicio)) {
        // The +1 takes the separator along with the piece. A blank separator then falls to the
        // trimming, an asterisk to the removal below, and another one to the chop.
        QString pedaco = apara(QStringView(texto).sliced(inicio, pos - inicio + 1)).toString();
        pedaco.remove(u'*');
        // A piece never keeps its separator, whatever the separator is.
        if (pedaco.endsWith(separador)) pedaco.chop(1);
        if (!pedaco.isEmpty()) lista.append(pedaco);
        inicio = pos + 1;
    }
    if (inicio < texto.size()) lista.append(texto.mid(inicio));
}

}  // namespace cobranca
