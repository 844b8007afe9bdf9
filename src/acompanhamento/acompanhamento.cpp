/*
 * Records which titles were sent to a bank, ties the bank's answers to them and reports where each
 * title stands. While a remittance is written, titulo queues one row per title and registra adds
 * the header row and commits; an object destroyed before that takes its rows back. When a return
 * is in, CasaRespostasRetorno replaces that return's answers, linking each line to the newest
 * fitting row sent. RelatorioAcompanhamento joins the two sides and lets SituacaoTitulo judge each
 * title sent. The three stages share no memory, only the tables of the cobranca schema, which each
 * makes sure of through GaranteAcompanhamento before using them.
 */
#include "acompanhamento/acompanhamento.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "acompanhamento/esquema_acompanhamento.h"
#include "frame/configuracao.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/lote_pg.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

namespace {

// False also when no library instance exists yet, so callers need no null check of their own.
bool sessaoConectada() {
    auto* s = TGlobal_Library::instancia();
    return s && s->conectado();
}

// Digits of an account number without the zeros in front: "0012345" and "12345" are one.
QString numeroConta(const QVariant& v) {
    // Everything but digits is dropped first, so "0012345-5" gives "123455". The last digit is
    // kept even when it is zero, which makes "000" into "0", while text without digits gives an
    // empty string, read by callers as not known.
    QString d;
    for (const QChar c : v.toString())
        if (c.isDigit()) d += c;
    while (d.size() > 1 && d.startsWith(u'0')) d.remove(0, 1);
    return d;
}

QString textoOuNulo(const QVariant& v) { return v.toString().trimmed(); }

// Turns empty text into SQL NULL, so that a value that is not known is stored as missing and not
// as an empty string.
QVariant nuloSeVazio(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// DDMMAA or DDMMAAAA as the titles dataset gives them; invalid when it is no date.
QDate dataDe(const QString& texto) {
    const QString s = texto.trimmed();
    if (s.size() == 8) return QDate::fromString(s, "ddMMyyyy");
    if (s.size() != 6) return {};
    // Two-digit years below 80 belong to 2000 and the others to 1900: "150725" is 15 July 2025 and
    // "150785" is 15 July 1985. QDate itself marks an impossible day or month invalid.
    const int ano = s.mid(4, 2).toInt();
    return QDate(ano < 80 ? 2000 + ano : 1900 + ano, s.mid(2, 2).toInt(), s.left(2).toInt());
}

// Hashes the file's content with SHA-256 and gives it in hexadecimal. A file that cannot be opened
// or read gives an empty text and no error, so the remittance is still registered.
QString resumoArquivo(const QString& nome) {
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return {};
    return QString::fromLatin1(h.result().toHex());
}

constexpr int kLote = 200;  // title rows per insert statement

// The order here is a contract with guarda, which lists its values in the same order: grava binds
// by position, so a column added or moved in one place must be changed in the other too.
const QStringList& colunasTitulo() {
    static const QStringList c{"ID_REMESSA_ENVIADA", "REGISTRO", "CODIGO_EMPRESA", "CODIGO_BANCO",
                               "BANCO_CORRESPONDENTE", "SEQUENCIAL_CONTA_CORRENTE", "NUMERO_CONTA",
                               "DATA_REMESSA", "SEQUENCIAL_TITULO_RECEBER", "NOSSO_NUMERO",
                               "NOSSO_NUMERO_BASE", "SEU_NUMERO", "NUMERO_TITULO", "INSTRUCAO",
                               "VALOR", "DATA_VENCIMENTO"};
    return c;
}

// Builds one insert with a group of placeholders per row, named by row and column: two rows run
// from :v0_0 to :v0_15 and then from :v1_0 to :v1_15. linhas must be at least 1 for the statement
// to be valid.
QString insercaoTitulos(int linhas) {
    QStringList grupos;
    for (int l = 0; l < linhas; ++l) {
        QStringList p;
        for (int c = 0; c < colunasTitulo().size(); ++c) p << QStringLiteral(":v%1_%2").arg(l).arg(c);
        grupos << "(" + p.join(", ") + ")";
    }
    return "INSERT INTO cobranca.TITULO_ENVIADO (" + colunasTitulo().join(", ") + ") VALUES " +
           grupos.join(", ");
}

}  // namespace

// Returns false only when no session is connected. Otherwise the tables are there on return,
// created if they were missing, or an exception has been raised.
bool GaranteAcompanhamento() {
    if (!sessaoConectada()) return false;
    QSqlDatabase& db = conexao();
    if (acompanhamento::esquemaPresente(db)) return true;
    if (dialeto().tipo() == Dialeto::Tipo::SQLite) {
        acompanhamento::criaEsquema(db);
        return true;
    }
    // Made by the connecting user, as the reference schema is, then handed to the role.
    const QString papel = lerConfiguracao("papel", "KORVA_USER");
    QSqlQuery q(db);
    // Leaves the working role so that the connecting user becomes the owner of the new tables.
    // Both ways out below call habilitaPapel, because the session would otherwise go on with the
    // wrong rights.
    if (!q.exec("RESET ROLE")) throw ErroBanco(q.lastError().databaseText().trimmed());
    try {
        acompanhamento::criaEsquema(db);
        for (const QString& sql : acompanhamento::direitosEsquema(papel))
            if (!q.exec(sql)) throw ErroBanco(q.lastError().databaseText().trimmed());
    } catch (...) {
        dialeto().habilitaPapel(db);
        throw;
    }
    dialeto().habilitaPapel(db);
    return true;
}

// Recording ------------------------------------------------------------------------------------

AcompanhamentoRemessa::AcompanhamentoRemessa(const TF_ArquivoRemessaDetalhe& pedido,
                                             const TabelaMemoria& dados, QString leiaute)
    : pedido_(pedido), dados_(dados), leiaute_(std::move(leiaute)), ativo_(sessaoConectada()) {}

// Acts only when rows may have been written and registra has not finished. Dropping a transaction
// of our own undoes them, whereas inside a caller's transaction they are deleted by their
// remittance id. Errors are swallowed because a destructor must not throw, least of all while
// another exception is passing.
AcompanhamentoRemessa::~AcompanhamentoRemessa() {
    if (!iniciado_ || !transacao_) return;
    // Not registered: the file was not written whole. A caller's transaction is not ours to
    // undo; its rows go one by one.
    if (!transacao_->propria()) {
        try {
            Consulta("DELETE FROM cobranca.TITULO_ENVIADO WHERE ID_REMESSA_ENVIADA = :id")
                .bind("id", id_)
                .executa();
        } catch (...) {
        }
    }
    transacao_.reset();
}

QVariant AcompanhamentoRemessa::coluna(const QString& nome) const {
    // The column's position is looked up once per name and then kept, as this runs many times for
    // each title. A missing column is remembered as well, with its negative index, and reads as an
    // invalid QVariant just like a missing row.
    auto it = indices_.constFind(nome);
    if (it == indices_.cend()) it = indices_.insert(nome, dados_.indiceColuna(nome));
    const QVariantList* linha = dados_.linhaAtual();
    if (*it < 0 || !linha || *it >= linha->size()) return {};
    return (*linha)[*it];
}

// Runs at the first title and not in the constructor, because it reads the dataset's current row.
// What it finds is taken as common to the whole file and copied into each title's row.
void AcompanhamentoRemessa::inicia() {
    iniciado_ = true;
    GaranteAcompanhamento();
    empresa_ = EmpresaAtual();
    QVariant banco = coluna("CODIGO_BANCO");
    // The bank is read from the second column only when the first is blank. If both are, it stays
    // null, and the matching later accepts such a row for whichever bank answers.
    if (banco.toString().trimmed().isEmpty()) banco = coluna("CODIGO_BANCO_REMESSA");
    banco_ = banco.toString().trimmed().isEmpty() ? QVariant() : QVariant(banco.toInt());
    const int correspondente = coluna("BANCO_CORRESPONDENTE").toInt();
    correspondente_ = correspondente > 0 ? QVariant(correspondente) : QVariant();
    const QString numero = numeroConta(coluna("CONTA_CORRENTE"));
    numeroConta_ = nuloSeVazio(numero);
    // The dataset's own account key wins. Without one the account is looked up by bank and number,
    // which needs both to be known.
    const qint64 chave = coluna("SEQUENCIAL_CONTA_CORRENTE").toLongLong();
    if (chave > 0) {
        conta_ = chave;
    } else if (!numero.isEmpty() && !banco_.isNull()) {
        // The account the ledger keeps under that bank and number, when there is exactly one.
        Consulta q("SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA FROM KORVA_FIN.CONTA_CORRENTE C "
                   "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                   "WHERE A.CODIGO_BANCO = :banco AND C.CODIGO_EMPRESA = :empresa");
        q.bind("banco", banco_).bind("empresa", empresa_).executa();
        QList<qint64> achadas;
        while (q.proxima())
            if (numeroConta(q.valor(1)) == numero) achadas << q.valor(0).toLongLong();
        // With none or several accounts under the number, the key stays unset and no guess is
        // made. A wrong key would keep the bank's answers from matching, while an unknown one is
        // accepted.
        if (achadas.size() == 1) conta_ = achadas.first();
    }
    // Tries the two date columns in turn and falls back to the server's date, so each row has a
    // sending date for the report's period filter and its waiting time.
    dataRemessa_ = dataDe(coluna("DATA_REMESSA").toString());
    if (!dataRemessa_.isValid()) dataRemessa_ = dataDe(coluna("DATA_REMESSA_240").toString());
    if (!dataRemessa_.isValid()) dataRemessa_ = DataHoraServidor().date();
    // The id is drawn before any row is written because the title rows carry it, although the
    // header row with the same id is inserted last.
    id_ = static_cast<qint64>(dialeto().proximoValor(conexao(), "cobranca.SQ_REMESSA_ENVIADA"));
    transacao_ = std::make_unique<Transacao>();
}

// Called once per title, with registro as the number that, together with the remittance id,
// identifies the row later. After a failure the remaining calls return at once.
void AcompanhamentoRemessa::titulo(int registro) {
    if (!ativo_) return;
    // The follow-up never stops a file: a failure here is told once the file is written.
    try {
        guarda(registro);
    } catch (const std::exception& e) {
        desiste(QString::fromUtf8(e.what()));
    }
}

// Stops the recording for the rest of the file and keeps the reason for registra to show. The
// queued rows are dropped and the transaction given up; an error while doing so is ignored, since
// the first one is what the user needs.
void AcompanhamentoRemessa::desiste(const QString& motivo) {
    ativo_ = false;
    falha_ = motivo;
    pendentes_.clear();
    try {
        transacao_.reset();
    } catch (...) {
    }
}

void AcompanhamentoRemessa::guarda(int registro) {
    if (!iniciado_) inicia();
    const QString nosso = textoOuNulo(coluna("NOSSO_NUMERO"));
    // A blank, a lone dot or nothing but zeros, such as "00000000000", means that no number has
    // been assigned. It is stored as null, since titles without a number would otherwise all match
    // each other.
    const bool semNosso = nosso.isEmpty() || nosso == "." || nosso.count(u'0') == nosso.size();
    // Cents as digits, read as a whole number: an amount never goes through floating point.
    const qint64 centavos = TextoDoTitulo(coluna("VALOR")).toLongLong();
    QDate vencimento = dataDe(coluna("DATA_VENCIMENTO").toString());
    if (!vencimento.isValid()) vencimento = dataDe(coluna("DATA_VENCIMENTO_240").toString());
    const qint64 chaveTitulo = coluna("SEQUENCIAL_TITULO_RECEBER").toLongLong();
    // The totals count at queueing time and not at insertion, and they go into the header row.
    // Summing whole cents keeps the total exact: 10 and 20 cents make 30.
    ++titulos_;
    totalCentavos_ += centavos;
    // The number is stored whole and also without its last character, so "123456789" can be found
    // by an answer that quotes "12345678". The amount is divided by 100 only here, so 12345 cents
    // are stored as 123.45.
    pendentes_.push_back(
        {id_, registro, empresa_, banco_, correspondente_, conta_, numeroConta_, dataRemessa_,
         chaveTitulo > 0 ? QVariant(chaveTitulo) : QVariant(),
         semNosso ? QVariant() : QVariant(nosso),
         semNosso || nosso.size() < 2 ? QVariant() : QVariant(nosso.chopped(1)),
         nuloSeVazio(textoOuNulo(coluna("SEU_NUMERO"))),
         nuloSeVazio(textoOuNulo(coluna("NUMERO_TITULO"))),
         nuloSeVazio(textoOuNulo(coluna("CODIGO_INSTRUCAO_COBRANCA"))), centavos / 100.0,
         vencimento.isValid() ? QVariant(vencimento) : QVariant()});
    // Writing in blocks keeps memory and statement size bounded: 450 titles go out as 200, 200
    // and, from guardaRemessa, the last 50.
    if (pendentes_.size() >= kLote) grava();
}

void AcompanhamentoRemessa::grava() {
    if (pendentes_.empty()) return;
    // The statement text depends only on the number of rows, so it is built once per size and
    // thread. In practice that means the full block and the varying last ones.
    static thread_local std::map<int, QString> textos;
    QString& sql = textos[int(pendentes_.size())];
    if (sql.isEmpty()) sql = insercaoTitulos(int(pendentes_.size()));
    Consulta q(sql);
    // Positions run on across the rows: with 16 columns, the second row begins at position 16.
    // This holds because insercaoTitulos writes its placeholders in the same order.
    int p = 0;
    for (const QVariantList& linha : pendentes_)
        for (const QVariant& v : linha) q.bind(p++, v);
    q.executa();
    // Cleared only after the insert succeeded; when it throws, desiste empties the queue.
    pendentes_.clear();
}

// To be called once the file is complete on disk, since its content is hashed here. It reports any
// failure, from this step or an earlier title, as a warning and does not throw it on. A file
// without titles leaves no record, as inicia never ran.
void AcompanhamentoRemessa::registra(int registros) {
    if (ativo_ && iniciado_) {
        try {
            guardaRemessa(registros);
        } catch (const std::exception& e) {
            desiste(QString::fromUtf8(e.what()));
        }
    }
    if (!falha_.isEmpty())
        Mensagem(QStringLiteral("A remessa foi gravada, mas não ficou registrada no "
                                "acompanhamento: %1")
                     .arg(falha_),
                 mtAdvertencia);
}

void AcompanhamentoRemessa::guardaRemessa(int registros) {
    // The last partial block has to go in before the commit. The report and the matching both join
    // the title rows to the header row, so titles without a header would stay unseen.
    grava();
    Consulta("INSERT INTO cobranca.REMESSA_ENVIADA (ID_REMESSA_ENVIADA, ARQUIVO, RESUMO_ARQUIVO, "
             "CODIGO_EMPRESA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, LEIAUTE, "
             "SELETOR, DATA_HORA, DATA_REMESSA, REGISTROS, TITULOS, VALOR_TOTAL) VALUES (:id, "
             ":arquivo, :resumo, :empresa, :banco, :conta, :numero, :leiaute, :seletor, " +
             dialeto().agora() + ", :data, :registros, :titulos, :total)")
        .bind("id", id_)
        .bind("arquivo", QFileInfo(pedido_.NomeArquivo).absoluteFilePath())
        .bind("resumo", resumoArquivo(pedido_.NomeArquivo))
        .bind("empresa", empresa_)
        .bind("banco", banco_)
        .bind("conta", conta_)
        .bind("numero", numeroConta_)
        .bind("leiaute", leiaute_)
        .bind("seletor", pedido_.rgLayout.ItemIndex)
        .bind("data", dataRemessa_)
        .bind("registros", registros)
        .bind("titulos", titulos_)
        .bind("total", totalCentavos_ / 100.0)
        .executa();
    // Dropping the confirmed transaction is also what tells the destructor that there is nothing
    // left to take back.
    transacao_->confirma();
    transacao_.reset();
}

// Matching ---------------------------------------------------------------------------------------

namespace {

// remessa and registro together name one row of TITULO_ENVIADO and are what an answer stores as
// its link.
struct Enviado {
    qint64 remessa = 0;
    int registro = 0;
    qint64 conta = 0;  // 0: not known
};

// A row sent, as the matching reads it.
struct Candidato {
    // banco is a QVariant because null has a meaning of its own here: the bank was not known at
    // sending, so it rules nothing out.
    Enviado enviado;
    QVariant banco;
    int correspondente = 0;
};

// The rows the lines may answer, read for all the lines in a few statements (a statement per
// line and key was a round trip each on a server), then matched in memory.
class Casamento {
  public:
    // limite is the moment the return came in, and empresa the company it belongs to. Both apply
    // to every lookup, so one object serves one return only.
    Casamento(QVariant empresa, QVariant limite)
        : empresa_(std::move(empresa)), limite_(std::move(limite)) {}

    // Must run before procura, which looks only in the three maps filled here. The keys in each
    // list have to be distinct, because a key repeated in two blocks would have its rows listed
    // twice.
    void carrega(const std::vector<qint64>& titulos, const QStringList& nossos,
                 const QStringList& seus) {
        // The number is searched in two columns because the return may quote it with or without
        // its last character.
        leia<qint64>(titulos, {"T.SEQUENCIAL_TITULO_RECEBER"}, porTitulo_,
                     [](const QVariant& v) { return v.toLongLong(); });
        auto texto = [](const QVariant& v) { return v.toString(); };
        leia<QString>({nossos.cbegin(), nossos.cend()}, {"T.NOSSO_NUMERO", "T.NOSSO_NUMERO_BASE"},
                      porNosso_, texto);
        leia<QString>({seus.cbegin(), seus.cend()}, {"T.SEU_NUMERO"}, porSeu_, texto);
    }

    // The latest row of the bank (or of a bank it answers for) sent under that key whose
    // account, when both sides know it, is the line's.
    std::optional<Enviado> procura(int banco, const QList<qint64>& contas, qint64 titulo,
                                   const QString& nosso, const QString& seu) const {
        // The keys are tried from the strongest to the weakest. A key that is known but has no row
        // fitting the bank and account does not end the search; the next key still gets its turn.
        if (titulo > 0)
            if (auto e = primeiro(porTitulo_.value(titulo), banco, contas)) return e;
        if (!nosso.isEmpty())
            if (auto e = primeiro(porNosso_.value(nosso), banco, contas)) return e;
        if (!seu.isEmpty())
            if (auto e = primeiro(porSeu_.value(seu), banco, contas)) return e;
        return std::nullopt;
    }

  private:
    // Each statement has exactly this many places per column, whatever the number of keys, so the
    // same text can be run again for every block.
    static constexpr int kPorConsulta = 200;

    // Rows of every key, newest first. Each key's rows come from the one statement that asked
    // for it, so that a row matching keys of two statements is never listed twice.
    template <typename K, typename Converte>
    void leia(const std::vector<K>& chaves, const QStringList& colunas,
              QHash<K, std::vector<Candidato>>& destino, Converte converte) {
        if (chaves.empty()) return;
        // Each searched column gets its own set of placeholders, :k0_ and :k1_, which are bound to
        // the same keys. Two columns therefore take 400 parameters per statement.
        QStringList condicoes;
        for (qsizetype c = 0; c < colunas.size(); ++c) {
            QStringList marcadores;
            for (int i = 0; i < kPorConsulta; ++i)
                marcadores << QStringLiteral(":k%1_%2").arg(c).arg(i);
            condicoes << colunas[c] + " IN (" + marcadores.join(", ") + ")";
        }
        // Only what had been written when the return came in can be what it answers.
        Consulta q("SELECT T.ID_REMESSA_ENVIADA, T.REGISTRO, T.SEQUENCIAL_CONTA_CORRENTE, "
                   "T.CODIGO_BANCO, T.BANCO_CORRESPONDENTE, " +
                   colunas.join(", ") +
                   " FROM cobranca.TITULO_ENVIADO T "
                   "JOIN cobranca.REMESSA_ENVIADA R ON R.ID_REMESSA_ENVIADA = T.ID_REMESSA_ENVIADA "
                   "WHERE (" +
                   condicoes.join(" OR ") +
                   ") AND T.CODIGO_EMPRESA = :empresa AND R.DATA_HORA <= :limite "
                   "ORDER BY T.ID_REMESSA_ENVIADA DESC, T.REGISTRO DESC");
        // The last statement repeats its first key to fill its places.
        for (std::size_t inicio = 0; inicio < chaves.size(); inicio += kPorConsulta) {
            QSet<K> pedidas;
            for (int i = 0; i < kPorConsulta; ++i) {
                const std::size_t j = inicio + static_cast<std::size_t>(i);
                const K& chave = j < chaves.size() ? chaves[j] : chaves[inicio];
                pedidas.insert(chave);
                for (qsizetype c = 0; c < colunas.size(); ++c)
                    q.bind(QStringLiteral("k%1_%2").arg(c).arg(i), chave);
            }
            q.bind("empresa", empresa_).bind("limite", limite_);
            q.executa();
            while (q.proxima()) {
                // The first five selected columns are fixed, and the searched ones follow from
                // index 5, which the loop below relies on.
                const Candidato candidato{
                    {q.valor(0).toLongLong(), q.valor(1).toInt(), q.valor(2).toLongLong()},
                    q.valor(3),
                    q.valor(4).toInt()};
                QSet<K> vistas;
                for (qsizetype c = 0; c < colunas.size(); ++c) {
                    const QVariant v = q.valor(5 + static_cast<int>(c));
                    if (v.isNull()) continue;
                    const K chave = converte(v);
                    // A row may come back for one column while the other holds a key of another
                    // block; it is skipped here because that block lists it. vistas keeps a row
                    // whose columns hold the same key from being listed twice under it.
                    if (!pedidas.contains(chave) || vistas.contains(chave)) continue;
                    vistas.insert(chave);
                    // Appending keeps the statement's order, so each list stays newest first and
                    // primeiro can stop at its first fit.
                    destino[chave].push_back(candidato);
                }
            }
        }
    }

    static std::optional<Enviado> primeiro(const std::vector<Candidato>& candidatos, int banco,
                                           const QList<qint64>& contas) {
        for (const Candidato& c : candidatos) {
            // A row sent for bank 100 with correspondent 200 fits a return from either one. A row
            // whose bank is null is not ruled out here.
            if (!c.banco.isNull() && c.banco.toInt() != banco && c.correspondente != banco)
                continue;
            const qint64 conta = c.enviado.conta;
            // The account decides only when both sides know it: a row with account 0, or a line
            // without any account, is let through.
            if (conta > 0 && !contas.isEmpty() && !contas.contains(conta)) continue;
            return c.enviado;
        }
        return std::nullopt;
    }

    QVariant empresa_, limite_;
    QHash<qint64, std::vector<Candidato>> porTitulo_;
    QHash<QString, std::vector<Candidato>> porNosso_, porSeu_;
};

}  // namespace

// Can be run again for the same return, since its earlier answers are deleted and written anew
// within one transaction. A return that is not registered leaves everything as it was. Errors are
// passed on to the caller, unlike in AcompanhaRetorno.
void CasaRespostasRetorno(qint64 retorno) {
    if (!GaranteAcompanhamento()) return;
    Consulta reg("SELECT R.CODIGO_EMPRESA, R.CODIGO_BANCO, R.SEQUENCIAL_CONTA_CORRENTE, "
                 "C.NUMERO_CONTA, R.DATA FROM KORVA_FIN.RETORNO R LEFT JOIN KORVA_FIN.CONTA_CORRENTE C "
                 "ON C.SEQUENCIAL_CONTA_CORRENTE = R.SEQUENCIAL_CONTA_CORRENTE "
                 "WHERE R.SEQUENCIAL_RETORNO = :retorno");
    reg.bind("retorno", retorno).executa();
    if (!reg.proxima()) return;
    const QVariant empresa = reg.valor(0);
    const int banco = reg.valor(1).toInt();
    const qint64 contaRetorno = reg.valor(2).toLongLong();
    const QString numeroRetorno = numeroConta(reg.valor(3));
    const QVariant registrado = reg.valor(4);
    // Reads on to the end so that the result is finished with before the connection runs the next
    // statement.
    while (reg.proxima()) {
    }

    Transacao transacao;
    Consulta("DELETE FROM cobranca.RESPOSTA_BANCO WHERE SEQUENCIAL_RETORNO = :retorno")
        .bind("retorno", retorno)
        .executa();
    Consulta linhas(
        "SELECT ID_ARQUIVO_RETORNO, LINHA, SEQUENCIAL_TITULO_RECEBER, NOSSO_NUMERO, SEU_NUMERO, "
        "CODIGO_OCORRENCIA, DESCRICAO_OCORRENCIA, MOTIVO_REJEICAO, EXECUTA_MOV_BANCARIO, "
        "DATA_MOVIMENTO, VALOR_PAGO, VALOR_DESCONTO, VALOR_ACRESCIMO, SEQUENCIAL_CONTA_CORRENTE, "
        "SEQUENCIAL_CONTA_ORIGINAL, NUMERO_CONTA_CORRENTE, VALOR_TITULO "
        "FROM KORVA_FIN.ARQUIVO_RETORNO "
        "WHERE SEQUENCIAL_RETORNO = :retorno ORDER BY LINHA, ID_ARQUIVO_RETORNO");
    linhas.bind("retorno", retorno).executa();
    // Read whole before the lookups: one connection runs one statement's results at a time.
    std::vector<QVariantList> lidas;
    while (linhas.proxima()) {
        // The columns are addressed by position from here on, so the order of the SELECT and the
        // count of 17 must change together with the indexes used below, from 0 for the id to 16
        // for the open value.
        QVariantList l;
        for (int i = 0; i < 17; ++i) l << linhas.valor(i);
        lidas.push_back(std::move(l));
    }
    // On a server the rows go out in batches, not a round trip each.
    std::unique_ptr<LotePg> lote = LotePg::abre(conexao());
    ComandoLote insere(lote.get(),
        "INSERT INTO cobranca.RESPOSTA_BANCO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, "
        "ID_REMESSA_ENVIADA, REGISTRO, CODIGO_EMPRESA, CODIGO_BANCO, NUMERO_CONTA, LINHA, "
        "SEQUENCIAL_TITULO_RECEBER, NOSSO_NUMERO, SEU_NUMERO, CODIGO_OCORRENCIA, "
        "DESCRICAO_OCORRENCIA, MOTIVO_REJEICAO, LIQUIDA, DATA_MOVIMENTO, VALOR_PAGO, "
        "VALOR_DESCONTO, VALOR_ACRESCIMO) VALUES (:id, :retorno, :remessa, :registro, :empresa, "
        ":banco, :numero, :linha, :titulo, :nosso, :seu, :ocorrencia, :descricao, :motivos, "
        ":liquida, :data, :pago, :desconto, :acrescimo)");
    // When the return came in: its import, else its registration.
    QVariant limite = Consulta("SELECT MAX(DATA) FROM KORVA_FIN.LOG_RETORNO "
                               "WHERE SEQUENCIAL_RETORNO = :retorno")
                          .bind("retorno", retorno)
                          .valorUnico();
    // Falls back step by step until there is a valid moment. The limit matters when an old return
    // is matched again: a title sent a second time after that return came in must not receive its
    // answer.
    if (limite.isNull() || !limite.toDateTime().isValid()) limite = registrado;
    if (limite.isNull() || !limite.toDateTime().isValid()) limite = DataHoraServidor();
    Casamento casamento(empresa, QVariant(limite.toDateTime()));
    {
        std::vector<qint64> titulos;
        QStringList nossos, seus;
        QSet<qint64> titulosVistos;
        QSet<QString> nossosVistos, seusVistos;
        for (const QVariantList& linha : lidas) {
            // Collects each key once, in the order of the lines, which gives carrega the distinct
            // keys it needs. Lines without a key add nothing.
            const qint64 titulo = linha[2].toLongLong();
            if (titulo > 0 && !titulosVistos.contains(titulo)) {
                titulosVistos.insert(titulo);
                titulos.push_back(titulo);
            }
            const QString nosso = textoOuNulo(linha[3]);
            if (!nosso.isEmpty() && !nossosVistos.contains(nosso)) {
                nossosVistos.insert(nosso);
                nossos << nosso;
            }
            const QString seu = textoOuNulo(linha[4]);
            if (!seu.isEmpty() && !seusVistos.contains(seu)) {
                seusVistos.insert(seu);
                seus << seu;
            }
        }
        casamento.carrega(titulos, nossos, seus);
    }
    // The title's own early-payment terms, for a shortfall the import booked as a discount.
    Consulta termos("SELECT DESCONTO, DATA_DESCONTO FROM KORVA_FIN.TITULO_RECEBER "
                    "WHERE SEQUENCIAL_TITULO_RECEBER = :titulo");
    // Decides which discount is stored, and through it whether the title later counts as settled
    // in full.
    auto descontoDoBanco = [&](const QVariantList& linha) {
        const double desconto = linha[11].toDouble();
        const qint64 titulo = linha[2].toLongLong();
        // Without a discount, a title found or an open value there is nothing to judge, so the
        // figure stands as it is.
        if (desconto <= 0 || titulo <= 0 || linha[16].isNull()) return desconto;
        // For a title it found, the import splits the payment against the open value: a
        // shortfall becomes a discount whether or not the bank granted one. Only the title's
        // early-payment discount, paid in time, is one; the rest is a payment that differs.
        const qint64 emAberto = std::llround(linha[16].toDouble() * 100);
        if (std::llround(linha[10].toDouble() * 100) + std::llround(desconto * 100) != emAberto)
            return desconto;
        termos.bind("titulo", titulo).executa();
        bool previsto = false;
        if (termos.proxima()) {
            const QDate limite = termos.valor(1).toDate();
            // All of it must hold: the title has a discount, its deadline is a valid date, and the
            // movement is dated on or before that day. Payment on the deadline itself still
            // counts.
            previsto = termos.valor(0).toDouble() > 0 && limite.isValid() &&
                       linha[9].toDate().isValid() && linha[9].toDate() <= limite;
        }
        while (termos.proxima()) {
        }
        // In the example above, a zero makes SituacaoTitulo expect 100.00 against 95.00 paid and
        // report a difference, while a kept 5.00 makes the two agree.
        return previsto ? desconto : 0.0;
    };
    for (const QVariantList& linha : lidas) {
        auto valor = [&](int i) { return linha[i]; };
        const qint64 titulo = valor(2).toLongLong();
        const QString nosso = textoOuNulo(valor(3));
        const QString seu = textoOuNulo(valor(4));
        // All accounts the line may refer to, including the return's own; a row sent fits if its
        // account is any of them.
        QList<qint64> contas;
        for (const QVariant& c : {valor(13), valor(14)})
            if (c.toLongLong() > 0) contas << c.toLongLong();
        if (contaRetorno > 0) contas << contaRetorno;
        const std::optional<Enviado> e = casamento.procura(banco, contas, titulo, nosso, seu);
        QString numero = numeroConta(valor(15));
        // A line that names no account takes the number of the return's account, so that the
        // report's account filter can find it.
        if (numero.isEmpty()) numero = numeroRetorno;
        insere.bind("id", valor(0))
            .bind("retorno", retorno)
            .bind("remessa", e ? QVariant(e->remessa) : QVariant())
            .bind("registro", e ? QVariant(e->registro) : QVariant())
            .bind("empresa", empresa)
            .bind("banco", banco)
            .bind("numero", nuloSeVazio(numero))
            .bind("linha", valor(1))
            .bind("titulo", titulo > 0 ? QVariant(titulo) : QVariant())
            .bind("nosso", nuloSeVazio(nosso))
            .bind("seu", nuloSeVazio(seu))
            .bind("ocorrencia", valor(5))
            .bind("descricao", valor(6))
            .bind("motivos", valor(7))
            .bind("liquida", valor(8).toInt() == 1 ? 1 : 0)
            .bind("data", valor(9))
            .bind("pago", valor(10).toDouble())
            .bind("desconto", descontoDoBanco(linha))
            .bind("acrescimo", valor(12).toDouble())
            .executa();
        // The difference is what is queued but not yet sent, so a large return never keeps much
        // more than 1000 commands waiting.
        if (lote && lote->proximoItem() - lote->enviados() >= 1000) lote->descarrega();
    }
    // The rest of the queue must reach the server before the commit, or those answers would not be
    // part of it.
    if (lote) lote->descarrega();
    transacao.confirma();
}

// For callers whose own work must not fail because of the follow-up. Every exception is dropped
// here without a message, so use CasaRespostasRetorno where the reason is wanted.
void AcompanhaRetorno(qint64 retorno) noexcept {
    try {
        CasaRespostasRetorno(retorno);
    } catch (...) {
    }
}

// The report -------------------------------------------------------------------------------------

const QStringList& SituacoesAcompanhamento() {
    // The same words come out of SituacaoTitulo and the report, and the filter compares them
    // letter by letter, so a change to one has to be made in every place.
    static const QStringList s{"confirmado", "rejeitado", "reenviado", "liquidado",
                               "liquidado com diferença", "baixado", "sem resposta", "aguardando",
                               "sem remessa"};
    return s;
}

namespace {

enum class Classe { Confirmacao, Rejeicao, Liquidacao, Baixa, Outra };

// What an occurrence says, by the codes the CNAB 400 and 240 returns share; a line the
// bank's instruction mapping marks as settling is a settlement whatever its code.
Classe classifica(const RespostaBanco& r) {
    // Tested before the code, so a line marked as settling is never read as a rejection or a
    // confirmation.
    if (r.liquida) return Classe::Liquidacao;
    switch (r.ocorrencia) {
        case 2:
            return Classe::Confirmacao;
        case 3:
        case 24:
        case 26:
        case 27:
        case 30:
        case 32:
            return Classe::Rejeicao;
        case 6:
        case 15:
        case 17:
            return Classe::Liquidacao;
        case 9:
        case 10:
            return Classe::Baixa;
        default:
            // Codes not listed decide nothing by themselves; as a title's last answer they end up
            // as "confirmado".
            return Classe::Outra;
    }
}

}  // namespace

// Expects the answers already sorted by ordemResposta, as the last one decides when none is a
// settlement. reenviado matters only after a rejection.
QString SituacaoTitulo(const TituloAcompanhado& t, bool reenviado, int dias, const QDate& hoje) {
    // Sent on 10 July with dias at 3, a title is waiting up to 12 July and without an answer from
    // the 13th on. Without a valid sending date it counts as unanswered at once.
    if (t.respostas.isEmpty())
        return t.dataRemessa.isValid() && t.dataRemessa.addDays(dias) > hoje
                   ? QStringLiteral("aguardando")
                   : QStringLiteral("sem resposta");
    qint64 pago = 0, esperado = std::llround(t.valor * 100);
    bool liquidado = false;
    // A settlement decides wherever it stands, even with a rejection after it. Part payments add
    // up: 60.00 and 40.00 settle a title of 100.00. Each settlement's own surcharge raises the
    // amount expected and its discount lowers it.
    for (const RespostaBanco& r : t.respostas) {
        if (classifica(r) != Classe::Liquidacao) continue;
        liquidado = true;
        pago += std::llround(r.valorPago * 100);
        esperado += std::llround(r.acrescimo * 100) - std::llround(r.desconto * 100);
    }
    if (liquidado)
        return pago == esperado ? QStringLiteral("liquidado")
                                : QStringLiteral("liquidado com diferença");
    switch (classifica(t.respostas.last())) {
        case Classe::Rejeicao:
            return reenviado ? QStringLiteral("reenviado") : QStringLiteral("rejeitado");
        case Classe::Baixa:
            return QStringLiteral("baixado");
        default:
            return QStringLiteral("confirmado");
    }
}

namespace {

// Reads ten columns from position base on, in the order of kColunasResposta; the two must be
// changed together.
RespostaBanco respostaDe(const Consulta& q, int base) {
    RespostaBanco r;
    r.retorno = q.valor(base).toLongLong();
    r.linha = q.valor(base + 1).toInt();
    r.ocorrencia = q.valor(base + 2).toInt();
    r.descricao = q.valor(base + 3).toString();
    r.motivos = q.valor(base + 4).toString();
    r.liquida = q.valor(base + 5).toInt() == 1;
    r.data = q.valor(base + 6).toDate();
    r.valorPago = q.valor(base + 7).toDouble();
    r.desconto = q.valor(base + 8).toDouble();
    r.acrescimo = q.valor(base + 9).toDouble();
    return r;
}

// The list is shared by both queries of the report, each of which has to give RESPOSTA_BANCO the
// alias A.
const char* const kColunasResposta =
    "A.SEQUENCIAL_RETORNO, A.LINHA, A.CODIGO_OCORRENCIA, A.DESCRICAO_OCORRENCIA, "
    "A.MOTIVO_REJEICAO, A.LIQUIDA, A.DATA_MOVIMENTO, A.VALOR_PAGO, A.VALOR_DESCONTO, "
    "A.VALOR_ACRESCIMO";

bool ordemResposta(const RespostaBanco& a, const RespostaBanco& b) {
    // Answers without a date sort first, so that a dated one is the last whenever there is any.
    // Two without a date are equal here and fall through to the return and line numbers.
    if (a.data != b.data) return !a.data.isValid() || (b.data.isValid() && a.data < b.data);
    if (a.retorno != b.retorno) return a.retorno < b.retorno;
    return a.linha < b.linha;
}

}  // namespace

// Works in three steps: the titles sent with their answers, then the answers without a sending,
// and last the filter by situation. The titles sent come first in the result, ordered by sending
// date.
std::vector<TituloAcompanhado> RelatorioAcompanhamento(const FiltroAcompanhamento& filtro) {
    std::vector<TituloAcompanhado> lista;
    if (!GaranteAcompanhamento()) return lista;
    const QVariant empresa = filtro.empresa > 0 ? QVariant(filtro.empresa) : EmpresaAtual();
    // The caller can fix the day, which makes the waiting time reproducible; otherwise the
    // server's date is used.
    const QDate hoje = filtro.hoje.isValid() ? filtro.hoje : DataHoraServidor().date();
    QString condicao = "T.CODIGO_EMPRESA = :empresa";
    if (filtro.banco > 0) condicao += " AND T.CODIGO_BANCO = :banco";
    if (!filtro.conta.isEmpty()) condicao += " AND T.NUMERO_CONTA = :conta";
    if (filtro.desde.isValid()) condicao += " AND T.DATA_REMESSA >= :desde";
    if (filtro.ate.isValid()) condicao += " AND T.DATA_REMESSA <= :ate";
    // Binds exactly the placeholders that the conditions added, so each test here must mirror the
    // one beside its condition. Both queries use the same names and can share it. The account is
    // reduced to its digits without leading zeros because it is stored that way.
    auto filtra = [&](Consulta& q) {
        q.bind("empresa", empresa);
        if (filtro.banco > 0) q.bind("banco", filtro.banco);
        if (!filtro.conta.isEmpty()) q.bind("conta", numeroConta(filtro.conta));
        if (filtro.desde.isValid()) q.bind("desde", filtro.desde);
        if (filtro.ate.isValid()) q.bind("ate", filtro.ate);
    };

    // Titles sent, each with its answers (one row per answer, in order).
    Consulta q(QStringLiteral(
                   "SELECT T.ID_REMESSA_ENVIADA, T.REGISTRO, T.SEQUENCIAL_TITULO_RECEBER, "
                   "T.NOSSO_NUMERO, T.SEU_NUMERO, T.NUMERO_TITULO, T.NUMERO_CONTA, R.ARQUIVO, "
                   "T.DATA_REMESSA, T.INSTRUCAO, T.VALOR, T.DATA_VENCIMENTO, T.CODIGO_BANCO, "
                   "%1 FROM cobranca.TITULO_ENVIADO T JOIN cobranca.REMESSA_ENVIADA R "
                   "ON R.ID_REMESSA_ENVIADA = T.ID_REMESSA_ENVIADA LEFT JOIN "
                   "cobranca.RESPOSTA_BANCO A ON A.ID_REMESSA_ENVIADA = T.ID_REMESSA_ENVIADA "
                   "AND A.REGISTRO = T.REGISTRO WHERE %2 ORDER BY T.DATA_REMESSA, "
                   "T.ID_REMESSA_ENVIADA, T.REGISTRO")
                   .arg(QLatin1String(kColunasResposta), condicao));
    filtra(q);
    q.executa();
    qint64 remessaAtual = -1;
    int registroAtual = -1;
    std::vector<qint64> remessas;  // of each row, to look for a later sending
    while (q.proxima()) {
        const qint64 remessa = q.valor(0).toLongLong();
        const int registro = q.valor(1).toInt();
        // The join repeats a title once per answer, and the ordering keeps those rows together, so
        // a change of remittance or record number starts a new title.
        if (remessa != remessaAtual || registro != registroAtual) {
            remessaAtual = remessa;
            registroAtual = registro;
            TituloAcompanhado t;
            t.chaveTitulo = q.valor(2).toLongLong();
            t.nossoNumero = q.valor(3).toString();
            t.seuNumero = q.valor(4).toString();
            t.numeroTitulo = q.valor(5).toString();
            t.conta = q.valor(6).toString();
            t.remessa = QFileInfo(q.valor(7).toString()).fileName();
            t.dataRemessa = q.valor(8).toDate();
            t.instrucao = q.valor(9).toString();
            t.valor = q.valor(10).toDouble();
            t.vencimento = q.valor(11).toDate();
            lista.push_back(std::move(t));
            // Kept in step with lista, one entry per title. Entries must not be removed or
            // reordered before the loop below has used both.
            remessas.push_back(remessa);
        }
        // The outer join gives nulls for a title without answers, and the return's number at
        // position 13 shows which case it is.
        if (!q.valor(13).isNull()) lista.back().respostas << respostaDe(q, 13);
    }
    // A later remittance that sent the same title again, known by the strongest key it has.
    auto depois = [](const char* coluna) {
        // One statement is prepared for each kind of key and then only bound again for each title.
        // A higher remittance id counts as a later sending.
        return std::make_unique<Consulta>(
            QStringLiteral("SELECT 1 FROM cobranca.TITULO_ENVIADO WHERE %1 = :chave AND "
                           "ID_REMESSA_ENVIADA > :remessa AND CODIGO_EMPRESA = :empresa")
                .arg(QLatin1String(coluna)));
    };
    const std::unique_ptr<Consulta> depoisTitulo = depois("SEQUENCIAL_TITULO_RECEBER"),
                                    depoisNosso = depois("NOSSO_NUMERO"),
                                    depoisSeu = depois("SEU_NUMERO");
    for (size_t i = 0; i < lista.size(); ++i) {
        TituloAcompanhado& t = lista[i];
        const qint64 remessa = remessas[i];
        // Has to come before the situation is judged, since both the check for a rejection and
        // SituacaoTitulo look at the last answer.
        std::stable_sort(t.respostas.begin(), t.respostas.end(), ordemResposta);
        for (const RespostaBanco& r : t.respostas)
            if (classifica(r) == Classe::Liquidacao) t.valorPago += r.valorPago;
        bool reenviado = false;
        // Only a title whose last answer is a rejection can become "reenviado", so the others are
        // spared the query.
        if (!t.respostas.isEmpty() && classifica(t.respostas.last()) == Classe::Rejeicao) {
            // This choice and the one for the bound value below must test the same things in the
            // same order, or a key would be compared with the wrong column.
            Consulta& c = t.chaveTitulo > 0        ? *depoisTitulo
                          : !t.nossoNumero.isEmpty() ? *depoisNosso
                                                     : *depoisSeu;
            c.bind("chave", t.chaveTitulo > 0        ? QVariant(t.chaveTitulo)
                            : !t.nossoNumero.isEmpty() ? QVariant(t.nossoNumero)
                                                       : QVariant(t.seuNumero))
                .bind("remessa", remessa)
                .bind("empresa", empresa)
                .executa();
            while (c.proxima()) reenviado = true;
        }
        t.situacao = SituacaoTitulo(t, reenviado, filtro.dias, hoje);
    }

    // Answers no remittance sent: one row per title they name.
    QString semRemessa = "A.ID_REMESSA_ENVIADA IS NULL AND A.CODIGO_EMPRESA = :empresa";
    if (filtro.banco > 0) semRemessa += " AND A.CODIGO_BANCO = :banco";
    if (!filtro.conta.isEmpty()) semRemessa += " AND A.NUMERO_CONTA = :conta";
    // These answers have no sending date, so the period is applied to the movement date. For
    // titles sent it applies to the sending, and their answers appear whatever their date.
    if (filtro.desde.isValid()) semRemessa += " AND A.DATA_MOVIMENTO >= :desde";
    if (filtro.ate.isValid()) semRemessa += " AND A.DATA_MOVIMENTO <= :ate";
    Consulta s(QStringLiteral("SELECT A.SEQUENCIAL_TITULO_RECEBER, A.NOSSO_NUMERO, A.SEU_NUMERO, "
                              "A.NUMERO_CONTA, %1 FROM cobranca.RESPOSTA_BANCO A WHERE %2 "
                              "ORDER BY A.SEQUENCIAL_RETORNO, A.LINHA")
                   .arg(QLatin1String(kColunasResposta), semRemessa));
    filtra(s);
    s.executa();
    // Finds the row of a title already listed. It stores positions and not pointers, which would
    // become invalid as lista grows.
    std::map<QString, size_t> porTitulo;
    const size_t enviados = lista.size();
    while (s.proxima()) {
        const qint64 chave = s.valor(0).toLongLong();
        const QString nosso = s.valor(1).toString();
        const QString seu = s.valor(2).toString();
        const QString conta = s.valor(3).toString();
        // The letters keep the kinds of key apart, so title key 15 ("t15") cannot meet a number
        // 15. The two weaker keys are joined with the account, since different accounts may use
        // the same number.
        const QString id = chave > 0 ? "t" + QString::number(chave)
                           : !nosso.isEmpty() ? conta + "/n" + nosso
                                              : conta + "/s" + seu;
        auto it = porTitulo.find(id);
        if (it == porTitulo.end()) {
            // The first answer supplies the row's identification and later ones only add to its
            // list. The situation is fixed here, as there is no sending to judge it by.
            TituloAcompanhado t;
            t.chaveTitulo = chave;
            t.nossoNumero = nosso;
            t.seuNumero = seu;
            t.conta = conta;
            t.situacao = QStringLiteral("sem remessa");
            lista.push_back(std::move(t));
            it = porTitulo.emplace(id, lista.size() - 1).first;
        }
        lista[it->second].respostas << respostaDe(s, 4);
    }
    // Starts at the first row added by the second query; the titles before it were sorted and
    // summed already, and doing it again would double their paid amounts.
    for (size_t i = enviados; i < lista.size(); ++i) {
        TituloAcompanhado& t = lista[i];
        std::stable_sort(t.respostas.begin(), t.respostas.end(), ordemResposta);
        for (const RespostaBanco& r : t.respostas)
            if (classifica(r) == Classe::Liquidacao) t.valorPago += r.valorPago;
    }

    // Filtered last and in memory, because the situation is worked out here and is not stored in
    // any table.
    if (!filtro.situacao.isEmpty())
        lista.erase(std::remove_if(lista.begin(), lista.end(),
                                   [&](const TituloAcompanhado& t) {
                                       return t.situacao != filtro.situacao;
                                   }),
                    lista.end());
    return lista;
}

}  // namespace cobranca
