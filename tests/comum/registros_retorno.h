#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

#include "retorno/leiaute_retorno.h"

// Records of bank files built for tests and benchmarks.
namespace teste {

// A record of the given width, blank, with each text written from its position (from 1):
// how a test places the values of a bank's table.
QString registro(std::initializer_list<std::pair<int, QString>> campos, int largura = 400);

// Return files made from a layout's own tables, each field filled with a value of its kind:
// for what walks every registered layout (fuzzing, parse speed). Expected values of a
// layout's own tests come from its bank's positions, not from here.

// A record of the kind: its marks, and each field filled (texts first, so that a number
// inside a text keeps its digits). n varies the values.
QString registroSintetico(const cobranca::TipoRegistro& tipo, int n);

// Header (when the layout has one), detalhes details cycling through its detail kinds,
// trailer; Windows-1252, CR LF.
QByteArray arquivoSintetico(const cobranca::LeiauteRetorno& leiaute, int detalhes);

// The same file as transfers and banks deliver it, each read as the file itself: every line
// without its final blanks, every line with blanks past its width, a line of blanks after the
// last record.
struct VarianteArquivo {
    const char* nome;
    QByteArray bytes;
};
QList<VarianteArquivo> variantesComBrancos(const QByteArray& arquivo);

}  // namespace teste
