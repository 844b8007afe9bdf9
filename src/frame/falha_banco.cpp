/*
 * Sorts a database exception into a kind of failure by its SQLSTATE, with the state of the
 * session's connection as a second witness. Reads the time limits from the settings and puts them
 * on a newly opened PostgreSQL connection. The same preparation installs the notice receiver that
 * drops the server's farewell messages.
 */
#include "frame/falha_banco.h"

#include <QVariant>
#include <cstdio>

#include "frame/configuracao.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/libpq.h"

namespace cobranca {

namespace {

// Empty text, letters, a number too big for int or a negative one give padrao: "-5" gives the
// default, while "0" stays 0.
int segundos(const char* chave, int padrao) {
    bool ok = false;
    const int n = lerConfiguracao(QString::fromLatin1(chave)).trimmed().toInt(&ok);
    return ok && n >= 0 ? n : padrao;
}

#ifdef COBRANCA_LIBPQ

// What libpq's own receiver would print, but the server's goodbye (admin shutdown, crash of
// another backend, server shutting down: class 57P).
void recebeAviso(void*, const PGresult* res) {
    // Not null here: preparaConexaoPg installs this receiver through the same table.
    const Libpq* pq = libpq();
    const char* estado = pq->resultErrorField(res, PG_DIAG_SQLSTATE);
    if (estado && qstrncmp(estado, "57P", 3) == 0) return;
    std::fputs(pq->resultErrorMessage(res), stderr);
}

#endif

}  // namespace

bool conexaoPerdida() {
#ifdef COBRANCA_LIBPQ
    auto* sessao = TGlobal_Library::instancia();
    if (!sessao || !sessao->DBXConnection.isValid()) return false;
    PGconn* c = conexaoPg(sessao->DBXConnection);
    const Libpq* pq = c ? libpq() : nullptr;
    return pq && pq->status(c) == CONNECTION_BAD;
#else
    return false;
#endif
}

TipoFalhaBanco tipoFalhaBanco(const std::exception& e) {
    const auto* banco = dynamic_cast<const ErroBanco*>(&e);
    const QString codigo = banco ? banco->codigo() : QString();
    if (codigo == QLatin1String("40001") || codigo == QLatin1String("40P01"))
        return TipoFalhaBanco::Conflito;
    // Asked even when e is not an ErroBanco and so brings no code; a broken connection outranks
    // the codes below.
    if (codigo.startsWith(QLatin1String("08")) || codigo.startsWith(QLatin1String("57P")) ||
        conexaoPerdida())
        return TipoFalhaBanco::ConexaoPerdida;
    if (codigo == QLatin1String("55P03")) return TipoFalhaBanco::TravaOcupada;
    if (codigo == QLatin1String("57014")) return TipoFalhaBanco::TempoEsgotado;
    return TipoFalhaBanco::Outra;
}

int esperaTrava() { return segundos("banco/espera_trava", 10); }
int esperaTitulos() { return segundos("banco/espera_titulos", 120); }
int limiteComando() { return segundos("banco/limite_comando", 600); }

void preparaConexaoPg(QSqlDatabase& db) {
    // The last argument, false, keeps the values for the session instead of the current
    // transaction. Both are in milliseconds, so 10 s goes as "10000"; PostgreSQL takes 0 as no
    // limit for either.
    Consulta(db,
             "SELECT set_config('lock_timeout', :trava, false),"
             " set_config('statement_timeout', :comando, false)")
        .bind("trava", QString::number(esperaTrava() * 1000))
        .bind("comando", QString::number(limiteComando() * 1000))
        .executa();
#ifdef COBRANCA_LIBPQ
    if (PGconn* c = conexaoPg(db))
        if (const Libpq* pq = libpq()) pq->setNoticeReceiver(c, recebeAviso, nullptr);
#endif
}

}  // namespace cobranca
