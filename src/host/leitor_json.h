#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "leitor_csv.h"

namespace host {

// A JSON list of objects read one object at a time through a fixed buffer, so that a file of
// any size takes the same memory: the list's brackets and commas are scanned here, each object
// is handed whole to Qt's parser. A leading UTF-8 BOM is dropped. Malformed input raises Falha
// naming the file and, for the JSON itself, the byte where it goes wrong.
class LeitorJson : public ArquivoEmBlocos {
  public:
    explicit LeitorJson(const QString& arquivo);

    // The next object of the list; false after the last one.
    bool proximo(QJsonObject& objeto);
    // Place in the list of the object last read, from 1.
    qsizetype elemento() const { return elemento_; }
    // Back to the first object.
    void reinicia();

  private:
    int toma() {
        const int c = espia();
        if (c >= 0) ++pos_;
        return c;
    }
    void pulaBrancos();
    void fimDaLista();
    [[noreturn]] void invalido(const QString& motivo, qint64 posicao) const;

    qsizetype elemento_ = 0;
    bool terminou_ = false;
    QByteArray objeto_;  // the object being read, as it stands in the file
};

}  // namespace host
