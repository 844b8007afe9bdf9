#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

namespace cobranca {

// The few things the two backends do differently. Statements are otherwise plain SQL,
// written once; only what is listed here is asked of the dialect.
class Dialeto {
public:
    enum class Tipo { SQLite, PostgreSQL };

    virtual ~Dialeto() = default;
    virtual Tipo tipo() const = 0;
    QString nome() const { return tipo() == Tipo::SQLite ? "SQLite" : "PostgreSQL"; }

    // Opens the physical connection for SERVER NAME (folder or postgresql:// address).
    virtual void abre(QSqlDatabase& db, const QString& servidor, const QString& usuario,
                      const QString& senha) const = 0;
    // Role, language settings: the first two after-connect statements.
    virtual void habilitaPapel(QSqlDatabase& db) const = 0;
    virtual void parametrosIdioma(QSqlDatabase& db) const = 0;

    // A host routine written the host's way, "SCHEMA.PACOTE.ROTINA" or "SCHEMA.ROTINA",
    // as this backend calls it in SQL.
    virtual QString rotina(const QString& nomeHost) const = 0;
    // FROM-clause item for a host table function called with argumentos (":a, :b").
    virtual QString tabelaRotina(const QString& nomeHost, const QString& argumentos) const = 0;
    // Next value of a sequence "SCHEMA.NOME"; Erro when it does not exist, ErroBanco with the
    // database's message when the database fails (read-only, locked, damaged).
    virtual double proximoValor(QSqlDatabase& db, const QString& sequencia) const = 0;
    // SQL expression of the server's current date and time, and of today's date.
    virtual QString agora() const = 0;
    virtual QString hoje() const = 0;
    // SQL expression of the database user of the session.
    virtual QString usuario() const = 0;
    // A bound value as this backend stores it (SQLite keeps dates as ISO text).
    virtual QVariant paraBanco(const QVariant& valor) const { return valor; }

    static std::unique_ptr<Dialeto> para(const QString& servidor);
    static bool ehPostgres(const QString& servidor);
};

// The host's schemas, each an attached file on SQLite and a real schema on PostgreSQL.
inline const QStringList& esquemasHost() {
    static const QStringList lista{"KORVA", "KORVA_FIN", "KORVA_FIS", "KORVA_MAT", "korva_ven"};
    return lista;
}

}  // namespace cobranca
