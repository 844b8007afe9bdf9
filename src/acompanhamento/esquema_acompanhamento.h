#pragma once
// The library's own tables (schema cobranca): what was sent to the banks and how each return
// line answered it. Header-only so that the reference schema tool, which does not link the
// library, creates exactly what the library creates on first use.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "frame/erro.h"

namespace cobranca::acompanhamento {

// Statements in creation order, every one safe to run again.
inline QStringList comandosEsquema(bool postgres) {
    const QString tabelas[] = {
        // One per remittance file written whole. DATA_REMESSA: the file's own date.
        "REMESSA_ENVIADA ("
        "ID_REMESSA_ENVIADA BIGINT NOT NULL PRIMARY KEY, "
        "ARQUIVO VARCHAR(500), "
        "RESUMO_ARQUIVO VARCHAR(64), "
        "CODIGO_EMPRESA INTEGER, "
        "CODIGO_BANCO INTEGER, "
        "SEQUENCIAL_CONTA_CORRENTE BIGINT, "
        "NUMERO_CONTA VARCHAR(20), "
        "LEIAUTE VARCHAR(60), "
        "SELETOR INTEGER, "
        "DATA_HORA TIMESTAMP, "
        "DATA_REMESSA DATE, "
        "REGISTROS INTEGER, "
        "TITULOS INTEGER, "
        "VALOR_TOTAL NUMERIC(17,2))",
        // One per title row of a remittance; account, company and date repeated from the
        // remittance so that the report reads one index.
        "TITULO_ENVIADO ("
        "ID_REMESSA_ENVIADA BIGINT NOT NULL, "
        "REGISTRO INTEGER NOT NULL, "
        "CODIGO_EMPRESA INTEGER, "
        "CODIGO_BANCO INTEGER, "
        "BANCO_CORRESPONDENTE INTEGER, "
        "SEQUENCIAL_CONTA_CORRENTE BIGINT, "
        "NUMERO_CONTA VARCHAR(20), "
        "DATA_REMESSA DATE, "
        "SEQUENCIAL_TITULO_RECEBER BIGINT, "
        "NOSSO_NUMERO VARCHAR(30), "
        "NOSSO_NUMERO_BASE VARCHAR(30), "
        "SEU_NUMERO VARCHAR(30), "
        "NUMERO_TITULO VARCHAR(30), "
        "INSTRUCAO VARCHAR(10), "
        "VALOR NUMERIC(15,2), "
        "DATA_VENCIMENTO DATE, "
        "PRIMARY KEY (ID_REMESSA_ENVIADA, REGISTRO))",
        // One per imported return line: the line's answer and the title row it answers
        // (null: no remittance sent it).
        "RESPOSTA_BANCO ("
        "ID_ARQUIVO_RETORNO BIGINT NOT NULL PRIMARY KEY, "
        "SEQUENCIAL_RETORNO BIGINT NOT NULL, "
        "ID_REMESSA_ENVIADA BIGINT, "
        "REGISTRO INTEGER, "
        "CODIGO_EMPRESA INTEGER, "
        "CODIGO_BANCO INTEGER, "
        "NUMERO_CONTA VARCHAR(20), "
        "LINHA INTEGER, "
        "SEQUENCIAL_TITULO_RECEBER BIGINT, "
        "NOSSO_NUMERO VARCHAR(30), "
        "SEU_NUMERO VARCHAR(30), "
        "CODIGO_OCORRENCIA INTEGER, "
        "DESCRICAO_OCORRENCIA VARCHAR(200), "
        "MOTIVO_REJEICAO VARCHAR(2000), "
        "LIQUIDA INTEGER DEFAULT 0, "
        "DATA_MOVIMENTO DATE, "
        "VALOR_PAGO NUMERIC(15,2), "
        "VALOR_DESCONTO NUMERIC(15,2), "
        "VALOR_ACRESCIMO NUMERIC(15,2))",
    };
    struct Indice {
        const char* nome;
        const char* tabela;
        const char* colunas;
    };
    static const Indice indices[] = {
        {"IX_TITULO_ENVIADO_CONTA", "TITULO_ENVIADO", "CODIGO_EMPRESA, NUMERO_CONTA, DATA_REMESSA"},
        {"IX_TITULO_ENVIADO_TITULO", "TITULO_ENVIADO", "SEQUENCIAL_TITULO_RECEBER"},
        {"IX_TITULO_ENVIADO_NOSSO", "TITULO_ENVIADO", "NOSSO_NUMERO"},
        {"IX_TITULO_ENVIADO_NOSSO_BASE", "TITULO_ENVIADO", "NOSSO_NUMERO_BASE"},
        {"IX_TITULO_ENVIADO_SEU", "TITULO_ENVIADO", "SEU_NUMERO"},
        {"IX_RESPOSTA_BANCO_TITULO", "RESPOSTA_BANCO", "ID_REMESSA_ENVIADA, REGISTRO"},
        {"IX_RESPOSTA_BANCO_RETORNO", "RESPOSTA_BANCO", "SEQUENCIAL_RETORNO"},
        {"IX_RESPOSTA_BANCO_CONTA", "RESPOSTA_BANCO", "CODIGO_EMPRESA, NUMERO_CONTA, DATA_MOVIMENTO"},
    };
    QStringList comandos;
    if (postgres) comandos << "CREATE SCHEMA IF NOT EXISTS cobranca";
    else
        comandos << "CREATE TABLE IF NOT EXISTS cobranca.SEQUENCIA (NOME VARCHAR(60) PRIMARY KEY, "
                    "VALOR BIGINT NOT NULL, INCREMENTO BIGINT NOT NULL DEFAULT 1)";
    for (const QString& t : tabelas) comandos << "CREATE TABLE IF NOT EXISTS cobranca." + t;
    for (const Indice& i : indices)
        comandos << (postgres ? QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON cobranca.%2 (%3)")
                              : QStringLiteral("CREATE INDEX IF NOT EXISTS cobranca.%1 ON %2 (%3)"))
                        .arg(QLatin1String(i.nome), QLatin1String(i.tabela),
                             QLatin1String(i.colunas));
    if (postgres) {
        comandos << "CREATE SEQUENCE IF NOT EXISTS cobranca.SQ_REMESSA_ENVIADA";
    } else {
        comandos << "INSERT OR IGNORE INTO cobranca.SEQUENCIA (NOME, VALOR, INCREMENTO) "
                    "VALUES ('SQ_REMESSA_ENVIADA', 0, 1)";
    }
    return comandos;
}

// The rights of the role the library enters (PostgreSQL), granted by whoever created them.
inline QStringList direitosEsquema(const QString& papel) {
    return {"GRANT USAGE ON SCHEMA cobranca TO " + papel,
            "GRANT ALL ON ALL TABLES IN SCHEMA cobranca TO " + papel,
            "GRANT ALL ON ALL SEQUENCES IN SCHEMA cobranca TO " + papel};
}

// Whether the last table of the schema is there (a database made before it was not).
inline bool esquemaPresente(QSqlDatabase& db) {
    QSqlQuery q(db);
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    const bool ok =
        postgres ? q.exec("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                          "ON n.oid = c.relnamespace WHERE n.nspname = 'cobranca' "
                          "AND c.relname = 'resposta_banco'")
                 : q.exec("SELECT 1 FROM cobranca.sqlite_master WHERE type = 'table' "
                          "AND name = 'RESPOSTA_BANCO'");
    if (!ok) throw ErroBanco(q.lastError().databaseText().trimmed());
    return q.next();
}

// Creates what is missing; raises ErroBanco with the database's message.
inline void criaEsquema(QSqlDatabase& db) {
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    QSqlQuery q(db);
    for (const QString& sql : comandosEsquema(postgres))
        if (!q.exec(sql)) throw ErroBanco(q.lastError().databaseText().trimmed());
}

}  // namespace cobranca::acompanhamento
