/*
 * Builds, inspects, empties and removes the reference host schema on either PostgreSQL or a folder
 * of SQLite files. Functions given an open connection pick the backend by its driver, while those
 * given a server name pick it by the form of the address. Building rewrites one neutral table
 * script for the backend and runs it between backend-specific steps whose order matters, since
 * later scripts use what earlier ones made. Scripts go through executaScript, which turns the
 * first database error into ErroBanco. Checking for data and removal open what they need
 * themselves and close it again, so no connection of the caller is involved.
 */
#include "esquema.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <memory>

#include "acompanhamento/esquema_acompanhamento.h"
#include "frame/conexao.h"
#include "frame/dialeto.h"

namespace cobranca::esquema {

namespace {

// Every connection whose driver is not QPSQL is treated as SQLite by the callers of this test.
bool ehPostgres(const QSqlDatabase& db) { return db.driverName() == "QPSQL"; }

// The leading colon makes this a Qt resource path, so the scripts come from inside the program and
// not from disk. One that cannot be opened raises the same exception type as a database error.
QString recurso(const QString& nome) {
    QFile f(":/esquema/" + nome);
    if (!f.open(QIODevice::ReadOnly)) throw ErroBanco("Recurso do esquema ausente: " + nome);
    return QString::fromUtf8(f.readAll());
}

// The driver hands out its handle as a QVariant holding a sqlite3*, so constData points to that
// pointer and the type name is compared before the cast. The handle still belongs to Qt and must
// not be closed here. Any other handle type gives nullptr.
sqlite3* handleSqlite(QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

}  // namespace

// Walks the script once, with i at the next unread character and atual holding the statement so
// far. Only a semicolon met at the top level of the loop ends a statement, as quoted text is
// consumed whole. For example "A; -- x;\nB" gives "A" and "B".
QStringList instrucoesSql(const QString& script) {
    QStringList lista;
    QString atual;
    qsizetype i = 0;
    const qsizetype n = script.size();
    // Copies and advances together. The comment branches move i on their own instead, which is how
    // comments drop out of the result.
    auto copiaAte = [&](qsizetype fim) {
        atual += script.mid(i, fim - i);
        i = fim;
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\'') {
            qsizetype j = i + 1;  // to the closing quote; a doubled one is a quote inside
            while (j < n && (script[j] != u'\'' || (j + 1 < n && script[j + 1] == u'\'')))
                j += script[j] == u'\'' ? 2 : 1;
            // With no closing quote j stops at n, so j + 1 would lie past the end; the minimum
            // then takes the rest of the script as the literal.
            copiaAte(std::min(n, j + 1));
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            // Stops at the line break and not after it, so the break is still copied and keeps the
            // words on both sides apart.
            const qsizetype fim = script.indexOf(u'\n', i);
            i = fim < 0 ? n : fim;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype fim = script.indexOf(QStringLiteral("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
        } else if (c == u'$') {
            // A dollar quote's tag: $$ or $name$; anything else ($1) is plain text.
            qsizetype j = i + 1;
            while (j < n && (script[j].isLetter() || script[j] == u'_')) ++j;
            // Copies the dollar sign alone and resumes right after it, so the characters already
            // looked at are scanned again as ordinary text.
            if (j >= n || script[j] != u'$') {
                copiaAte(i + 1);
                continue;
            }
            // The closing mark must equal the opening one, so in "$a$ x; $$ y; $a$" both
            // semicolons and the inner $$ stay inside one statement. An unclosed body runs to the
            // end of the script.
            const QString marca = script.mid(i, j - i + 1);
            const qsizetype fim = script.indexOf(marca, j + 1);
            copiaAte(fim < 0 ? n : fim + marca.size());
        } else if (c == u';') {
            if (!atual.trimmed().isEmpty()) lista << atual.trimmed();
            atual.clear();
            ++i;
        } else {
            copiaAte(i + 1);
        }
    }
    // The last statement may lack its semicolon.
    if (!atual.trimmed().isEmpty()) lista << atual.trimmed();
    return lista;
}

// No transaction is opened here on either backend. Statements that ran before the failing one
// therefore stay in effect unless the caller has a transaction open around the call.
void executaScript(QSqlDatabase& db, const QString& script, const QString& origem) {
    if (ehPostgres(db)) {
        // One statement at a time: sent whole, the server's first error would be lost behind
        // the first statement's success, and a later one would report its consequence instead.
        QSqlQuery q(db);
        for (const QString& instrucao : instrucoesSql(script)) {
            if (q.exec(instrucao)) continue;
            throw ErroBanco(QStringLiteral("%1: %2 (em: %3)")
                                .arg(origem, q.lastError().databaseText().trimmed(),
                                     instrucao.simplified().left(80)));
        }
        return;
    }
    sqlite3* h = handleSqlite(db);
    // SQLite allocates the message, so it is copied into a QString before being freed, and freed
    // before the throw. It can also stay null on failure, hence the fallback text.
    char* erro = nullptr;
    if (sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const QString mensagem = QString::fromUtf8(erro ? erro : "erro");
        sqlite3_free(erro);
        throw ErroBanco(origem + ": " + mensagem);
    }
}

namespace {

// The neutral table script, made concrete for the backend: BLOB, indexes and sequences are
// written differently.
QString paraBackend(const QString& neutro, bool postgres) {
    // PostgreSQL needs only the column type changed, as it takes the sequence and index statements
    // as written. The other rewrites are for SQLite.
    QString s = neutro;
    static const QRegularExpression sequencia(
        R"(CREATE\s+SEQUENCE\s+([A-Za-z_]+)\.([A-Za-z0-9_]+)\s*;)",
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indice(
        R"(CREATE\s+(UNIQUE\s+)?INDEX\s+([A-Za-z0-9_]+)\s+ON\s+([A-Za-z_]+)\.([A-Za-z0-9_]+))",
        QRegularExpression::CaseInsensitiveOption);
    if (postgres) {
        s.replace(QRegularExpression(R"(\bBLOB\b)"), "BYTEA");
        return s;
    }
    // SQLite has no sequences, so each becomes a counter row: "CREATE SEQUENCE KORVA.SQ_X;" turns
    // into an insert of ('SQ_X', 0, 1) into KORVA.SEQUENCIA. That table must exist before the
    // script runs, which cria sees to.
    s.replace(sequencia, "INSERT INTO \\1.SEQUENCIA (NOME, VALOR, INCREMENTO) VALUES ('\\2', 0, 1);");
    // SQLite wants the schema on the index name and a bare table name, so "INDEX I1 ON KORVA.T1"
    // becomes "INDEX KORVA.I1 ON T1". UNIQUE is carried over when present.
    s.replace(indice, "CREATE \\1INDEX \\3.\\2 ON \\4");
    return s;
}

// Lists schema-qualified names. PostgreSQL answers for all schemas in one query, while in SQLite
// each schema is a database of its own with its own sqlite_master, so they are asked in turn.
QStringList tabelas(QSqlDatabase& db) {
    QStringList lista;
    QSqlQuery q(db);
    if (ehPostgres(db)) {
        q.exec("SELECT table_schema || '.' || table_name FROM information_schema.tables "
               "WHERE table_type = 'BASE TABLE' AND table_schema IN "
               "('korva', 'korva_fin', 'korva_fis', 'korva_mat', 'korva_ven', 'cobranca')");
        while (q.next()) lista << q.value(0).toString();
        return lista;
    }
    for (const QString& esquema : esquemasHost() + QStringList{"cobranca"}) {
        q.exec(QString("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(esquema));
        while (q.next()) lista << esquema + "." + q.value(0).toString();
    }
    return lista;
}

// The files of a SQLite folder: one per host schema and the main one.
QStringList arquivosSqlite() {
    // Both the data check and the removal go by this list, so a schema file left out of it would
    // be neither looked at nor deleted.
    QStringList nomes;
    for (const QString& esquema : esquemasHost()) nomes << esquema + ".db";
    return nomes << arquivoEsquemaProprioSqlite() << QStringLiteral("cobranca.db");
}

// A connection of its own for one look or one change, closed and removed however it ends.
struct ConexaoPropria {
    ConexaoPropria(const QString& servidor, const QString& nome, const QString& usuario,
                   const QString& senha)
        : nome(nome), db(abre(servidor, nome, false, usuario, senha)) {}
    // The order matters: Qt complains of a connection still in use if removeDatabase runs while a
    // QSqlDatabase copy refers to it, so the member is emptied first.
    ~ConexaoPropria() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
    QString nome;
    QSqlDatabase db;
};

// The tables of one SQLite file that hold a row, opened read-only: nothing is created, not
// even the file.
QStringList comDadosSqlite(const QString& arquivo, const QString& esquema) {
    sqlite3* bruto = nullptr;
    const int aberto = sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &bruto,
                                       SQLITE_OPEN_READONLY, nullptr);
    // SQLite can return a handle even when opening fails, and that handle must be closed too.
    // Ownership is therefore taken before the result is checked, which also lets falha read the
    // error text from it.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> h(bruto, sqlite3_close);
    auto falha = [&] {
        return ErroBanco(QStringLiteral("%1: %2").arg(
            arquivo, QString::fromUtf8(h ? sqlite3_errmsg(h.get()) : "sem memória")));
    };
    if (aberto != SQLITE_OK) throw falha();
    // Runs one query and calls linha for each row. Any ending other than SQLITE_DONE raises, so a
    // locked or damaged file is not mistaken for an empty one. The statement is finalized even
    // when an exception passes through.
    auto consulta = [&](const QString& sql, const std::function<void(sqlite3_stmt*)>& linha) {
        sqlite3_stmt* bruta = nullptr;
        if (sqlite3_prepare_v2(h.get(), sql.toUtf8().constData(), -1, &bruta, nullptr) != SQLITE_OK)
            throw falha();
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(bruta, sqlite3_finalize);
        int passo;
        while ((passo = sqlite3_step(st.get())) == SQLITE_ROW) linha(st.get());
        if (passo != SQLITE_DONE) throw falha();
    };
    QStringList tabelas;
    // The underscore is escaped because LIKE would otherwise take it for any character. This
    // leaves out SQLite's internal tables, such as sqlite_sequence.
    consulta(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
             [&](sqlite3_stmt* st) {
                 tabelas << QString::fromUtf8(
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
             });
    QStringList comDados;
    for (const QString& tabela : tabelas) {
        // Building the schema fills these tables with counter rows, so counting them would make a
        // newly created database look as if it held data.
        if (tabela.compare(QLatin1String("SEQUENCIA"), Qt::CaseInsensitive) == 0) continue;
        bool temLinha = false;
        consulta(QStringLiteral("SELECT 1 FROM \"%1\" LIMIT 1").arg(QString(tabela).replace('"', "\"\"")),
                 [&](sqlite3_stmt*) { temLinha = true; });
        if (temLinha) comDados << esquema + "." + tabela;
    }
    return comDados;
}

}  // namespace

QStringList tabelasComDados(const QString& servidor, const QString& usuario,
                            const QString& senha) {
    QStringList comDados;
    if (!ehEnderecoPostgres(servidor)) {
        const QDir pasta(servidor);
        // A file that does not exist counts as holding nothing. The schema name is the file name
        // without its last three characters, so KORVA_FIN.db reports under KORVA_FIN; the
        // application's own schema file is named explicitly.
        for (const QString& arquivo : arquivosSqlite())
            if (QFileInfo::exists(pasta.filePath(arquivo)))
                comDados << comDadosSqlite(pasta.filePath(arquivo),
                                           arquivo == arquivoEsquemaProprioSqlite()
                                               ? QStringLiteral("cobranca")
                                               : arquivo.chopped(3));
        return comDados;
    }
    ConexaoPropria c(servidor, QStringLiteral("esquema_confere"), usuario, senha);
    for (const QString& tabela : tabelas(c.db)) {
        QSqlQuery q(c.db);
        if (!q.exec("SELECT 1 FROM " + tabela + " LIMIT 1"))
            throw ErroBanco(tabela + ": " + q.lastError().databaseText().trimmed());
        // PostgreSQL keeps unquoted names in lower case, so they are raised to give
        // korva_fin.retorno as KORVA_FIN.RETORNO.
        if (q.next()) comDados << tabela.toUpper();
    }
    return comDados;
}

void apaga(const QString& servidor, const QString& usuario, const QString& senha) {
    if (!ehEnderecoPostgres(servidor)) {
        const QDir pasta(servidor);
        for (const QString& arquivo : arquivosSqlite()) {
            QFile::remove(pasta.filePath(arquivo));
            // A journal left beside a new file would be rolled back into it.
            QFile::remove(pasta.filePath(arquivo + "-journal"));
        }
        return;
    }
    ConexaoPropria c(servidor, QStringLiteral("esquema_apaga"), usuario, senha);
    QStringList esquemas;
    for (const QString& esquema : esquemasHost()) esquemas << esquema.toLower();
    esquemas << QStringLiteral("cobranca");
    QSqlQuery q(c.db);
    // One statement drops all the schemas, so either every one goes or none does. IF EXISTS lets
    // it run on a database that has only some of them, or none.
    if (!q.exec("DROP SCHEMA IF EXISTS " + esquemas.join(", ") + " CASCADE"))
        throw ErroBanco(q.lastError().databaseText().trimmed());
}

QSqlDatabase abre(const QString& servidor, const QString& nomeConexao, bool criar,
                  const QString& usuario, const QString& senha) {
    // The connection is registered with Qt under nomeConexao, and reusing a name replaces the
    // connection that held it. Whoever receives the result has to remove that name in the end, as
    // ConexaoPropria does.
    QSqlDatabase db =
        QSqlDatabase::addDatabase(ehEnderecoPostgres(servidor) ? "QPSQL" : "QSQLITE", nomeConexao);
    abreConexaoFisica(db, servidor, usuario, senha, criar);
    return db;
}

void cria(QSqlDatabase& db) {
    const bool postgres = ehPostgres(db);
    if (postgres) {
        executaScript(db, recurso("postgresql/antes.sql"), "postgresql/antes.sql");
    } else {
        // These counter tables come before tabelas.sql, because on SQLite the sequence statements
        // of that script become inserts into them.
        QString sequencias;
        for (const QString& esquema : esquemasHost())
            sequencias += QString("CREATE TABLE %1.SEQUENCIA (NOME VARCHAR(60) PRIMARY KEY, "
                                  "VALOR BIGINT NOT NULL, INCREMENTO BIGINT NOT NULL DEFAULT 1);\n")
                              .arg(esquema);
        executaScript(db, sequencias, "sequências");
    }
    executaScript(db, paraBackend(recurso("tabelas.sql"), postgres), "tabelas.sql");
    const QString pasta = postgres ? "postgresql" : "sqlite";
    executaScript(db, recurso(pasta + "/depois.sql"), pasta + "/depois.sql");
    acompanhamento::criaEsquema(db);
    // The rights are granted last, once the follow-up tables they refer to have been created.
    if (postgres) {
        QSqlQuery q(db);
        for (const QString& sql : acompanhamento::direitosEsquema("korva_user"))
            if (!q.exec(sql)) throw ErroBanco("cobranca: " + q.lastError().databaseText().trimmed());
    }
}

void limpaDados(QSqlDatabase& db) {
    const QStringList lista = tabelas(db);
    if (ehPostgres(db)) {
        // Naming all tables in one TRUNCATE with CASCADE makes their foreign keys and order
        // irrelevant. RESTART IDENTITY reaches only sequences owned by a column, so the
        // free-standing ones are restarted by the statements added below.
        QString script = "TRUNCATE " + lista.join(", ") + " RESTART IDENTITY CASCADE;\n";
        QSqlQuery q(db);
        q.exec("SELECT sequence_schema || '.' || sequence_name FROM information_schema.sequences "
               "WHERE sequence_schema IN ('korva', 'korva_fin', 'korva_fis', 'korva_mat', 'korva_ven', "
               "'cobranca')");
        while (q.next()) script += "ALTER SEQUENCE " + q.value(0).toString() + " RESTART;\n";
        executaScript(db, script, "limpeza");
        return;
    }
    QString script;
    // A counter row is what defines a sequence on SQLite, so it is set back to 0 and kept;
    // deleting it would remove the sequence itself.
    for (const QString& tabela : lista)
        script += tabela.endsWith(".SEQUENCIA") ? "UPDATE " + tabela + " SET VALOR = 0;\n"
                                                : "DELETE FROM " + tabela + ";\n";
    executaScript(db, script, "limpeza");
}

}  // namespace cobranca::esquema
