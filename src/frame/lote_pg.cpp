/*
 * Saves round trips to the database. LotePg queues statements and sends them in one libpq
 * pipeline, numbering them across flushes so that a failure can name the statement it belongs to.
 * ComandoLote gives callers one way to bind and execute, through the batch when there is one and
 * through a plain Consulta otherwise. ReservaSequencial fetches sequence values in blocks, from
 * PostgreSQL sequences with a batch or from a SEQUENCIA table inside a transaction without one. In
 * a batch executa() just queues, so errors come up at descarrega().
 */
#include "frame/lote_pg.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <map>
#include <optional>

#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/libpq.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

namespace {

// Without libpq nothing calls this function; the attribute keeps that build free of an
// unused-function warning.
[[maybe_unused]] QByteArray numeraParametros(const QString& sql, std::vector<QString>& nomes);

// ":NOME" becomes "$n" (a repeated name keeps its number); quoted text and "::" casts stay.
QByteArray numeraParametros(const QString& sql, std::vector<QString>& nomes) {
    // "A = :X AND B = :Y OR C = :x" becomes "A = $1 AND B = $2 OR C = $1", with nomes holding X
    // and Y. Names are compared in capitals.
    QString saida;
    saida.reserve(sql.size() + 16);
    QChar aspas;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!aspas.isNull()) {
            // A doubled quote inside a text closes it and opens it again at once, so 'it''s :x' is
            // copied untouched.
            if (c == aspas) aspas = QChar();
            saida += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            aspas = c;
            saida += c;
            continue;
        }
        // In "V::date" the first colon is followed by no letter and the second comes after a
        // colon, so neither starts a name.
        const bool inicioNome = c == ':' && i + 1 < sql.size() &&
                                (sql.at(i + 1).isLetter() || sql.at(i + 1) == '_') &&
                                (i == 0 || sql.at(i - 1) != ':');
        if (!inicioNome) {
            saida += c;
            continue;
        }
        qsizetype fim = i + 1;
        while (fim < sql.size() && (sql.at(fim).isLetterOrNumber() || sql.at(fim) == '_')) ++fim;
        const QString nome = sql.mid(i + 1, fim - i - 1).toUpper();
        std::size_t n = 0;
        while (n < nomes.size() && nomes[n] != nome) ++n;
        if (n == nomes.size()) nomes.push_back(nome);
        saida += '$' + QString::number(n + 1);
        // The loop's own ++i then lands on the first character after the name.
        i = fim - 1;
    }
    return saida.toUtf8();
}

QString nomeSemDoisPontos(const QString& nome) {
    // Must give the same form as the names stored by numeraParametros, or bind() would not find
    // them.
    return (nome.startsWith(':') ? nome.mid(1) : nome).toUpper();
}

}  // namespace

#ifdef COBRANCA_LIBPQ

namespace {

// Text as the server reads it back; a byte array goes as binary.
void converte(const QVariant& v, QByteArray& texto, bool& nulo, int& formato) {
    // A null leaves texto empty, just as an empty string does; nulo is what tells them apart when
    // the values are sent.
    nulo = v.isNull();
    formato = 0;
    texto.clear();
    if (nulo) return;
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            texto = v.toDate().toString(Qt::ISODate).toLatin1();
            break;
        case QMetaType::QDateTime:
            // Written without a zone, with the milliseconds kept.
            texto = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            break;
        case QMetaType::QTime:
            texto = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // The shortest digits that read back as the same double: 0.1 goes as "0.1", with
            // nothing lost.
            texto = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
            break;
        case QMetaType::Bool:
            texto = v.toBool() ? "1" : "0";
            break;
        case QMetaType::QByteArray:
            texto = v.toByteArray();
            // Format 1 is binary: the bytes go raw, without escaping, and may hold zeros, so their
            // length has to go along.
            formato = 1;
            break;
        default:
            texto = v.toString().toUtf8();
    }
}

}  // namespace

struct LotePg::Dados {
    const Libpq* pq;
    // Borrowed from the Qt driver, so the batch must be gone before the connection is closed.
    PGconn* conexao;

    struct Preparado {
        QByteArray nome, sql;
        std::vector<QString> parametros;
        // True once the server has confirmed the preparation. It prevents a second one and tells
        // the destructor what to deallocate.
        bool noServidor = false;
    };
    std::vector<Preparado> comandos;

    struct Pendente {
        int comando = -1;  // -1: texto
        QByteArray texto;
        // The three vectors run in parallel, one entry per parameter; a text statement leaves them
        // empty.
        std::vector<QByteArray> valores;
        std::vector<char> nulos;
        std::vector<int> formatos;
    };
    std::vector<Pendente> fila;
    qint64 enviados = 0;  // number of the first statement in fila

    // Reads what a statement returned; its failure, when it failed.
    std::optional<ErroBanco> leResultado() {
        // Reads up to the null that ends one statement's results, freeing each result and keeping
        // the first error. Stopping at the error would leave the rest to be taken for the next
        // statement's answer.
        std::optional<ErroBanco> erro;
        bool algum = false;
        while (PGresult* r = pq->getResult(conexao)) {
            algum = true;
            const ExecStatusType s = pq->resultStatus(r);
            if (!erro && (s == PGRES_FATAL_ERROR || s == PGRES_PIPELINE_ABORTED ||
                          s == PGRES_BAD_RESPONSE || s == PGRES_NONFATAL_ERROR)) {
                const char* estado = pq->resultErrorField(r, PG_DIAG_SQLSTATE);
                const QString codigo = estado ? QString::fromLatin1(estado) : QString();
                QString m = QString::fromUtf8(pq->resultErrorMessage(r));
                // Once a statement fails, the server skips those after it up to the sync point.
                // Their results carry no message of their own, so one is supplied.
                if (m.trimmed().isEmpty() && s == PGRES_PIPELINE_ABORTED)
                    m = QStringLiteral("comando não executado: falha anterior no lote");
                if (!codigo.isEmpty()) m += "(" + codigo + ")";
                erro = ErroBanco(m.trimmed(), codigo);
            }
            pq->clear(r);
        }
        // No result at all means that the connection itself has the explanation.
        if (!algum) erro = ErroBanco(QString::fromUtf8(pq->errorMessage(conexao)).trimmed());
        return erro;
    }

    void descarrega() {
        // With an empty queue the connection is not touched, so calling this again is free.
        if (fila.empty()) return;
        // Qt's driver reads a statement's end only when the next one starts: what is left
        // of the finished statement before the batch is taken here.
        while (PGresult* r = pq->getResult(conexao)) pq->clear(r);
        // Pipeline mode can be entered only on an idle connection, which is why leftover results
        // were read above. When it is refused, the queue is dropped and still counted as sent, so
        // later numbers do not shift, and the error is charged to its first statement.
        if (pq->enterPipelineMode(conexao) != 1) {
            const ErroBanco e("Não foi possível enviar o lote: " +
                              QString::fromUtf8(pq->errorMessage(conexao)).trimmed());
            const qint64 item = enviados;
            enviados += static_cast<qint64>(fila.size());
            fila.clear();
            throw ErroLote(e, item);
        }
        // What was sent, in order: a statement of fila, or the preparation of a command.
        struct Enviado {
            // Each entry stands for one set of results to read back, in this same order.
            bool preparo;
            int indice;  // of the command prepared, or of the statement in fila
            int item;    // of the statement in fila
        };
        // Index of the statement being sent; it says whom to charge when the sending itself fails.
        std::size_t naoEnviado = 0;
        // Hides the member enviados in this function, hence this->enviados further down.
        std::vector<Enviado> enviados;
        enviados.reserve(fila.size() + 4);
        // Commands whose preparation went out in this flush but is not yet confirmed. A command
        // queued 100 times is prepared once, before its first use.
        std::vector<char> preparando(comandos.size(), 0);
        std::optional<ErroBanco> erroEnvio;
        for (std::size_t i = 0; i < fila.size() && !erroEnvio; ++i) {
            naoEnviado = i;
            Pendente& p = fila[i];
            const int n = static_cast<int>(p.valores.size());
            std::vector<const char*> valores(n);
            std::vector<int> tamanhos(n);
            for (int k = 0; k < n; ++k) {
                // A null pointer is SQL NULL to libpq. The lengths matter for binary values and
                // are ignored for text ones.
                valores[k] = p.nulos[k] ? nullptr : p.valores[k].constData();
                tamanhos[k] = static_cast<int>(p.valores[k].size());
            }
            int ok;
            if (p.comando < 0) {
                // PQsendQuery is not allowed in pipeline mode, so plain text goes through the
                // parameter call with zero parameters. That call accepts one statement per text.
                ok = pq->sendQueryParams(conexao, p.texto.constData(), 0, nullptr, nullptr, nullptr,
                                         nullptr, 0);
            } else {
                Preparado& c = comandos[p.comando];
                if (!c.noServidor && !preparando[p.comando]) {
                    // No parameter types are given: the server infers them from the statement,
                    // which lets converte() send most values as text.
                    if (pq->sendPrepare(conexao, c.nome.constData(), c.sql.constData(),
                                        static_cast<int>(c.parametros.size()), nullptr) != 1) {
                        erroEnvio =
                            ErroBanco(QString::fromUtf8(pq->errorMessage(conexao)).trimmed());
                        break;
                    }
                    preparando[p.comando] = 1;
                    // Keeps i as well, so that a failed preparation is charged to the statement
                    // that first needed it.
                    enviados.push_back({true, p.comando, static_cast<int>(i)});
                }
                ok = pq->sendQueryPrepared(conexao, c.nome.constData(), n, valores.data(),
                                           tamanhos.data(), p.formatos.data(), 0);
            }
            if (ok != 1) {
                erroEnvio = ErroBanco(QString::fromUtf8(pq->errorMessage(conexao)).trimmed());
                break;
            }
            enviados.push_back({false, static_cast<int>(i), static_cast<int>(i)});
        }
        const std::size_t quantos = fila.size();
        // Emptied before any result is read: when an error is raised below, the queue does not
        // hold the same statements for a second sending.
        fila.clear();
        // Sends out what libpq still buffers and marks where the server resumes after a failure.
        // Outside an explicit transaction the statements up to this point stand or fall together.
        const bool sincronizou = pq->pipelineSync(conexao) == 1;

        // A failure is charged to the statement it happened in (a preparation: to its use).
        const qint64 base = this->enviados;
        this->enviados += static_cast<qint64>(quantos);
        std::optional<ErroLote> primeiro;
        for (const Enviado& e : enviados) {
            // Read for each thing sent, even after a failure, to keep results and statements in
            // step.
            std::optional<ErroBanco> erro = leResultado();
            // Recorded even if a later statement fails, because a prepared statement survives a
            // rollback.
            if (e.preparo && !erro) comandos[e.indice].noServidor = true;
            // The first failure is the cause; those that follow it are mostly skipped statements.
            if (erro && !primeiro)
                primeiro = ErroLote(*erro, base + (e.preparo ? e.item : e.indice));
        }
        // A sending error counts only when none of the statements already sent had failed.
        if (erroEnvio && !primeiro)
            primeiro = ErroLote(*erroEnvio, base + static_cast<qint64>(naoEnviado));
        if (sincronizou) {
            // Up to the sync point; anything left is discarded.
            while (PGresult* r = pq->getResult(conexao)) {
                // The sync point arrives as a result of its own, after those of the statements.
                const bool sync = pq->resultStatus(r) == PGRES_PIPELINE_SYNC;
                pq->clear(r);
                if (sync) break;
            }
        }
        // libpq refuses to leave pipeline mode while results are waiting, so they are drained and
        // the exit is tried again. Qt's driver shares this connection and needs it back in normal
        // mode.
        if (pq->exitPipelineMode(conexao) != 1) {
            while (PGresult* r = pq->getResult(conexao)) pq->clear(r);
            pq->exitPipelineMode(conexao);
        }
        // Without a sync point and without a known culprit, the first statement of the flush is
        // charged.
        if (!sincronizou && !primeiro)
            primeiro =
                ErroLote(ErroBanco(QString::fromUtf8(pq->errorMessage(conexao)).trimmed()), base);
        // Raised last, when the connection has been put back in order.
        if (primeiro) throw *primeiro;
    }
};

std::unique_ptr<LotePg> LotePg::abre(QSqlDatabase db) {
    PGconn* conexao = conexaoPg(db);
    const Libpq* pq = conexao ? libpq() : nullptr;
    // Null tells the caller to work without a batch; ComandoLote and ReservaSequencial both accept
    // a null pointer.
    if (!conexao || !pq) return nullptr;
    auto d = std::make_unique<Dados>();
    d->pq = pq;
    d->conexao = conexao;
    return std::unique_ptr<LotePg>(new LotePg(std::move(d)));
}

LotePg::LotePg(std::unique_ptr<Dados> d) : d_(std::move(d)) {}

LotePg::~LotePg() {
    // The statements outlive transactions; they go with the batch, when the session can
    // still take a command (not inside a failed transaction).
    QByteArray sql;
    // Joined into one text, so that one round trip frees them all. Statements still queued are not
    // sent from here: descarrega() must come first.
    for (const auto& c : d_->comandos)
        if (c.noServidor) sql += "DEALLOCATE " + c.nome + ";";
    if (sql.isEmpty()) return;
    const PGTransactionStatusType s = d_->pq->transactionStatus(d_->conexao);
    if (s != PQTRANS_IDLE && s != PQTRANS_INTRANS) return;
    if (PGresult* r = d_->pq->exec(d_->conexao, sql.constData())) d_->pq->clear(r);
}

int LotePg::prepara(const QString& sql) {
    // Shared by the batches of the process, so that two of them on one connection do not use the
    // same statement name.
    static int contador = 0;
    Dados::Preparado c;
    c.sql = numeraParametros(sql, c.parametros);
    c.nome = "cobranca_lote_" + QByteArray::number(++contador);
    d_->comandos.push_back(std::move(c));
    // The index is the caller's handle. Nothing has reached the server yet; that happens at the
    // first flush that uses the command.
    return static_cast<int>(d_->comandos.size()) - 1;
}

const std::vector<QString>& LotePg::parametros(int comando) const {
    // An unknown index raises std::out_of_range. The reference holds until the next prepara(),
    // which may move the commands.
    return d_->comandos.at(comando).parametros;
}

// The values must follow the order of parametros(comando); their number is not checked here. They
// are turned into bytes at once, so the caller may change its own afterwards.
void LotePg::envia(int comando, const std::vector<QVariant>& valores) {
    Dados::Pendente p;
    p.comando = comando;
    const std::size_t n = valores.size();
    p.valores.resize(n);
    p.nulos.resize(n);
    p.formatos.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        bool nulo = false;
        converte(valores[k], p.valores[k], nulo, p.formatos[k]);
        p.nulos[k] = nulo;
    }
    d_->fila.push_back(std::move(p));
}

void LotePg::enviaTexto(const QString& sql) {
    Dados::Pendente p;
    // comando stays -1, which marks the entry as text. It takes an item number like the others.
    p.texto = sql.toUtf8();
    d_->fila.push_back(std::move(p));
}

bool LotePg::pendente() const {
    return !d_->fila.empty();
}

qint64 LotePg::proximoItem() const {
    // The number the next queued statement will get: 40 sent and 2 waiting give 42. Noting it
    // before queuing lets a caller match a failure to its own work or call descarta() with it.
    return d_->enviados + static_cast<qint64>(d_->fila.size());
}

qint64 LotePg::enviados() const {
    return d_->enviados;
}

void LotePg::descarrega() {
    d_->descarrega();
}

void LotePg::descarta(qint64 item) {
    // Drops item and those after it. With 40 sent and 40 to 44 queued, descarta(42) keeps two. An
    // item already sent cannot be recalled; the result is then an empty queue.
    const qint64 manter = std::max<qint64>(0, item - d_->enviados);
    if (manter < static_cast<qint64>(d_->fila.size())) d_->fila.resize(manter);
}

#else  // without libpq's headers there is no batch

// abre() gives null in this build, so callers take the road without a batch; the other members
// exist to satisfy the linker.
struct LotePg::Dados {};
std::unique_ptr<LotePg> LotePg::abre(QSqlDatabase) {
    return nullptr;
}
LotePg::LotePg(std::unique_ptr<Dados> d) : d_(std::move(d)) {}
LotePg::~LotePg() = default;
int LotePg::prepara(const QString&) {
    return -1;
}
const std::vector<QString>& LotePg::parametros(int) const {
    static const std::vector<QString> nenhum;
    return nenhum;
}
void LotePg::envia(int, const std::vector<QVariant>&) {}
void LotePg::enviaTexto(const QString&) {}
bool LotePg::pendente() const {
    return false;
}
qint64 LotePg::proximoItem() const {
    return 0;
}
qint64 LotePg::enviados() const {
    return 0;
}
void LotePg::descarrega() {}
void LotePg::descarta(qint64) {}

#endif

ComandoLote::ComandoLote(LotePg* lote, const QString& sql) : lote_(lote) {
    if (lote_) {
        comando_ = lote_->prepara(sql);
        // One slot per distinct name. A slot not yet bound holds an invalid QVariant, which goes
        // to the server as NULL.
        valores_.resize(lote_->parametros(comando_).size());
    } else {
        consulta_ = std::make_unique<Consulta>(sql);
    }
}

ComandoLote::~ComandoLote() = default;

ComandoLote& ComandoLote::bind(const QString& nome, const QVariant& valor) {
    if (!lote_) {
        consulta_->bind(nome, valor);
        return *this;
    }
    const QString chave = nomeSemDoisPontos(nome);
    const auto& nomes = lote_->parametros(comando_);
    for (std::size_t k = 0; k < nomes.size(); ++k)
        if (nomes[k] == chave) {
            // The value stays after executa(), so a parameter not bound again repeats its last
            // value in the next run.
            valores_[k] = valor;
            return *this;
        }
    throw Erro("Parâmetro " + nome + " não existe no comando.");
}

void ComandoLote::executa() {
    if (lote_)
        lote_->envia(comando_, valores_);
    else
        consulta_->executa();
}

// The SQLite side: per schema, the statements that move a sequence by many values at once.
struct ReservaSequencial::Local {
    struct Comandos {
        std::unique_ptr<Consulta> avanca, le, volta;
    };
    // A std::map keeps its elements in place, so a reference from de() stays good when another
    // schema is added.
    std::map<QString, Comandos> porEsquema;

    Comandos& de(const QString& esquema) {
        Comandos& c = porEsquema[esquema];
        // The three statements are built at the first use of a schema and reused. The schema
        // becomes part of the SQL text, so proximo() checks it with nomeSimples() first.
        if (!c.avanca) {
            const QString tabela = esquema + ".SEQUENCIA";
            c.avanca = std::make_unique<Consulta>("UPDATE " + tabela +
                                                  " SET VALOR = VALOR + INCREMENTO * :N"
                                                  " WHERE NOME = :NOME");
            c.le = std::make_unique<Consulta>("SELECT VALOR, INCREMENTO FROM " + tabela +
                                              " WHERE NOME = :NOME");
            c.volta = std::make_unique<Consulta>("UPDATE " + tabela +
                                                 " SET VALOR = VALOR - INCREMENTO * :N"
                                                 " WHERE NOME = :NOME");
        }
        return c;
    }
};

namespace {

// A letter or underscore, then letters, digits and underscores. Quotes, blanks and dots are
// refused, as the name cannot be bound as a parameter.
bool nomeSimples(const QString& s) {
    if (s.isEmpty() || !(s.at(0).isLetter() || s.at(0) == '_')) return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == '_')) return false;
    return true;
}

}  // namespace

// Three ways of working follow from the arguments: with a batch, blocks from nextval; without one
// but in a transaction, blocks from the SEQUENCIA table; with neither, one value at a time through
// ProximoSequencial. A rollback undoes the table's advance with the rest of the transaction.
ReservaSequencial::ReservaSequencial(LotePg* lote, std::function<int()> quantos,
                                     std::function<void()> antes, bool emTransacao)
    : lote_(lote),
      quantos_(std::move(quantos)),
      antes_(std::move(antes)),
      local_(!lote && emTransacao ? std::make_unique<Local>() : nullptr) {}

// Unused values are not given back here; devolve() has to be called while the transaction is still
// open.
ReservaSequencial::~ReservaSequencial() = default;

void ReservaSequencial::devolve() {
    // With a batch there is nothing to give back: nextval cannot be undone, and the unused values
    // remain as gaps.
    if (!local_) return;
    for (auto it = reservados_.begin(); it != reservados_.end(); ++it) {
        // Names that proximo() sent the ordinary way leave an empty entry, so the split below
        // meets just names of two simple parts.
        if (it->empty()) continue;
        const QStringList partes = it.key().split('.');
        Local::Comandos& c = local_->de(partes[0]);
        // If 5 values took the sequence from 100 to 105 and 2 were used, subtracting 3 steps
        // leaves it at 102. This is right as long as nothing else moved the sequence meanwhile.
        c.volta->bind("N", static_cast<qlonglong>(it->size())).bind("NOME", partes[1]).executa();
        it->clear();
    }
}

qlonglong ReservaSequencial::proximo(const QString& sequencia) {
    if (local_) {
        const QString nome = sequencia.trimmed().toUpper();
        std::vector<qlonglong>& valores = reservados_[nome];
        if (valores.empty()) {
            const QStringList partes = nome.split('.');
            // Anything unusual goes the ordinary way, with its own errors.
            if (partes.size() != 2 || !nomeSimples(partes[0]) || !nomeSimples(partes[1]))
                return static_cast<qlonglong>(ProximoSequencial(sequencia));
            // quantos_ estimates how many values will be needed. It is held between 1 and 500, and
            // a missing function counts as 1.
            const qlonglong n = std::clamp(quantos_ ? quantos_() : 1, 1, 500);
            Local::Comandos& c = local_->de(partes[0]);
            try {
                c.avanca->bind("N", n).bind("NOME", partes[1]).executa();
            } catch (const ErroBanco&) {
                return static_cast<qlonglong>(ProximoSequencial(sequencia));
            }
            // No row was changed, so the table does not know this name.
            if (c.avanca->linhasAfetadas() != 1)
                return static_cast<qlonglong>(ProximoSequencial(sequencia));
            c.le->bind("NOME", partes[1]).executa();
            if (!c.le->proxima()) return static_cast<qlonglong>(ProximoSequencial(sequencia));
            // Read after the UPDATE, so this is the last value of the reserved block, not the
            // first.
            const qlonglong topo = c.le->valor(0).toLongLong();
            const qlonglong passo = c.le->valor(1).toLongLong();
            // Reads to the end, so the SELECT is not left half-read between calls.
            while (c.le->proxima()) {
            }
            // With topo 105, passo 1 and n 5 the list is 105 down to 101. Values are taken from
            // the back, so 101 is handed out first.
            for (qlonglong k = 0; k < n; ++k) valores.push_back(topo - k * passo);
        }
        const qlonglong v = valores.back();
        valores.pop_back();
        return v;
    }
    if (!lote_) return static_cast<qlonglong>(ProximoSequencial(sequencia));
    std::vector<qlonglong>& valores = reservados_[sequencia];
    if (valores.empty()) {
        // Queued statements go out before the query uses the same connection, so a failure among
        // them shows up as theirs. antes_, when given, takes the place of the plain flush.
        if (antes_)
            antes_();
        else
            lote_->descarrega();
        const int n = std::clamp(quantos_ ? quantos_() : 1, 1, 500);
        try {
            // One nextval per generated row, largest first, so that back() is the smallest. Other
            // sessions may draw in between, so the values rise but need not be consecutive.
            Consulta q(
                "SELECT nextval(CAST(:SEQUENCIA AS regclass)) AS VALOR"
                " FROM generate_series(1, :QUANTOS) ORDER BY 1 DESC");
            q.bind("SEQUENCIA", sequencia.trimmed().toLower()).bind("QUANTOS", n).executa();
            while (q.proxima()) valores.push_back(q.valor(0).toLongLong());
        } catch (const ErroBanco& e) {
            // The new text keeps the original code, which tipoFalhaBanco needs to recognize a
            // conflict or a lost connection.
            throw ErroBanco(QString("Não foi possível obter o próximo valor da sequence %1: %2")
                                .arg(sequencia.trimmed(), e.mensagem().simplified()),
                            e.codigo());
        }
        if (valores.empty())
            throw Erro("Não foi possível obter o próximo valor da sequence " + sequencia);
    }
    const qlonglong v = valores.back();
    valores.pop_back();
    return v;
}

}  // namespace cobranca
