#pragma once

#include <QFile>
#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

namespace host {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool utf8Valido(const unsigned char* s, size_t n);

// A text file read through a fixed buffer, from its start past a UTF-8 BOM: what the CSV and
// JSON readers share.
class ArquivoEmBlocos {
  public:
    qint64 lidos() const { return arquivo_.pos() - (fim_ - pos_); }
    qint64 tamanho() const { return tamanho_; }

  protected:
    explicit ArquivoEmBlocos(const QString& arquivo);
    // Back to the first byte after the BOM.
    void recomeca();
    // The next byte, not taken; -1 at the end of the file.
    int espia() {
        if (pos_ >= fim_ && !enche()) return -1;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    bool enche();

    QString nome_;
    QFile arquivo_;
    qint64 tamanho_ = 0;
    std::vector<char> buffer_;
    qsizetype pos_ = 0;
    qsizetype fim_ = 0;
};

// A CSV file read one record at a time through a fixed buffer, so that a file of any size
// takes the same memory. RFC 4180: comma-separated, fields in double quotes may hold commas,
// quotes ("") and line breaks; records end in CR LF (a bare LF is taken too); blank lines are
// skipped; a leading UTF-8 BOM is dropped. Text must be UTF-8 without NUL bytes. Malformed
// input raises Falha naming the file and the line.
class LeitorCsv : public ArquivoEmBlocos {
  public:
    explicit LeitorCsv(const QString& arquivo);

    // The next record's fields as text; false after the last record.
    bool proximo(QVariantList& campos);
    // Line of the file where the record last read starts, from 1.
    int linhaRegistro() const { return linhaRegistro_; }
    // Back to the first record.
    void reinicia();

  private:
    void fimDeCampo();
    bool entrega(QVariantList& campos);
    [[noreturn]] void invalido(const QString& motivo, int linha) const;

    int linha_ = 1;
    int linhaRegistro_ = 1;
    std::string bytes_;              // the record's fields, one after the other
    std::vector<size_t> fins_;       // where each field ends in bytes_
    std::vector<bool> naoAscii_;     // a field to check as UTF-8
    size_t inicioCampo_ = 0;
};

}  // namespace host
