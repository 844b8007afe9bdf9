#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <initializer_list>
#include <span>

// How a return parser reads a record: a table of positions, each with a conversion and the
// staging column (upper case) or working value (lower case) it feeds. A parser file then
// reads like the bank's own table.
namespace cobranca {

enum class ConversaoRetorno {
    Texto,         // the positions, trimmed
    Numero,        // a decimal number; 0 when it does not convert
    Dinheiro,      // Numero / 100: the file holds cents
    DataDDMMAA,    // null for zeros, blanks or an invalid date
    DataDDMMAAAA,  // the same with a four-digit year
};

struct CampoRetorno {
    int de;   // first position, from 1
    int ate;  // last position, inclusive
    ConversaoRetorno conversao;
    const char* destino;
};

// The positions de..ate of a record (whatever of them the record has), not trimmed.
QStringView posicoes(QStringView registro, int de, int ate);

QString TextoRetorno(QStringView texto);
double NumeroRetorno(QStringView texto);
double DinheiroRetorno(QStringView texto);
// A QDate, or null.
QVariant DataRetorno(QStringView texto, ConversaoRetorno conversao);
QVariant converte(QStringView registro, const CampoRetorno& campo);

// The last position a table reads: a shorter record is truncated.
int ultimaPosicao(std::span<const CampoRetorno> campos);

// A whole number that a key or code field holds, or 0 when the value has a fraction or is
// out of range (a key is never guessed from a malformed field).
qint64 chaveDe(double valor);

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

  private:
    QHash<QString, QString> textos_;  // "occurrence|code"
};

}  // namespace cobranca
