#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <initializer_list>
#include <span>

// How a return parser reads a record: a table of positions, each with a conversion and the
// staging column or named working value it feeds. A parser file then reads like the bank's
// own table.
namespace cobranca {

// In a field table a number, an amount or a date that is not blank and does not convert
// exactly makes the record unreadable (converte raises Erro naming the field); the functions
// below, for other callers, keep the lenient reading.
enum class ConversaoRetorno {
    Texto,         // the positions, trimmed
    Numero,        // digits (a code, a sequence); blank: 0
    Dinheiro,      // digits, in cents; blank: 0
    DataDDMMAA,    // blank or zeros: null
    DataDDMMAAAA,  // the same with a four-digit year
    Chave,         // a key inside a free text (seu número): its number, or 0 when it has none
};

// Where a field goes: a column of the staging line, or a value that only the resolution
// steps read (the title key, the account number, the reason codes...).
struct Destino {
    enum class Tipo { Coluna, Valor };
    Tipo tipo;
    const char* nome;
};
constexpr Destino Coluna(const char* nome) {
    return {Destino::Tipo::Coluna, nome};
}
constexpr Destino Valor(const char* nome) {
    return {Destino::Tipo::Valor, nome};
}

struct CampoRetorno {
    int de;   // first position, from 1
    int ate;  // last position, inclusive
    ConversaoRetorno conversao;
    Destino destino;
};

// The positions de..ate of a record (whatever of them the record has), not trimmed.
QStringView posicoes(QStringView registro, int de, int ate);

QString TextoRetorno(QStringView texto);
double NumeroRetorno(QStringView texto);
double DinheiroRetorno(QStringView texto);
// A whole number read exactly: an integer while it fits, else the digits without their leading
// zeros; text that is not all digits, its lenient reading when that is whole (else 0).
// Identifiers and codes are read this way, never through a double.
QVariant InteiroRetorno(QStringView texto);
// A QDate, or null.
QVariant DataRetorno(QStringView texto, ConversaoRetorno conversao);
// The field of a record, converted as its table says; Erro when it does not convert.
QVariant converte(QStringView registro, const CampoRetorno& campo);

// The last position a table reads: a shorter record is truncated.
int ultimaPosicao(std::span<const CampoRetorno> campos);

// A whole number that a key or code field holds, or 0 when the value has a fraction or is
// out of range (a key is never guessed from a malformed field).
qint64 chaveDe(double valor);
// The same of a value as read: an integer as it is, anything else through chaveDe(double).
qint64 chaveDe(const QVariant& valor);

// The bank's reasons for an occurrence: (occurrence, two-character code) -> description.
struct MotivoRetorno {
    int ocorrencia;
    const char* codigo;
    const char* descricao;
};

class TabelaMotivos {
  public:
    TabelaMotivos(std::initializer_list<MotivoRetorno> motivos);
    explicit TabelaMotivos(std::span<const MotivoRetorno> motivos);

    // Null when the table has no text for the pair.
    QString descricao(int ocorrencia, QStringView codigo) const;
    // The reason field as the bank writes it: trimmed, cut in pairs from its start; each pair
    // that is not blank adds ", " once the text has begun, then its description if any.
    QString descreve(int ocorrencia, QStringView campo) const;
    qsizetype quantidade() const { return textos_.size(); }
    // This table with some texts replaced or added: a bank that words a few reasons its way.
    TabelaMotivos com(std::initializer_list<MotivoRetorno> trocas) const;
    // Keys given more than once ("occurrence|code"): a table typed from the bank's list
    // must have none.
    const QStringList& repetidos() const { return repetidos_; }

  private:
    QHash<QString, QString> textos_;  // "occurrence|code"
    QStringList repetidos_;
};

}  // namespace cobranca
