#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "frame/dialeto.h"

namespace cobranca {

// The session: one main connection that every database routine of the library uses,
// prepared for the host's schemas each time it connects.
class TGlobal_Library : public QObject {
    Q_OBJECT
public:
    TGlobal_Library();
    ~TGlobal_Library() override;

    // The process-wide session, created at load time; null after LibExit.
    static TGlobal_Library* instancia();
    static void cria();
    static void libera();

    QSqlDatabase DBXConnection;

    // Fills the connection from the host's keys and opens it; after-connect statements run.
    // On any failure the connection is closed and the error raised.
    void conecta(const QString& servidor, const QString& usuario, const QString& senha,
                 const QString& empresaPadrao);
    void desconecta();
    bool conectado() const { return DBXConnection.isOpen(); }
    void SetEmpresa(double codigoEmpresa);

    // The session's transaction (read committed on PostgreSQL, an immediate write lock on
    // SQLite so that two writers never deadlock half-way).
    void iniciaTransacao();
    void confirmaTransacao();
    void desfazTransacao();
    bool emTransacao() const { return emTransacao_; }

    const Dialeto& dialeto() const;
    const QString& servidor() const { return servidor_; }
    QString parametro(const QString& nome) const;

private:
    void aposConectar();

    std::unique_ptr<Dialeto> dialeto_;
    QString servidor_;
    QString empresaPadrao_;
    bool emTransacao_ = false;
};

// Runs the enclosed work in the session's transaction unless one is already open; undone
// when the scope is left without confirma().
class Transacao {
public:
    Transacao();
    ~Transacao();
    void confirma();
    bool propria() const { return propria_; }

private:
    bool propria_ = false;
    bool concluida_ = false;
};

// The session's connection and dialect; raise when no session is connected.
QSqlDatabase& conexao();
const Dialeto& dialeto();

}  // namespace cobranca
