#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A record of a bank file as the bank's own table: fields in position order, each with its
// positions and how it is built. The writer walks the table; a test walks every table of
// every registered layout and checks that the fields are contiguous and fill the record.
namespace cobranca {

class Geracao;

// A field that no table can say (a condition, a sum): a short named function beside the table.
using Regra = QString (*)(Geracao&);

enum Opcao : unsigned {
    EmMaiusculas = 1u,  // upper case before formatting
    SemAcentos = 2u,    // RemoveAcentos after formatting
};

struct Montagem {
    enum class Origem { Literal, Coluna, Regra };
    enum class Forma {
        Exato,  // as it comes (a literal, a rule that builds the whole field, "as delivered")
        N,      // FormataCampo kind N to the width, cut
        A,      // FormataCampo kind A to the width, cut
        Z,      // CompletaZeros to the width: fills, never cuts
        S,      // CompletaEspacos to the width: fills, never cuts
    };
    Origem origem = Origem::Literal;
    Forma forma = Forma::Exato;
    QString texto;  // the literal, or the column name
    Regra regra = nullptr;
    int primeiros = 0;  // keep only the first n characters before anything else (0: all)
    int ultimos = 0;    // keep only the last n characters before anything else (0: all)
    unsigned opcoes = 0;
    bool numero = false;          // digits the bank reads as a number, whatever the column
    bool corteDoBanco = false;    // the layout's own cut of a longer number (see UltimosDigitos)
};

// Whether the field holds a number: digits only, zero-filled, never cut to another value.
// The numeric forms over a column the vocabulary says holds numbers (digits, amounts, dates),
// N over any column, and what Numero() marks (a legacy dataset's number, a rule's amount);
// never a literal, nor a value upper-cased for a check letter (BB's X).
bool CampoNumerico(const Montagem& m);

// Building blocks, named as the layout tables write them.
Montagem Literal(const QString& texto);
Montagem Brancos();
Montagem Zeros();
Montagem N(const QString& coluna, unsigned opcoes = 0);
Montagem A(const QString& coluna, unsigned opcoes = 0);
// "COBRANCA" as A 15: a constant formatted like a column.
Montagem LiteralA(const QString& texto);
// CompletaZeros / CompletaEspacos to the width, after an optional cut to the first n.
Montagem Z(const QString& coluna, int primeiros = 0, unsigned opcoes = 0);
Montagem S(const QString& coluna, int primeiros = 0, unsigned opcoes = 0);
// The column's text unchanged: the host delivers it at the field's width.
Montagem ComoVem(const QString& coluna);
Montagem PorRegra(Regra regra, Montagem::Forma forma = Montagem::Forma::Exato, unsigned opcoes = 0);
// The same, keeping only the last n characters first (a counter that outgrows its field).
Montagem Ultimos(int n, Montagem m);
// The same, keeping only the first n characters first (a rule's text cut like a column's).
Montagem Primeiros(int n, Montagem m);
// A number from a column the vocabulary calls text (a bank's title number): see CampoNumerico.
Montagem Numero(Montagem m);
// The last (first) n digits of a number, where the bank's own layout keeps them (a customer
// code, a remittance counter that outgrows its field); on any other numeric field a cut may
// drop leading zeros only.
Montagem UltimosDigitos(int n, Montagem m);
Montagem PrimeirosDigitos(int n, Montagem m);

struct Campo {
    int de;   // first position, from 1
    int ate;  // last position, inclusive
    Montagem montagem;
    int largura() const { return ate - de + 1; }
};

struct Registro {
    QString nome;
    int largura;
    QList<Campo> campos;

    // This record with some fields replaced: each new field takes the place of the fields
    // it overlaps (how a bank's variant is told as differences from its base).
    Registro com(const QString& novoNome, const QList<Campo>& trocas) const;
    // This record followed by more fields (a longer tail).
    Registro mais(const QString& novoNome, int novaLargura, const QList<Campo>& cauda) const;
};

// What is wrong with a table: gaps, overlaps, a width that does not add up, a constant
// that does not fit its field. Empty when the table is sound.
QStringList ConfereRegistro(const Registro& registro);

struct Gerador;

// Every record a layout writes, under the export's layout name, with its bank and generator.
struct LayoutRegistrado {
    QString nome;
    QList<const Registro*> registros;
    int banco = 0;
    const Gerador* gerador = nullptr;
    // Datasets besides its own that the host reads from the database (Q_Parametros, Q_Banco).
    QStringList conjuntosDoBanco;
};
const QList<LayoutRegistrado>& LayoutsRegistrados();
// A static of each layout file registers its tables; the layout catalogue learns of it too.
struct RegistraLayout {
    RegistraLayout(const QString& nome, int banco, const QString& nomeBanco,
                   const Gerador& gerador, QList<const Registro*> registros,
                   QStringList conjuntosDoBanco = {});
};

}  // namespace cobranca
