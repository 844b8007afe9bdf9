/*
 * Runs one prepared statement and converts values in both directions, so callers see the same Qt
 * types on SQLite and PostgreSQL. Values going in pass through paraBanco at bind time; values
 * coming out pass through mapeia, which picks a class for the column and converts by it. The class
 * comes from the column's declared type on SQLite and from the driver's field type otherwise, and
 * is cached per column in classes_. Constructing prepares, and a row must be current before valor
 * is read.
 */
#include "frame/consulta.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlResult>

#include "frame/erro.h"
#include "frame/global_library.h"

namespace cobranca {

namespace {

// The database's own text wins; the general text covers errors where the database gave none.
QString mensagemErro(const QSqlError& erro) {
    const QString texto = erro.databaseText().trimmed();
    return texto.isEmpty() ? erro.text().trimmed() : texto;
}

QDateTime textoParaDataHora(const QString& texto) {
    // ISO text as SQLite keeps it; the time part is optional.
    static const QRegularExpression padrao(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?)");
    // The pattern has no end anchor, so "2024-03-05 14:30:15.123" reads as 14:30:15. Groups that
    // did not match convert to 0, so "2024-03-05" becomes midnight. An impossible date such as
    // 2024-02-30 gives an invalid result, which mapeiaClasse answers by keeping the raw value.
    const auto m = padrao.match(texto);
    if (!m.hasMatch()) return {};
    const QDate data(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return QDateTime(data, hora);
}

QVariant paraInteiro(const QVariant& v) {
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) {
        // Text such as "12.5" fails as an integer and comes back as the double 12.5; "abc" fails
        // both and is returned untouched.
        const double d = v.toDouble(&ok);
        if (!ok) return v;
        return QVariant(d);
    }
    // 2147483647 still comes back as int, 2147483648 as qlonglong.
    if (n >= INT_MIN && n <= INT_MAX) return QVariant(static_cast<int>(n));
    return QVariant(n);
}

}  // namespace

// How a declared type maps, worked out once per column of a statement.
Consulta::Classe Consulta::classifica(const QString& tipoDeclarado) {
    const QString tipo = tipoDeclarado.toUpper();
    if (tipo.isEmpty()) return Classe::Expressao;
    if (tipo.startsWith("DATE") || tipo.startsWith("TIMESTAMP")) return Classe::Data;
    // Searched anywhere in the name, so BIGINT and SMALLINT match as well as INTEGER.
    if (tipo.contains("INT")) return Classe::Inteiro;
    if (tipo.startsWith("NUMERIC") || tipo.startsWith("DECIMAL") || tipo.startsWith("NUMBER")) {
        static const QRegularExpression escala(R"(\(\s*\d+\s*,\s*(\d+)\s*\))");
        const auto m = escala.match(tipo);
        // Only an explicit zero scale means integer: NUMERIC(10,0) is Inteiro, while NUMERIC(15,2)
        // and a plain NUMERIC(10) are Real.
        if (m.hasMatch() && m.captured(1).toInt() == 0) return Classe::Inteiro;
        return Classe::Real;
    }
    if (tipo.startsWith("REAL") || tipo.startsWith("DOUBLE") || tipo.startsWith("FLOAT"))
        return Classe::Real;
    if (tipo.startsWith("BLOB") || tipo.startsWith("BYTEA")) return Classe::Binario;
    return Classe::Texto;
}

QVariant Consulta::mapeiaClasse(const QVariant& bruto, Classe classe) {
    // Must come before the conversions, which would turn a null integer into 0 and a null text
    // into a non-null empty string.
    if (bruto.isNull()) return bruto;
    switch (classe) {
        case Classe::Nenhuma:
        case Classe::Expressao:
            // Expressions: keep what the value is, but dates arrive as Qt date types on
            // PostgreSQL.
            if (bruto.metaType().id() == QMetaType::QDate)
                return QDateTime(bruto.toDate(), QTime());
            if (bruto.metaType().id() == QMetaType::LongLong) return paraInteiro(bruto);
            return bruto;
        case Classe::Data: {
            if (bruto.metaType().id() == QMetaType::QDateTime) return bruto;
            if (bruto.metaType().id() == QMetaType::QDate)
                return QDateTime(bruto.toDate(), QTime());
            const QDateTime dt = textoParaDataHora(bruto.toString());
            // Text that does not parse as a date is handed back as stored instead of being lost as
            // null.
            return dt.isValid() ? QVariant(dt) : bruto;
        }
        case Classe::Inteiro: return paraInteiro(bruto);
        case Classe::Real: {
            bool ok = false;
            const double d = bruto.toDouble(&ok);
            return ok ? QVariant(d) : bruto;
        }
        case Classe::Binario: return bruto.toByteArray();
        case Classe::Texto:
            if (bruto.metaType().id() == QMetaType::QString) return bruto;
            return QVariant(bruto.toString());
    }
    return bruto;
}

QVariant mapeiaTipo(const QVariant& bruto, const QString& tipoDeclarado) {
    return Consulta::mapeiaClasse(bruto, Consulta::classifica(tipoDeclarado));
}

Consulta::Consulta(const QString& sql) : Consulta(conexao(), sql) {}

Consulta::Consulta(QSqlDatabase db, const QString& sql)
    : db_(db), sql_(sql), q_(db), dialeto_(nullptr) {
    if (auto* sessao = TGlobal_Library::instancia();
        sessao && sessao->conectado() && sessao->DBXConnection.connectionName() == db.connectionName())
        dialeto_ = &sessao->dialeto();
    sqlite_ = db_.driverName() == "QSQLITE";
    // Rows can then be read only onwards, and the mode has to be set before execution.
    q_.setForwardOnly(true);
    q_.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // A failed prepare throws here, so bad SQL surfaces on construction, with the native code that
    // callers such as proximoValor test.
    if (!q_.prepare(sql))
        throw ErroBanco(mensagemErro(q_.lastError()), q_.lastError().nativeErrorCode());
}

// Nulls become typed null strings, so they are still bound as NULL. The zero-padded form makes
// text order match time order; milliseconds are dropped.
QVariant Consulta::paraBanco(const QVariant& valor) const {
    if (!sqlite_) return valor;
    // SQLite compares dates as text: keep the same ISO form everywhere.
    if (valor.metaType().id() == QMetaType::QDateTime)
        return valor.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(valor.toDateTime().toString("yyyy-MM-dd HH:mm:ss"));
    // A plain date is bound without a time, so it sorts before any text of the same day that has
    // one.
    if (valor.metaType().id() == QMetaType::QDate)
        return valor.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(valor.toDate().toString("yyyy-MM-dd"));
    return valor;
}

Consulta& Consulta::bind(const QString& nome, const QVariant& valor) {
    q_.bindValue(nome.startsWith(':') ? nome : ":" + nome, paraBanco(valor));
    return *this;
}

Consulta& Consulta::bind(int posicao, const QVariant& valor) {
    q_.bindValue(posicao, paraBanco(valor));
    return *this;
}

Consulta& Consulta::executa() {
    if (!q_.exec())
        throw ErroBanco(mensagemErro(q_.lastError()), q_.lastError().nativeErrorCode());
    executada_ = true;
    return *this;
}

bool Consulta::proxima() {
    // Only a statement never executed is run here. After binding new values, call executa first,
    // or the rows of the earlier run continue.
    if (!executada_) executa();
    return q_.next();
}

QVariant Consulta::valorUnico(const QString& coluna) {
    // Runs afresh on every call, so the same object can be rebound and asked again, as
    // proximoValor does.
    executa();
    if (!q_.next()) return QVariant();
    const QVariant v = coluna.isEmpty() ? valor(0) : valor(coluna);
    // The value is copied out first; finish then frees the result while keeping the statement
    // prepared for the next run.
    q_.finish();
    return v;
}

QVariant Consulta::valor(const QString& coluna) const {
    // The lookup ignores case and takes the first of duplicate names.
    const int i = q_.record().indexOf(coluna);
    if (i < 0) throw ErroBanco(QString("Campo '%1' não encontrado.").arg(coluna));
    return mapeia(i);
}

// Unlike a wrong name, an index out of range does not throw: it gives an invalid QVariant.
QVariant Consulta::valor(int indice) const { return mapeia(indice); }

QSqlRecord Consulta::registro() const {
    QSqlRecord r = q_.record();
    // Before the first row only the structure is there.
    if (q_.isValid())
        for (int i = 0; i < r.count(); ++i) r.setValue(i, mapeia(i));
    return r;
}

int Consulta::colunas() const { return q_.record().count(); }

// The driver reports -1 when it cannot tell the number.
int Consulta::linhasAfetadas() const { return q_.numRowsAffected(); }

QVariant Consulta::mapeia(int indice) const {
    return mapeiaClasse(q_.value(indice), classe(indice));
}

Consulta::Classe Consulta::classe(int indice) const {
    // The declared types hold for every row of every execution: looked up once.
    if (classes_.empty()) classes_.assign(static_cast<size_t>(q_.record().count()), Classe::Nenhuma);
    if (indice < 0 || static_cast<size_t>(indice) >= classes_.size()) return Classe::Expressao;
    // A reference into the cache, so the assignment at the end stores the class for later rows.
    Classe& c = classes_[static_cast<size_t>(indice)];
    if (c != Classe::Nenhuma) return c;
    QString tipo;
    if (sqlite_) {
        const QVariant h = q_.result()->handle();
        // The handle is an untyped pointer inside a QVariant; its type name is checked before the
        // cast reads it.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) {
            auto* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
            if (stmt) {
                // SQLite gives a null declared type for expressions such as COUNT(*); tipo then
                // stays empty and the class is Expressao.
                const char* decl = sqlite3_column_decltype(stmt, indice);
                if (decl) tipo = QString::fromUtf8(decl);
            }
        }
    } else {
        // The names assigned here are ones classifica recognizes: "TIMESTAMP" leads to Data,
        // "DOUBLE" to Real. Other types stay empty and their values pass as Expressao.
        switch (q_.record().field(indice).metaType().id()) {
            case QMetaType::QDate:
            case QMetaType::QDateTime: tipo = "TIMESTAMP"; break;
            case QMetaType::Double: tipo = "DOUBLE"; break;
            case QMetaType::Int:
            case QMetaType::LongLong: tipo = "INTEGER"; break;
            default: break;
        }
    }
    c = classifica(tipo);
    return c;
}

}  // namespace cobranca
