#pragma once
// Opening the physical connection, shared by the library's session and by the schema
// tools (which create the database before any session can open it).

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include "frame/dialeto.h"
#include "frame/erro.h"

namespace cobranca {

// On SQLite, the file attached as the library's own schema (cobranca), beside the host's files:
// the main file is the session's own and cannot be attached twice.
inline const QString& arquivoEsquemaProprioSqlite() {
    static const QString nome = QStringLiteral("cobranca_proprio.db");
    return nome;
}

inline bool ehEnderecoPostgres(const QString& servidor) {
    return servidor.startsWith("postgresql://") || servidor.startsWith("postgres://");
}

// Configures db for SERVER NAME. USER NAME and PASSWORD, when given, win over the address's.
// criar: on SQLite, create the folder's files instead of refusing a folder without them.
inline void abreConexaoFisica(QSqlDatabase& db, const QString& servidor, const QString& usuario,
                              const QString& senha, bool criar = false) {
    if (ehEnderecoPostgres(servidor)) {
        const QUrl url(servidor);
        if (!url.isValid() || url.host().isEmpty())
            throw ErroBanco(QString("Endereço PostgreSQL inválido."));
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(usuario.isEmpty() ? url.userName() : usuario);
        db.setPassword(senha.isEmpty() ? url.password() : senha);
        // The server's NOTICEs (a schema dropped "if exists") are not news for a clerk.
        QStringList opcoes{"connect_timeout=10", "options=-cclient_min_messages=warning"};
        const QUrlQuery consulta(url);
        for (const auto& [chave, valor] : consulta.queryItems(QUrl::FullyDecoded))
            if (chave == "sslmode" || chave == "application_name") opcoes << chave + "=" + valor;
        db.setConnectOptions(opcoes.join(';'));
        if (!db.open()) {
            // libpq's reason runs over lines (a hint on the second): one line for the clerk,
            // in words when the server is down or restarting.
            QString motivo = db.lastError().databaseText().simplified();
            if (motivo.contains(QLatin1String("Connection refused")) ||
                motivo.contains(QLatin1String("the database system is")))
                motivo = QStringLiteral(
                    "o servidor não está aceitando conexões (fora do ar ou reiniciando); nada "
                    "foi feito, tente de novo");
            db.close();
            throw ErroBanco(QString("Não foi possível conectar ao PostgreSQL em %1:%2: %3")
                                .arg(url.host())
                                .arg(url.port(5432))
                                .arg(motivo));
        }
        return;
    }

    const QDir pasta(servidor.isEmpty() ? QString(".") : servidor);
    if (!pasta.exists()) {
        if (!criar || !QDir().mkpath(pasta.absolutePath()))
            throw ErroBanco(QString("Pasta do banco de dados não encontrada: %1").arg(servidor));
    }
    if (!criar && !QFileInfo::exists(pasta.filePath("KORVA_FIN.db")))
        throw ErroBanco(
            QString("A pasta %1 não contém o banco de dados (KORVA_FIN.db).").arg(servidor));
    // The main file must be a real file: SQLite only commits atomically across attached
    // files through the main database's super-journal.
    db.setDatabaseName(pasta.filePath("cobranca.db"));
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
    if (!db.open()) {
        const QString motivo = db.lastError().text();
        db.close();
        throw ErroBanco(QString("Não foi possível abrir o banco de dados: %1").arg(motivo));
    }
    QSqlQuery q(db);
    auto executa = [&](const QString& sql) {
        if (!q.exec(sql)) {
            const QString motivo = q.lastError().text();
            q.finish();
            db.close();
            throw ErroBanco(QString("Não foi possível abrir o banco de dados: %1").arg(motivo));
        }
    };
    executa("PRAGMA journal_mode=DELETE");
    for (const QString& esquema : esquemasHost()) {
        // File names come from the fixed schema list; the folder is bound.
        q.prepare(QString("ATTACH DATABASE :arquivo AS %1").arg(esquema));
        q.bindValue(":arquivo", pasta.filePath(esquema + ".db"));
        if (!q.exec()) {
            const QString motivo = q.lastError().text();
            q.finish();
            db.close();
            throw ErroBanco(QString("Não foi possível abrir o banco de dados: %1").arg(motivo));
        }
        executa(QString("PRAGMA %1.journal_mode=DELETE").arg(esquema));
    }
    // The library's own schema: a file of its own beside the host's, created when missing.
    q.prepare("ATTACH DATABASE :arquivo AS cobranca");
    q.bindValue(":arquivo", pasta.filePath(arquivoEsquemaProprioSqlite()));
    if (!q.exec()) {
        const QString motivo = q.lastError().text();
        q.finish();
        db.close();
        throw ErroBanco(QString("Não foi possível abrir o banco de dados: %1").arg(motivo));
    }
    executa("PRAGMA cobranca.journal_mode=DELETE");
}

}  // namespace cobranca
