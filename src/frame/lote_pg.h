#pragma once
// Statements sent to PostgreSQL in one round trip: they are queued on the session's own
// connection (inside its transaction) and go out together, in order, through libpq's pipeline
// when the caller needs their outcome. libpq is loaded at run time, so a build or a machine
// without it simply has no batch and the caller runs its statements one by one.

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "frame/erro.h"

namespace cobranca {

class Consulta;

// A batch statement's failure; item: the failed statement's number (see LotePg::proximoItem).
class ErroLote : public ErroBanco {
  public:
    ErroLote(const ErroBanco& e, qint64 item) : ErroBanco(e), item_(item) {}
    qint64 item() const { return item_; }

  private:
    qint64 item_;
};

class LotePg {
  public:
    // A batch on db's connection; null when db is not PostgreSQL or libpq (≥ 14) is missing.
    static std::unique_ptr<LotePg> abre(QSqlDatabase db);
    ~LotePg();
    LotePg(const LotePg&) = delete;
    LotePg& operator=(const LotePg&) = delete;

    // Prepares sql (named parameters ":NOME") once, on the server, with the next batch.
    int prepara(const QString& sql);
    // Names of a prepared statement's parameters, in the order envia takes their values.
    const std::vector<QString>& parametros(int comando) const;
    void envia(int comando, const std::vector<QVariant>& valores);
    // A statement without parameters that cannot be prepared (savepoints).
    void enviaTexto(const QString& sql);

    bool pendente() const;
    // Statements are numbered in the order they are queued: the number the next one gets.
    qint64 proximoItem() const;
    // How many have been sent (the numbers below this one).
    qint64 enviados() const;
    // Sends what is queued and waits for all of it. The first failure is raised (ErroLote,
    // with the server's message and SQLSTATE); the statements after it did not run.
    void descarrega();
    // Forgets what is queued and not sent; from item on, or all of it.
    void descarta(qint64 item = 0);

  private:
    struct Dados;
    explicit LotePg(std::unique_ptr<Dados> d);
    std::unique_ptr<Dados> d_;
};

// One statement executed many times: through a batch when there is one, else as a Consulta
// run at once. Values bound by name, as on Consulta.
class ComandoLote {
  public:
    ComandoLote(LotePg* lote, const QString& sql);
    ~ComandoLote();
    ComandoLote(const ComandoLote&) = delete;
    ComandoLote& operator=(const ComandoLote&) = delete;

    ComandoLote& bind(const QString& nome, const QVariant& valor);
    void executa();

  private:
    LotePg* lote_;
    int comando_ = -1;
    std::vector<QVariant> valores_;
    std::unique_ptr<Consulta> consulta_;
};

// Values of a run's sequences, taken many at a time. With a batch, PostgreSQL hands them out
// (the queued statements go first). Without one, with emTransacao, the sequence rows of the
// SQLite files are moved once per refill inside the caller's write transaction, and devolve
// gives back what was not used before the commit: the values are the ones a draw per value
// would have given. Otherwise one at a time, as ProximoSequencial does.
class ReservaSequencial {
  public:
    // quantos: how many values a refill may take (the lines still to go); at least one.
    // antes: sends the batch's queue before a refill (by default the batch itself).
    ReservaSequencial(LotePg* lote, std::function<int()> quantos, std::function<void()> antes = {},
                      bool emTransacao = false);
    ~ReservaSequencial();
    qlonglong proximo(const QString& sequencia);
    // Before the commit: SQLite's sequences go back to the last value used.
    void devolve();

  private:
    struct Local;
    LotePg* lote_;
    std::function<int()> quantos_;
    std::function<void()> antes_;
    std::unique_ptr<Local> local_;
    QHash<QString, std::vector<qlonglong>> reservados_;  // taken from the back
};

}  // namespace cobranca
