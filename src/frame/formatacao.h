#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The field vocabulary of the bank files. Lengths count UTF-16 code units; bytes are made
// only when a record is written.
namespace cobranca {

// Trims blanks and control characters, then pads by kind: 'A' spaces on the right, 'N' zeros
// on the left, any other kind not at all. With trunca, keeps the first largura characters.
QString FormataCampo(const QString& texto, QChar tipo, bool trunca, int largura);
// Fill up to largura; never trim, never cut.
QString CompletaEspacos(const QString& texto, int largura);
QString CompletaZeros(const QString& texto, int largura);
QString Espacos(int quantidade);
QString SomenteDigitos(const QString& texto);
// Replaces each of the 95 characters of the table by one plain character; the length stays.
QString RemoveAcentos(const QString& texto);
// Each control character (C0, DEL, C1) becomes a space: a record is one line of fixed width.
QString SemControles(const QString& texto);
// Unicode's control characters (category Cc) are exactly these.
inline bool EhControle(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}
// Upper case character by character; a character whose capital the Windows-1252 code page
// cannot hold keeps its own form (µ), so the byte written is still a letter.
QString Maiusculas(const QString& texto);
// The same two changes over characters already in place (a field inside a record).
void MaiusculasEm(QChar* inicio, QChar* fim);
void RemoveAcentosEm(QChar* inicio, QChar* fim);
// Decimal comma: dots are thousands separators and dropped. Never raises.
double TextoParaNumero(const QString& texto, double padrao);
// Rounds to casas decimal places, ties to the even neighbour.
double Arredonda(double valor, int casas);
// Splits texto at separador into lista (cleared first); see the definition for the rules.
void SeparaTexto(QChar separador, const QString& texto, QStringList& lista);

}  // namespace cobranca
