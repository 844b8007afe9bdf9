#pragma once

#include <QByteArray>
#include <QString>

namespace cobranca {

// Windows-1252, the code page of every bank file and of the host's connection text.
QString deCp1252(QByteArrayView bytes);
// Characters the code page cannot represent become its default character '?'.
QByteArray paraCp1252(QStringView texto);
// One character's byte; '?' for one the code page cannot represent.
unsigned char ByteCp1252(char16_t c);
// The same bytes added at the end of destino, whose storage is reused.
void acrescentaCp1252(QStringView texto, QByteArray& destino);

}  // namespace cobranca
