/*
 * Gives each test an empty database and a connected session, on SQLite or PostgreSQL. SQLite tests
 * get a copy of a schema folder built once per process, while PostgreSQL tests share one database
 * per process that is emptied before each use. Both are created on first demand and kept in
 * function-local statics until liberaBancos removes them. Helper connections are closed and their
 * handles destroyed before removeDatabase is called on their names.
 */
#include "comum/banco_teste.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "esquema.h"
#include "frame/dialeto.h"
#include "frame/global_library.h"

namespace teste {

namespace {

QString enderecoPg() { return qEnvironmentVariable("COBRANCA_TESTE_PG"); }

// Owns the temporary folders, the SQLite model included; clearing the list deletes them from disk.
std::vector<std::unique_ptr<QTemporaryDir>>& pastas() {
    static std::vector<std::unique_ptr<QTemporaryDir>> lista;
    return lista;
}

// The schema is created on the first call only; later calls return the same path, whose files
// bancoNovo copies.
QString modeloSqlite() {
    static QString modelo;
    if (modelo.isEmpty()) {
        pastas().push_back(std::make_unique<QTemporaryDir>());
        modelo = pastas().back()->path();
        {
            QSqlDatabase db = cobranca::esquema::abre(modelo, "modelo_sqlite", true);
            cobranca::esquema::cria(db);
            db.close();
        }
        QSqlDatabase::removeDatabase("modelo_sqlite");
    }
    return modelo;
}

// One database per test process, so that test programs may run side by side.
struct BancoPg {
    QString endereco;
    QString nome;
    // Does nothing when no database was created, and clearing nome makes a second call harmless.
    // It connects to the configured address because PostgreSQL cannot drop the database a
    // connection is using; FORCE ends sessions still open on it.
    void remove() {
        if (nome.isEmpty()) return;
        {
            QSqlDatabase admin = cobranca::esquema::abre(enderecoPg(), "admin_fim");
            QSqlQuery(admin).exec("DROP DATABASE IF EXISTS " + nome + " WITH (FORCE)");
            admin.close();
        }
        QSqlDatabase::removeDatabase("admin_fim");
        nome.clear();
    }
};

// Kept apart from bancoPg so that the final cleanup can reach the record without creating a
// database just to drop it.
BancoPg& bancoPgCriado() {
    static BancoPg banco;
    return banco;
}

BancoPg& bancoPg() {
    BancoPg& banco = bancoPgCriado();
    if (banco.nome.isEmpty()) {
        const QString nome = QString("cobranca_t_%1").arg(getpid());
        {
            QSqlDatabase admin = cobranca::esquema::abre(enderecoPg(), "admin_pg");
            QSqlQuery q(admin);
            // Process ids are reused, so a database left by an earlier run may already carry this
            // name.
            q.exec("DROP DATABASE IF EXISTS " + nome);
            if (!q.exec("CREATE DATABASE " + nome))
                throw std::runtime_error(q.lastError().text().toStdString());
            admin.close();
        }
        QSqlDatabase::removeDatabase("admin_pg");
        // Only the path changes: user, host and port stay, and /base becomes, say,
        // /cobranca_t_4321 for process 4321.
        QUrl url(enderecoPg());
        url.setPath("/" + nome);
        banco.endereco = url.toString();
        banco.nome = nome;
        {
            QSqlDatabase db = cobranca::esquema::abre(banco.endereco, "modelo_pg");
            cobranca::esquema::cria(db);
            db.close();
        }
        QSqlDatabase::removeDatabase("modelo_pg");
    }
    return banco;
}

}  // namespace

void liberaBancos() {
    // The session lets go of its database before that database is dropped and the folders are
    // deleted.
    if (auto* sessao = cobranca::TGlobal_Library::instancia()) sessao->desconecta();
    bancoPgCriado().remove();
    pastas().clear();
}

std::vector<std::string> backends() {
    std::vector<std::string> lista{"sqlite"};
    if (!enderecoPg().isEmpty()) lista.push_back("postgresql");
    return lista;
}

std::string nomeBackend(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// On PostgreSQL successive calls return the same address and wipe what the previous caller wrote,
// so two results cannot be used as separate databases. On SQLite each call gives a folder of its
// own.
QString bancoNovo(const std::string& backend) {
    if (backend == "postgresql") {
        BancoPg& banco = bancoPg();
        {
            QSqlDatabase db = cobranca::esquema::abre(banco.endereco, "limpeza_pg");
            cobranca::esquema::limpaDados(db);
            db.close();
        }
        QSqlDatabase::removeDatabase("limpeza_pg");
        return banco.endereco;
    }
    const QString modelo = modeloSqlite();
    pastas().push_back(std::make_unique<QTemporaryDir>());
    const QString pasta = pastas().back()->path();
    for (const QString& arquivo : QDir(modelo).entryList({"*.db"}, QDir::Files))
        QFile::copy(modelo + "/" + arquivo, pasta + "/" + arquivo);
    return pasta;
}

QSqlDatabase conexaoDireta(const QString& servidor) {
    // Qt replaces an existing connection when a name is reused, so the counter keeps earlier ones
    // valid.
    static int contador = 0;
    return cobranca::esquema::abre(servidor, QString("direta_%1").arg(++contador));
}

TabelaAusente::TabelaAusente(const QString& servidor, const QString& esquema,
                             const QString& tabela)
    : servidor_(servidor), esquema_(esquema), tabela_(tabela) {
    renomeia(tabela_, tabela_ + "_AUSENTE");
}

TabelaAusente::~TabelaAusente() { renomeia(tabela_ + "_AUSENTE", tabela_); }

void TabelaAusente::renomeia(const QString& de, const QString& para) {
    // The object's address makes the name distinct from that of any other instance alive at the
    // same time.
    const QString nome = QStringLiteral("ausente_%1").arg(reinterpret_cast<quintptr>(this));
    {
        QSqlDatabase dono = cobranca::esquema::abre(servidor_, nome);
        QSqlQuery q(dono);
        // SQLite would reparse the triggers, which call the session's own functions.
        if (dono.driverName() == QLatin1String("QSQLITE")) q.exec("PRAGMA legacy_alter_table = ON");
        const QString sql = QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(esquema_, de, para);
        // EXPECT rather than ASSERT lets a failed rename still reach the close and the removal of
        // the connection.
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        dono.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

// The session object must exist before instancia can be used to connect it.
void BancoTeste::SetUp() {
    servidor = bancoNovo(GetParam());
    cobranca::TGlobal_Library::cria();
    cobranca::TGlobal_Library::instancia()->conecta(servidor, "", "", "1");
}

void BancoTeste::TearDown() {
    if (auto* sessao = cobranca::TGlobal_Library::instancia()) sessao->desconecta();
}

// A failed ASSERT leaves only this function, so the caller's next statements still run; when
// called from SetUp, the test body is then skipped.
void BancoTeste::executa(const QString& sql) {
    QSqlQuery q(cobranca::conexao());
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

}  // namespace teste
