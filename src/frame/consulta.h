#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <vector>

namespace cobranca {

class Dialeto;

// One statement on a connection (the session's by default), prepared once and executable
// many times with named parameters. Values come back mapped the same way on both backends:
// dates as QDateTime, decimals as double, integers as int (qlonglong when they do not fit),
// whatever the backend stores. Failures raise ErroBanco with the database's message.
class Consulta {
public:
    explicit Consulta(const QString& sql);
    Consulta(QSqlDatabase db, const QString& sql);

    // nome with or without the leading ':'.
    Consulta& bind(const QString& nome, const QVariant& valor);
    // The placeholder at posicao (0: the first in the text).
    Consulta& bind(int posicao, const QVariant& valor);
    Consulta& executa();
    bool proxima();
    // First row's value of a column or null when there is no row. Executes when needed.
    QVariant valorUnico(const QString& coluna = QString());

    QVariant valor(const QString& coluna) const;
    QVariant valor(int indice) const;
    QSqlRecord registro() const;  // current row with mapped values
    int colunas() const;
    int linhasAfetadas() const;
    const QString& sql() const { return sql_; }

    // How a column's declared type maps its values (mapeiaTipo below).
    enum class Classe { Nenhuma, Expressao, Data, Inteiro, Real, Binario, Texto };
    static Classe classifica(const QString& tipoDeclarado);
    static QVariant mapeiaClasse(const QVariant& bruto, Classe classe);

private:
    QVariant mapeia(int indice) const;
    Classe classe(int indice) const;
    QVariant paraBanco(const QVariant& valor) const;

    QSqlDatabase db_;
    QString sql_;
    QSqlQuery q_;
    const Dialeto* dialeto_;
    bool executada_ = false;
    bool sqlite_ = false;
    mutable std::vector<Classe> classes_;  // per column
};

// Maps a value read from a column of the given declared type (SQLite's declared type,
// empty when unknown) to the library's types.
QVariant mapeiaTipo(const QVariant& bruto, const QString& tipoDeclarado);

}  // namespace cobranca
