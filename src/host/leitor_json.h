#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace host {

// A JSON list of objects read one object at a time through a fixed buffer, so that a file of
// any size takes the same memory: the list's brackets and commas are scanned here, each object
// is handed whole to Qt's parser. A leading UTF-8 BOM is dropped. Malformed input raises Falha
// naming the file and, for the JSON itself, the byte where it goes wrong.
class LeitorJson {
  public:
    explicit LeitorJson(const QString& arquivo);

    // The next object of the list; false after the last one.
    bool proximo(QJsonObject& objeto);
    // Place in the list of the object last read, from 1.
    qsizetype elemento() const { return elemento_; }
    // Back to the first object.
    void reinicia();

    qint64 lidos() const { return base_ + pos_; }
    qint64 tamanho() const { return tamanho_; }

  private:
    int espia() {
        if (pos_ >= fim_ && !enche()) return -1;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    int toma() {
        const int c = espia();
        if (c >= 0) ++pos_;
        return c;
    }
    void pulaBrancos();
    bool enche();
    void fimDaLista();
    [[noreturn]] void invalido(const QString& motivo, qint64 posicao) const;

    QString nome_;
    QFile arquivo_;
    qint64 tamanho_ = 0;
    std::vector<char> buffer_;
    qint64 base_ = 0;  // file offset of buffer_[0]
    qsizetype pos_ = 0;
    qsizetype fim_ = 0;
    qsizetype elemento_ = 0;
    bool terminou_ = false;
    QByteArray objeto_;  // the object being read, as it stands in the file
};

}  // namespace host
