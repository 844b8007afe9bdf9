#include "frame/dialeto.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <map>

#include "frame/conexao.h"
#include "frame/configuracao.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/falha_banco.h"
#include "frame/rotinas_sqlite.h"

namespace cobranca {

namespace {

// Names of sequences and routines come from code, but they end up in SQL text: refuse
// anything that is not a plain dotted identifier.
bool ehIdentificador(const QString& nome) {
    static const QRegularExpression padrao(R"(^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*$)");
    return padrao.match(nome).hasMatch();
}

QString naoExiste(const QString& sequencia) {
    return QString("Sequence %1 não existe!").arg(sequencia);
}

class DialetoSqlite final : public Dialeto {
public:
    Tipo tipo() const override { return Tipo::SQLite; }

    void abre(QSqlDatabase& db, const QString& servidor, const QString& usuario,
              const QString&) const override {
        abreConexaoFisica(db, servidor, usuario, QString());
        const QVariant h = db.driver()->handle();
        sqlite3* handle = nullptr;
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            handle = *static_cast<sqlite3* const*>(h.constData());
        if (!handle) {
            db.close();
            throw ErroBanco("Conexão SQLite sem acesso ao banco de dados.");
        }
        auto* estado = new EstadoSqlite;
        estado->sessao = QUuid::createUuid().toString(QUuid::WithoutBraces);
        estado->usuario = usuario.isEmpty() ? qEnvironmentVariable("USER", "KORVA") : usuario;
        registraRotinasSqlite(handle, estado);
    }

    void habilitaPapel(QSqlDatabase&) const override {
        // An embedded file has no roles: whoever can open the folder has the role's rights.
    }

    void parametrosIdioma(QSqlDatabase& db) const override {
        Consulta(db, "SELECT KORVA_SET_NLS_PARAMETERS()").executa();
    }

    QString rotina(const QString& nomeHost) const override {
        if (!ehIdentificador(nomeHost)) throw Erro("Nome de rotina inválido: " + nomeHost);
        return QString(nomeHost).replace('.', '_').toUpper();
    }

    QString tabelaRotina(const QString& nomeHost, const QString& argumentos) const override {
        return tabelaRotinaSqlite(nomeHost, argumentos);
    }

    double proximoValor(QSqlDatabase& db, const QString& sequencia) const override {
        const QStringList partes = sequencia.split('.');
        if (!ehIdentificador(sequencia) || partes.size() != 2) throw Erro(naoExiste(sequencia));
        const QString esquema = partes[0].toUpper();
        // Prepared once per schema: a run draws a value per line.
        auto& par = comandos_[esquema];
        if (!par.first) {
            try {
                par.first = std::make_unique<Consulta>(
                    db, "UPDATE " + esquema +
                            ".SEQUENCIA SET VALOR = VALOR + INCREMENTO WHERE NOME = :nome");
                par.second = std::make_unique<Consulta>(
                    db, "SELECT VALOR FROM " + esquema + ".SEQUENCIA WHERE NOME = :nome");
            } catch (const ErroBanco& e) {
                par.first.reset();
                // A schema that is not attached has no sequence table; anything else (a
                // corrupt file, a lock) is the database's own error.
                if ((e.codigo().toInt() & 0xFF) == SQLITE_ERROR &&
                    e.mensagem().startsWith(QLatin1String("no such table")))
                    throw Erro(naoExiste(sequencia));
                throw;
            }
        }
        par.first->bind("nome", partes[1].toUpper()).executa();
        if (par.first->linhasAfetadas() != 1) throw Erro(naoExiste(sequencia));
        return par.second->bind("nome", partes[1].toUpper()).valorUnico().toDouble();
    }

    QString agora() const override { return "datetime('now','localtime')"; }

private:
    mutable std::map<QString, std::pair<std::unique_ptr<Consulta>, std::unique_ptr<Consulta>>>
        comandos_;

public:
    QString hoje() const override { return "date('now','localtime')"; }
    QString usuario() const override { return "KORVA_USUARIO()"; }
};

class DialetoPostgres final : public Dialeto {
public:
    Tipo tipo() const override { return Tipo::PostgreSQL; }

    void abre(QSqlDatabase& db, const QString& servidor, const QString& usuario,
              const QString& senha) const override {
        abreConexaoFisica(db, servidor, usuario, senha);
        // Key lists are private to the session: the table's view filters on this key.
        Consulta(db, "SELECT set_config('korva.sessao', :sessao, false)")
            .bind("sessao", QUuid::createUuid().toString(QUuid::WithoutBraces))
            .executa();
        preparaConexaoPg(db);
    }

    void habilitaPapel(QSqlDatabase& db) const override {
        const QString papel = lerConfiguracao("papel", "KORVA_USER");
        if (!ehIdentificador(papel) || papel.contains('.'))
            throw ErroBanco("Nome de papel inválido na configuração.");
        // Membership is the server's check; the role password has no role in SET ROLE here.
        // SET cannot be prepared: a plain statement, with no value in it but the checked name.
        QSqlQuery q(db);
        if (!q.exec("SET ROLE " + papel))
            throw ErroBanco("Não foi possível habilitar o papel do banco de dados: " +
                            q.lastError().databaseText().trimmed());
    }

    void parametrosIdioma(QSqlDatabase& db) const override {
        Consulta(db, "SELECT korva.set_nls_parameters()").executa();
    }

    QString rotina(const QString& nomeHost) const override {
        if (!ehIdentificador(nomeHost)) throw Erro("Nome de rotina inválido: " + nomeHost);
        const int ponto = nomeHost.indexOf('.');
        if (ponto < 0) return nomeHost.toLower();
        return (nomeHost.left(ponto) + "." + nomeHost.mid(ponto + 1).replace('.', '_')).toLower();
    }

    QString tabelaRotina(const QString& nomeHost, const QString& argumentos) const override {
        return rotina(nomeHost) + "(" + argumentos + ")";
    }

    double proximoValor(QSqlDatabase& db, const QString& sequencia) const override {
        if (!ehIdentificador(sequencia)) throw Erro(naoExiste(sequencia));
        try {
            if (!proximo_)
                proximo_ = std::make_unique<Consulta>(
                    db, "SELECT nextval(CAST(:sequencia AS regclass)) AS SEQUENCIAL");
            return proximo_->bind("sequencia", sequencia.toLower()).valorUnico().toDouble();
        } catch (const ErroBanco& e) {
            // undefined_table, invalid_schema_name, wrong_object_type: no such sequence.
            // Anything else (read-only, lock timeout, a broken server) is the database's own.
            static const QStringList kNaoExiste{"42P01", "3F000", "42809"};
            if (kNaoExiste.contains(e.codigo())) throw Erro(naoExiste(sequencia));
            throw;
        }
    }

    QString agora() const override { return "LOCALTIMESTAMP(0)"; }

private:
    mutable std::unique_ptr<Consulta> proximo_;

public:
    QString hoje() const override { return "CURRENT_DATE"; }
    QString usuario() const override { return "SESSION_USER"; }
};

}  // namespace

bool Dialeto::ehPostgres(const QString& servidor) { return ehEnderecoPostgres(servidor); }

std::unique_ptr<Dialeto> Dialeto::para(const QString& servidor) {
    if (ehPostgres(servidor)) return std::make_unique<DialetoPostgres>();
    return std::make_unique<DialetoSqlite>();
}

}  // namespace cobranca
