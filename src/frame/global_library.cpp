/*
 * Holds the process's one database session: its named Qt connection, the dialect chosen from the
 * server text, and the transaction flag. Connecting picks the driver, opens the connection through
 * the dialect and then runs the role, language and company statements. Transacao objects share the
 * session's single transaction, and the one that opened it commits it or undoes it. The free
 * functions at the end hand out the connection and dialect, or raise when there is none.
 */
#include "frame/global_library.h"

#include <QSqlError>
#include <QSqlQuery>

#include "frame/consulta.h"
#include "frame/erro.h"

namespace cobranca {

namespace {
TGlobal_Library* g_sessao = nullptr;
const char* const kNomeConexao = "DBXConnection";
}  // namespace

TGlobal_Library::TGlobal_Library() { setObjectName("Global_Library"); }

TGlobal_Library::~TGlobal_Library() { desconecta(); }

TGlobal_Library* TGlobal_Library::instancia() { return g_sessao; }

void TGlobal_Library::cria() {
    if (!g_sessao) g_sessao = new TGlobal_Library();
}

void TGlobal_Library::libera() {
    delete g_sessao;
    g_sessao = nullptr;
}

void TGlobal_Library::conecta(const QString& servidor, const QString& usuario,
                              const QString& senha, const QString& empresaPadrao) {
    desconecta();
    servidor_ = servidor;
    empresaPadrao_ = empresaPadrao;
    // The dialect has to exist first: its type picks the Qt driver below.
    dialeto_ = Dialeto::para(servidor);
    DBXConnection = QSqlDatabase::addDatabase(
        dialeto_->tipo() == Dialeto::Tipo::SQLite ? "QSQLITE" : "QPSQL", kNomeConexao);
    try {
        dialeto_->abre(DBXConnection, servidor, usuario, senha);
        aposConectar();
    } catch (...) {
        // Without this a failure in aposConectar would leave an open, half-prepared connection,
        // and conectado() would answer true.
        desconecta();
        throw;
    }
}

void TGlobal_Library::iniciaTransacao() {
    if (emTransacao_) throw ErroBanco("Já existe uma transação ativa.");
    QSqlQuery q(DBXConnection);
    const bool sqlite = dialeto().tipo() == Dialeto::Tipo::SQLite;
    // Sent as text because QSqlDatabase::transaction() has no way to ask SQLite for IMMEDIATE.
    if (!q.exec(sqlite ? "BEGIN IMMEDIATE" : "BEGIN"))
        throw ErroBanco(q.lastError().databaseText().trimmed(), q.lastError().nativeErrorCode());
    emTransacao_ = true;
}

void TGlobal_Library::confirmaTransacao() {
    if (!emTransacao_) return;
    QSqlQuery q(DBXConnection);
    if (!q.exec("COMMIT")) {
        const QString motivo = q.lastError().databaseText().trimmed();
        const QString codigo = q.lastError().nativeErrorCode();
        // A failed COMMIT can leave the transaction open, as SQLite does when the database is
        // busy, so it is undone before the error goes up.
        desfazTransacao();
        throw ErroBanco(motivo, codigo);
    }
    emTransacao_ = false;
}

void TGlobal_Library::desfazTransacao() {
    if (!emTransacao_) return;
    // The flag is cleared first and the result of ROLLBACK is not checked, so a connection already
    // lost raises nothing here; Transacao's destructor comes this way.
    emTransacao_ = false;
    QSqlQuery q(DBXConnection);
    q.exec("ROLLBACK");
}

Transacao::Transacao() {
    auto* sessao = TGlobal_Library::instancia();
    if (!sessao) throw ErroBanco("Não há conexão com o banco de dados.");
    // An inner Transacao finds a transaction open and keeps propria_ false; its confirma() and
    // destructor then leave the database alone, and the outer one decides.
    if (!sessao->emTransacao()) {
        sessao->iniciaTransacao();
        propria_ = true;
    }
}

Transacao::~Transacao() {
    if (propria_ && !concluida_)
        if (auto* sessao = TGlobal_Library::instancia()) sessao->desfazTransacao();
}

void Transacao::confirma() {
    // If the COMMIT raises, concluida_ stays false, but the session has already rolled back and
    // the destructor's call returns at once.
    if (propria_ && !concluida_) TGlobal_Library::instancia()->confirmaTransacao();
    concluida_ = true;
}

void TGlobal_Library::desconecta() {
    // Closing the connection ends an open transaction without committing it, so resetting the flag
    // is enough.
    emTransacao_ = false;
    dialeto_.reset();  // its prepared statements go before the connection
    if (DBXConnection.isValid()) {
        DBXConnection.close();
        // This copy must go before removeDatabase, which expects no QSqlDatabase object still
        // using the name.
        DBXConnection = QSqlDatabase();
        QSqlDatabase::removeDatabase(kNomeConexao);
    }
}

QString TGlobal_Library::parametro(const QString& nome) const {
    return nome == "DEFAULT COMPANY" ? empresaPadrao_ : QString();
}

const Dialeto& TGlobal_Library::dialeto() const {
    if (!dialeto_) throw ErroBanco("A conexão com o banco de dados não foi configurada.");
    return *dialeto_;
}

void TGlobal_Library::aposConectar() {
    dialeto_->habilitaPapel(DBXConnection);
    dialeto_->parametrosIdioma(DBXConnection);
    bool ok = false;
    const double empresa = empresaPadrao_.trimmed().toDouble(&ok);
    // A default company that is not a number is sent as 0.
    SetEmpresa(ok ? empresa : 0.0);
}

void TGlobal_Library::SetEmpresa(double codigoEmpresa) {
    Consulta(DBXConnection,
             QString("SELECT %1(:empresa)").arg(dialeto().rotina("KORVA.PKG_KORVA.SET_EMPRESA")))
        .bind("empresa", codigoEmpresa)
        .executa();
}

QSqlDatabase& conexao() {
    auto* sessao = TGlobal_Library::instancia();
    // Asks for an open connection, while dialeto() below is content with a configured dialect.
    if (!sessao || !sessao->conectado())
        throw ErroBanco("Não há conexão com o banco de dados (DBSyncXE não foi chamado).");
    return sessao->DBXConnection;
}

const Dialeto& dialeto() {
    auto* sessao = TGlobal_Library::instancia();
    if (!sessao) throw ErroBanco("Não há conexão com o banco de dados.");
    return sessao->dialeto();
}

}  // namespace cobranca
