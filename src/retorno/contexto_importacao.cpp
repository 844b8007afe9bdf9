/*
 * Answers what a return line refers to: which account, which title, what the title still owes and
 * what the occurrence code means. Accounts and titles are found by a series of attempts from the
 * most specific to the loosest, and dadosTitulo then joins the cached parts of title, account and
 * company parameters that calculaValores works from. Most answers are kept in members of the
 * context, so a later question about the same key does not go back to the database and does not
 * see a change made meanwhile. Prepared statements are shared by name, and the two number indexes
 * are built for a bank the first time one of its titles has to be searched by number.
 */
#include "retorno/contexto_importacao.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

#include "frame/consulta.h"
#include "frame/dialeto.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "frame/lote_pg.h"
#include "frame/rotinas_banco.h"
#include "retorno/campos_retorno.h"

namespace cobranca {

namespace {

// Accepts the ASCII digits only, and says no to an empty text, so callers need no separate test
// for it.
bool soDigitos(QStringView s) {
    return !s.isEmpty() &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A whole number as the comparisons read it; empty when the value is no whole number.
QString numeroInteiro(double valor) {
    // From 2^53 (9007199254740992) on, a double no longer tells neighbouring integers apart, so
    // such a value is refused rather than compared wrongly. The test for a finite value also keeps
    // the cast below defined. 12.0 gives "12" and 12.5 gives an empty text.
    if (!std::isfinite(valor) || std::fabs(valor) >= 9007199254740992.0 ||
        valor != std::trunc(valor))
        return {};
    return QString::number(static_cast<qint64>(valor));
}

// A null gives an empty text, which cannot equal the non-empty numbers searched for. A value that
// converts to a 64-bit integer is written from it directly, so a long code does not lose digits in
// a double.
QString numeroInteiro(const QVariant& v) {
    if (v.isNull()) return {};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QString::number(n) : numeroInteiro(v.toDouble());
}

// The company identification read as a number: exact when it is all digits, else the
// tolerant conversion (0 when it is no number).
QString identificacaoComoNumero(const QString& identificacao) {
    // Digits stay as text all the way: "00012345" becomes "12345", and an identification with more
    // digits than a double can hold is still compared exactly.
    const QString t = identificacao.trimmed();
    if (soDigitos(t)) return digitosComoNumero(t);
    return numeroInteiro(TextoParaNumero(t, 0.0));
}

// Null becomes 0, which the searches in this context treat as "no key".
qint64 paraChave(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

// The first row (then the statement is run to its end, so that it holds nothing open).
std::optional<QSqlRecord> primeiraLinha(Consulta& q) {
    q.executa();
    if (!q.proxima()) return std::nullopt;
    // The record is copied before the loop, because stepping on moves the statement away from this
    // row.
    QSqlRecord r = q.registro();
    while (q.proxima()) {
    }
    return r;
}

// Joins two ints in one cache key, the first in the high half. Both pass through 32 unsigned bits,
// so a negative second number cannot spill into the first. The pair (237, 6) gives 237 * 2^32 + 6
// = 1017907249158.
quint64 par(int a, int b) {
    return (static_cast<quint64>(static_cast<quint32>(a)) << 32) | static_cast<quint32>(b);
}

// Gives a null of type QDate instead of an untyped one, so that the date fields have one type
// whether or not the column was filled.
QVariant comoData(const QVariant& v) {
    if (v.isNull()) return QVariant(QMetaType(QMetaType::QDate));
    return v.toDate();
}

// One pass over the rows of a statement that reads every title of a bank. On SQLite the
// columns are read straight from the engine: the indexes of a million titles are built in
// about a second instead of several.
class Varredura {
  public:
    // Chooses the path for the whole pass. With a usable SQLite handle the statement goes to the
    // engine; otherwise consulta_ is filled, and the readers below test it to know which path they
    // are on. On the direct path nothing runs until the first proxima.
    Varredura(const QString& sql, const std::vector<std::pair<const char*, int>>& parametros) {
        QSqlDatabase& db = conexao();
        if (db.driverName() == QLatin1String("QSQLITE")) {
            const QVariant h = db.driver()->handle();
            // The variant holds the pointer itself, hence the double indirection. The connection
            // belongs to the driver: it is borrowed here and not closed.
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
                sqlite_ = *static_cast<sqlite3* const*>(h.constData());
        }
        if (!sqlite_) {
            consulta_.emplace(sql);
            for (const auto& [nome, valor] : parametros) consulta_->bind(nome, valor);
            consulta_->executa();
            return;
        }
        const QByteArray texto = sql.toUtf8();
        // On failure SQLite leaves the statement null, so nothing has to be released although the
        // destructor does not run for a constructor that throws.
        if (sqlite3_prepare_v2(sqlite_, texto.constData(), static_cast<int>(texto.size()), &stmt_,
                               nullptr) != SQLITE_OK)
            throw ErroBanco(QString::fromUtf8(sqlite3_errmsg(sqlite_)));
        // SQLite counts the colon as part of a parameter's name, so it is put before the name to
        // find its place.
        for (const auto& [nome, valor] : parametros)
            sqlite3_bind_int64(stmt_,
                               sqlite3_bind_parameter_index(stmt_, (":" + QByteArray(nome)).constData()),
                               valor);
    }
    // Finalizing a null statement does nothing, which covers the path through consulta_.
    ~Varredura() { sqlite3_finalize(stmt_); }
    // A copy would hold the same statement and finalize it a second time.
    Varredura(const Varredura&) = delete;
    Varredura& operator=(const Varredura&) = delete;

    bool proxima() {
        if (consulta_) return consulta_->proxima();
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        // A step that ends in an error must not look like the end of the rows, or a partial index
        // would be taken for a complete one.
        if (rc != SQLITE_DONE) throw ErroBanco(QString::fromUtf8(sqlite3_errmsg(sqlite_)));
        return false;
    }
    qint64 chave(int coluna) {
        if (consulta_) return paraChave(consulta_->valor(coluna));
        return sqlite3_column_type(stmt_, coluna) == SQLITE_NULL
                   ? 0
                   : sqlite3_column_int64(stmt_, coluna);
    }
    // The column as text; null when the value is null. Valid until the next call.
    std::optional<QStringView> texto(int coluna) {
        if (consulta_) {
            const QVariant v = consulta_->valor(coluna);
            if (v.isNull()) return std::nullopt;
            // The text is kept in a member because the view returned points into it; a local
            // string would be gone when the caller reads it.
            texto_ = v.toString();
            return QStringView(texto_);
        }
        // The text is asked for before its length, since this call may convert the column to
        // UTF-16. The length then comes in bytes, two for each unit, hence the division.
        const void* t = sqlite3_column_text16(stmt_, coluna);
        if (!t) return std::nullopt;
        return QStringView(static_cast<const char16_t*>(t),
                           sqlite3_column_bytes16(stmt_, coluna) / 2);
    }

  private:
    sqlite3* sqlite_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::optional<Consulta> consulta_;
    QString texto_;
};

}  // namespace

// IndiceNumeros ----------------------------------------------------------------------------

QString digitosComoNumero(QStringView texto) {
    // Keeps the digits and drops the zeros in front of the first other digit. "00.123-4" gives
    // "1234", "000" gives "0", and a text without digits gives an empty one.
    QString d;
    d.reserve(texto.size());
    bool algum = false;
    for (QChar c : texto) {
        if (c < u'0' || c > u'9') continue;
        algum = true;
        if (d.isEmpty() && c == u'0') continue;
        d += c;
    }
    // Tells a number made only of zeros, which is "0", from a text that had no digit at all.
    return algum && d.isEmpty() ? QStringLiteral("0") : d;
}

// The characters go to one shared array and the entry keeps their start and length. A pointer
// would be lost when the array grows. Entries are added in any order, so ordena has to run before
// the first busca.
void IndiceNumeros::acrescenta(QStringView texto, qint64 titulo, qint64 conta,
                               qint64 contaCorrespondente) {
    Entrada e;
    e.hash = qHash(texto);
    e.titulo = titulo;
    e.conta = conta;
    e.contaCorrespondente = contaCorrespondente;
    e.inicio = static_cast<quint32>(textos_.size());
    e.tamanho = static_cast<quint32>(texto.size());
    textos_.insert(textos_.end(), texto.utf16(), texto.utf16() + texto.size());
    entradas_.push_back(e);
}

// Orders by hash for the binary search, then by title, so that among equal texts the lowest title
// key is met first and the answer does not depend on the order of the rows.
void IndiceNumeros::ordena() {
    std::sort(entradas_.begin(), entradas_.end(), [](const Entrada& a, const Entrada& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.titulo < b.titulo;
    });
    // The index is complete at this point, so the spare room left by its growth can be given back.
    entradas_.shrink_to_fit();
    textos_.shrink_to_fit();
}

// The view points into the shared array and lasts only until that array changes.
QStringView IndiceNumeros::textoDe(const Entrada& e) const {
    return QStringView(textos_.data() + e.inicio, static_cast<qsizetype>(e.tamanho));
}

// Returns the title whose text is the same, or 0. An account of 0 accepts a title of any account;
// another value has to be the title's own account or its correspondent one.
qint64 IndiceNumeros::busca(QStringView texto, qint64 conta) const {
    const size_t h = qHash(texto);
    // Goes to the first entry with this hash; the loop then stays within the run of equal hashes.
    auto it = std::lower_bound(entradas_.begin(), entradas_.end(), h,
                               [](const Entrada& e, size_t v) { return e.hash < v; });
    for (; it != entradas_.end() && it->hash == h; ++it) {
        // Different texts can share a hash, so the characters decide.
        if (textoDe(*it) != texto) continue;
        if (conta != 0 && it->conta != conta && it->contaCorrespondente != conta) continue;
        return it->titulo;
    }
    return 0;
}

// Payment values ---------------------------------------------------------------------------

ValoresPagamento calculaValores(const DadosTitulo& d, double pago, const QVariant& dataMovimento) {
    // In cents, so that the parts always add up to the whole.
    const qint64 aberto = std::llround(d.valorAberto * 100.0);
    const qint64 pagoC = std::llround(pago * 100.0);
    qint64 desconto = 0, acrescimo = 0, bruto = 0;
    const QDate movimento = dataMovimento.toDate();
    const QDate limite = d.dataDesconto.toDate();
    // Tested first, so a payment above the open value gets no discount. With 100.00 open and
    // 105.00 paid, the addition is 5.00 and the gross value is 100.00.
    if (pagoC > aberto) {
        acrescimo = pagoC - aberto;
        bruto = aberto;
    } else if (movimento.isValid() && limite.isValid() && movimento <= limite && d.desconto > 0 &&
               d.qtdRecebimento == 0) {
        // The discount is a percentage of the open value, granted up to its limit date and only on
        // a title without earlier receipts. With 200.00 open, 5 percent and 190.00 paid, it is
        // 10.00 and the gross value is 200.00. It is rounded to cents before the conversion, so
        // the last step only changes the unit.
        desconto = std::llround(Arredonda(d.valorAberto * d.desconto / 100.0, 2) * 100.0);
        bruto = pagoC + desconto;
    } else if (pagoC < aberto && pagoC != 0) {
        // What is missing counts as discount: with 100.00 open and 97.00 paid, the discount is
        // 3.00 and the gross value is 100.00.
        desconto = aberto - pagoC;
        bruto = pagoC + desconto;
    } else {
        // Reached by a payment equal to the open value and by a payment of zero, both without
        // discount or addition.
        bruto = pagoC;
    }
    // The values are given by position, so their order has to follow the fields of the struct:
    // open, paid, discount, addition, gross.
    return {aberto / 100.0, pagoC / 100.0, desconto / 100.0, acrescimo / 100.0, bruto / 100.0};
}

// ContextoImportacao -----------------------------------------------------------------------

ContextoImportacao::ContextoImportacao() {
    // Each line looks up its title by key: with a large ledger, SQLite's default page cache
    // (2 MiB) would read most pages again from the file. Up to 64 MiB while the connection lives.
    if (dialeto().tipo() != Dialeto::Tipo::SQLite) return;
    try {
        // A negative size counts KiB instead of pages, and the schema name limits the setting to
        // that database.
        Consulta("PRAGMA KORVA_FIN.cache_size = -65536").executa();
    } catch (const ErroBanco&) {
        // Only the speed of the lookups depends on it.
    }
}
ContextoImportacao::~ContextoImportacao() = default;

// The argument says how many lines still need a key, which guides how many the PostgreSQL
// reservation takes at a time. Other databases ask for one value on each call and ignore it.
qint64 ContextoImportacao::proximoIdRetorno(int restantes) {
    static const QString kSequencia = QStringLiteral("KORVA_FIN.SQ_ARQUIVO_RETORNO");
    if (dialeto().tipo() != Dialeto::Tipo::PostgreSQL)
        return static_cast<qint64>(ProximoSequencial(kSequencia));
    // A round trip per line otherwise. A server sequence never gives values back, so what a
    // block leaves unused at the end is only a gap in the keys.
    if (!reservaIds_) {
        loteIds_ = LotePg::abre(conexao());
        // The function given here reads restantesIds_ when it is called, not now. It holds this
        // object's address and the batch's raw pointer, so both have to stay in place while the
        // reservation lives.
        reservaIds_ = std::make_unique<ReservaSequencial>(loteIds_.get(),
                                                          [this] { return restantesIds_; });
    }
    // Set before the next value is asked for, because the reservation may read it during that
    // call. At least one is requested even when the caller says that none remain.
    restantesIds_ = std::max(restantes, 1);
    return reservaIds_->proximo(kSequencia);
}

// The name alone is the key: the SQL counts only the first time, so one name must go with one
// text. The statement is shared, and using it again while its rows are still being read would
// disturb the first reader. Being held by pointer, it keeps its address as others are added.
Consulta& ContextoImportacao::consulta(const QString& nome, const QString& sql) {
    auto& c = consultas_[nome];
    if (!c) c = std::make_unique<Consulta>(sql);
    return *c;
}

// Without an account there is nothing to check. An account that is not found counts as one that
// validates, while a null setting counts as one that does not.
bool ContextoImportacao::validaPadraoNomeArquivo(qint64 conta) {
    if (conta <= 0) return false;
    Consulta& q = consulta("valida",
                           "SELECT COALESCE(VALIDA_PREFIXO_EXT_RETORNO, 0) AS VALIDA "
                           "FROM KORVA_FIN.CONTA_CORRENTE "
                           "WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
    q.bind("conta", conta);
    const auto linha = primeiraLinha(q);
    return !linha || linha->value(0).toInt() == 1;
}

// True at once when the account does not ask for validation. Otherwise the name has to fit the
// bank's prefix and extension or, failing that, those of the account.
bool ContextoImportacao::nomeArquivoPadraoBanco(int banco, const QString& arquivo,
                                                qint64 contaRegistro) {
    if (!validaPadraoNomeArquivo(contaRegistro)) return true;
    const QString nome = QFileInfo(arquivo).fileName().toUpper();
    // The extension is what follows the last dot, without it, so the stored one has to be written
    // without a dot. With prefix "CB" and extension "RET", "cb0503.ret" is accepted, since both
    // sides are compared in capitals.
    const QString extensao = QFileInfo(arquivo.trimmed()).suffix().toUpper().left(10);
    // A null (or empty) prefix or extension matches nothing.
    auto confere = [&](const QVariant& prefixo, const QVariant& ext) {
        const QString p = prefixo.toString().toUpper();
        const QString e = ext.toString().toUpper();
        return !p.isEmpty() && !e.isEmpty() && nome.startsWith(p) && extensao == e;
    };
    Consulta& b = consulta("padraoBanco",
                           "SELECT PREFIXO_RETORNO, EXTENSAO_RETORNO "
                           "FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :banco");
    b.bind("banco", banco).executa();
    // The loop goes on after a match, so the statement is read to its end and is left holding
    // nothing open.
    bool aceito = false;
    while (b.proxima()) aceito = aceito || confere(b.valor(0), b.valor(1));
    if (aceito) return true;
    Consulta& c =
        consulta("padraoConta",
                 "SELECT C.PREFIXO_RETORNO, C.EXTENSAO_RETORNO "
                 "FROM KORVA_FIN.CONTA_CORRENTE C "
                 "JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
                 "WHERE A.CODIGO_BANCO = :banco "
                 "AND (:todas = 0 OR C.SEQUENCIAL_CONTA_CORRENTE = :conta)");
    // The account key also serves as the switch of the filter. It is above zero here, as the first
    // test returned for any other, so only this account's row is read.
    c.bind("banco", banco).bind("todas", contaRegistro).bind("conta", contaRegistro).executa();
    while (c.proxima()) aceito = aceito || confere(c.valor(0), c.valor(1));
    return aceito;
}

// Returns the return setting of the account, or the bank's when the account has none, and puts the
// account's key in conta. When no row matches, the text is empty and conta is 0.
QString ContextoImportacao::retornoCobrancaConta(int banco, qint64 numeroConta, qint64& conta) {
    Consulta& q = consulta(
        "retornoConta",
        "SELECT C.RETORNO_COBRANCA_ELETRONICA AS DA_CONTA, B.RETORNO_COBRANCA_ELETRONICA AS "
        "DO_BANCO, "
        "C.SEQUENCIAL_CONTA_CORRENTE, COALESCE(C.PREFIXO_RETORNO, B.PREFIXO_RETORNO) AS PREFIXO, "
        "COALESCE(C.EXTENSAO_RETORNO, B.EXTENSAO_RETORNO) AS EXTENSAO, "
        "COALESCE(C.UTILIZA_COBREBEMX, 0) AS UTILIZA_COBREBEMX "
        "FROM KORVA_FIN.BANCO B "
        "JOIN KORVA_FIN.AGENCIA A ON A.CODIGO_BANCO = B.CODIGO_BANCO "
        "JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA "
        "WHERE B.CODIGO_BANCO = :banco AND (:qualquer = 0 OR C.NUMERO_CONTA = :numero) "
        "ORDER BY C.SEQUENCIAL_CONTA_CORRENTE");
    // The number is also the switch of its own filter: with 0 any account of the bank serves, and
    // the order of the statement makes it the one with the lowest key.
    q.bind("banco", banco).bind("qualquer", numeroConta).bind("numero", numeroConta);
    const auto linha = primeiraLinha(q);
    if (!linha) {
        conta = 0;
        return {};
    }
    conta = paraChave(linha->value("SEQUENCIAL_CONTA_CORRENTE"));
    const QString daConta = linha->value("DA_CONTA").toString().trimmed();
    return daConta.isEmpty() ? linha->value("DO_BANCO").toString().trimmed() : daConta;
}

bool ContextoImportacao::tituloExiste(qint64 titulo) {
    // On a server each question is a round trip: past the first few, one pass over the keys
    // answers the rest of the import (the import writes no titles).
    constexpr int kAntesDaVarredura = 32;
    // The counter goes up only on PostgreSQL and only while the keys are not loaded, because the
    // earlier tests stop the expression. The first 32 questions go one by one and the next one
    // loads all the keys.
    if (!chavesTitulos_ && dialeto().tipo() == Dialeto::Tipo::PostgreSQL &&
        ++consultasTitulo_ > kAntesDaVarredura) {
        std::vector<qint64> chaves;
        Varredura q("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER", {});
        while (q.proxima()) chaves.push_back(q.chave(0));
        // The binary search below needs the keys in order.
        std::sort(chaves.begin(), chaves.end());
        // Stored only after the whole pass, so an error on the way does not leave half a list
        // answering for the ledger.
        chavesTitulos_ = std::move(chaves);
    }
    if (chavesTitulos_)
        return std::binary_search(chavesTitulos_->begin(), chavesTitulos_->end(), titulo);
    Consulta& q = consulta("titulo",
                           "SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = :titulo");
    return !q.bind("titulo", titulo).valorUnico().isNull();
}

// Tries the title key, then the digits within the account, the printed number, and last the digits
// in the whole bank. The first hit ends the search. tentativas_ counts the hits under 1 to 4 in
// that order, and the lines without a title under 0.
qint64 ContextoImportacao::localizaSequencialTitulo(int banco, qint64 titulo,
                                                    const QString& nossoNumero, qint64 conta) {
    // A key that exists is accepted as it is, without comparing its bank or account with those of
    // the line.
    if (titulo > 0) {
        if (tituloExiste(titulo)) {
            ++tentativas_[1];
            return titulo;
        }
    }
    const QString digitos = digitosComoNumero(nossoNumero);
    if (!digitos.isEmpty()) {
        if (const qint64 t = indiceDigitos(banco).busca(digitos, conta)) {
            ++tentativas_[2];
            return t;
        }
    }
    // Compares the text exactly as received, with its punctuation and check digit, against the
    // number as printed on the boleto.
    if (!nossoNumero.isEmpty()) {
        if (const qint64 t = indiceImpressos(banco).busca(nossoNumero)) {
            ++tentativas_[3];
            return t;
        }
    }
    // With no account the second attempt already searched the whole bank, so repeating it would
    // find nothing new.
    if (!digitos.isEmpty() && conta != 0) {
        if (const qint64 t = indiceDigitos(banco).busca(digitos)) {
            ++tentativas_[4];
            return t;
        }
    }
    ++tentativas_[0];
    return 0;
}

// Built at the first search for the bank and kept. It takes open and settled titles alike, both
// those of the bank and those for which it is the correspondent.
const IndiceNumeros& ContextoImportacao::indiceDigitos(int banco) {
    auto it = digitos_.find(banco);
    if (it != digitos_.end()) return it->second;
    IndiceNumeros& indice = digitos_[banco];
    // The second half leaves out the titles that the first already gave, since UNION ALL would
    // repeat them. The test for null is needed because a comparison with null is not true, and a
    // title without a bank would be lost.
    Varredura q(
        "SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO, SEQUENCIAL_CONTA_CORRENTE, "
        "SEQ_CONTA_CORRESPONDENTE FROM KORVA_FIN.TITULO_RECEBER "
        "WHERE CODIGO_BANCO = :banco UNION ALL "
        "SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO, SEQUENCIAL_CONTA_CORRENTE, "
        "SEQ_CONTA_CORRESPONDENTE FROM KORVA_FIN.TITULO_RECEBER "
        "WHERE BANCO_CORRESPONDENTE = :correspondente "
        "AND (CODIGO_BANCO IS NULL OR CODIGO_BANCO <> :outro)",
        {{"banco", banco}, {"correspondente", banco}, {"outro", banco}});
    while (q.proxima()) {
        const std::optional<QStringView> numero = q.texto(1);
        if (!numero) continue;
        const QString d = digitosComoNumero(*numero);
        // A number without digits, such as ".", is left out; otherwise such titles would share one
        // empty text in the index.
        if (d.isEmpty()) continue;
        indice.acrescenta(d, q.chave(0), q.chave(2), q.chave(3));
    }
    indice.ordena();
    return indice;
}

namespace {

// How each bank prints its number on the boleto, as SQL over the title (T), its portfolio (K),
// account (C) and agency (A). {ROTINA} names a routine of KORVA_FIN.PKG_REMESSA; {numero}
// is the stored number, {numeroOuZero} the same or '0', {carteira} the remittance portfolio,
// {bradesco} Bradesco's rule. Banks not listed print the stored number.
struct NumeroImpresso {
    std::vector<int> bancos;
    const char* expressao;
};

// expressaoImpressa fills the names in braces, so a new one written here needs its replacement
// there. Each bank stands in one entry only: the search does not stop at the first, and a second
// entry would silently win.
const NumeroImpresso kNumerosImpressos[] = {
    {{1}, "{NUMERO_TITULO_BRASIL}({numeroOuZero}, "
          "LENGTH(CAST(C.CODIGO_EMPRESA_BANCO AS VARCHAR(30))))"},
    {{104}, "{NUMERO_TITULO_BANCO_CEF}({carteira}, {numeroOuZero}, C.UTILIZA_COBREBEMX)"},
    {{237, 229, 633}, "{bradesco}"},
    // Left-padded to 12 and then trimmed: only the cut to 12 characters is left.
    {{653}, "SUBSTR(COALESCE({bradesco}, ' '), 1, 12)"},
    {{246}, "CASE WHEN T.CODIGO_BANCO = 237 THEN "
            "{NUMERO_TITULO_BRADESCO}(K.CARTEIRA_IMPRESSAO, {numero}) END"},
    {{348}, "{NUMERO_TITULO_BRADESCO}(K.CARTEIRA_IMPRESSAO, {numero})"},
    {{224}, "CASE WHEN T.CODIGO_BANCO = 237 THEN {bradesco} ELSE {numeroOuZero} END"},
    {{707}, "{NUMERO_TITULO_BRADESCO}(K.VARIACAO, {numero})"},
    {{399}, "{NUMERO_TITULO_HSBC}({numero})"},
    {{637}, "{NUMERO_TITULO_HSBC}({numeroOuZero})"},
    {{320}, "'0' || COALESCE({NUMERO_TITULO_BICBANCO}(A.CODIGO_AGENCIA, {numero}), '')"},
    {{409}, "{NUMERO_TITULO_UNIBANCO}({numeroOuZero})"},
    {{422}, "{NUMERO_TITULO_SAFRA}({numeroOuZero})"},
    {{453}, "{NUMERO_TITULO_RURAL}(C.IDENTIFICACAO_EMPRESA_COBRANCA, COALESCE(CASE WHEN "
            "LENGTH({numero}) > 7 THEN SUBSTR({numero}, LENGTH({numero}) - 6) ELSE {numero} "
            "END, '0'))"},
    {{745}, "{NUMERO_TITULO_CITIBANK}({numeroOuZero})"},
    {{33, 353, 4}, "{NUMERO_TITULO_SANTANDER}({numeroOuZero})"},
    {{748}, "{NUMERO_TITULO_SICREDI}(A.CODIGO_AGENCIA, C.POSTO_AGENCIA, "
            "COALESCE(C.CODIGO_CEDENTE, C.NUMERO_CONTA), {numero})"},
};

}  // namespace

// Builds the SQL for one bank in two passes: first the short names become columns and expressions,
// then the routine names become what the database in use calls them.
QString ContextoImportacao::expressaoImpressa(int banco) const {
    QString impresso = QStringLiteral("{numeroOuZero}");
    for (const NumeroImpresso& n : kNumerosImpressos)
        if (std::find(n.bancos.begin(), n.bancos.end(), banco) != n.bancos.end())
            impresso = QString::fromUtf8(n.expressao);
    // {bradesco} has to be replaced first, since its text brings in {carteira} and {numero}, which
    // the later replacements resolve.
    impresso.replace("{bradesco}", "{NUMERO_TITULO_BRADESCO}({carteira}, {numero})")
        .replace("{carteira}", "COALESCE(NULLIF(TRIM(K.CARTEIRA_REMESSA), ''), K.CARTEIRA_IMPRESSAO)")
        .replace("{numeroOuZero}", "COALESCE(T.NUMERO_TITULO_BANCO, '0')")
        .replace("{numero}", "T.NUMERO_TITULO_BANCO");
    static const QRegularExpression rotina(QStringLiteral("\\{(NUMERO_TITULO_[A-Z_]+)\\}"));
    QString sql;
    qsizetype fim = 0;
    // Copies the text between the matches and puts the routine in place of each. For bank 399 the
    // text is {NUMERO_TITULO_HSBC}(T.NUMERO_TITULO_BANCO): the loop writes the routine's name, and
    // the piece in parentheses is added after it as the rest.
    for (auto it = rotina.globalMatch(impresso); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sql += impresso.mid(fim, m.capturedStart() - fim) +
               dialeto().rotina("KORVA_FIN.PKG_REMESSA." + m.captured(1));
        fim = m.capturedEnd();
    }
    sql += impresso.mid(fim);
    // A portfolio that does not print the boleto uses the stored number. So does a title without a
    // portfolio, because its null fails the comparison with 1.
    return "TRIM(CASE WHEN K.IMPRIME_BOLETO = 1 THEN " + sql +
           " ELSE COALESCE(T.NUMERO_TITULO_BANCO, '0') END)";
}

// Holds open titles only, so a settled one is not found by its printed number. The outer joins
// keep a title whose portfolio, account or agency is missing.
const IndiceNumeros& ContextoImportacao::indiceImpressos(int banco) {
    auto it = impressos_.find(banco);
    if (it != impressos_.end()) return it->second;
    IndiceNumeros& indice = impressos_[banco];
    // Every open title of the bank, its printed number computed here once for the import.
    Varredura q(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, " + expressaoImpressa(banco) +
            " AS IMPRESSO FROM KORVA_FIN.TITULO_RECEBER T "
            "LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = "
            "T.ID_ESPECIE_COBRANCA "
            "LEFT JOIN KORVA_FIN.CARTEIRA K ON K.ID_CARTEIRA = E.ID_CARTEIRA "
            "LEFT JOIN KORVA_FIN.CONTA_CORRENTE C "
            "ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE "
            "LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
            "WHERE T.CODIGO_BANCO = :banco AND T.DATA_BAIXA IS NULL "
            "AND T.NUMERO_TITULO_BANCO IS NOT NULL AND T.NUMERO_TITULO_BANCO <> '.'",
        {{"banco", banco}});
    while (q.proxima()) {
        const std::optional<QStringView> impresso = q.texto(1);
        // No account is recorded with the entry, and localizaSequencialTitulo accordingly searches
        // this index without one.
        if (impresso && !impresso->isEmpty()) indice.acrescenta(*impresso, q.chave(0));
    }
    indice.ordena();
    return indice;
}

// The bank is not used. MIN gives one row even when nothing matches, with a null that becomes 0;
// among several titles with the same identifier the lowest key is taken.
qint64 ContextoImportacao::localizaTituloFactoring(int, qint64 identificador) {
    if (identificador <= 0) return 0;
    Consulta& q = consulta("factoring",
                           "SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM KORVA_FIN.TITULO_RECEBER "
                           "WHERE IDENTIFICADOR_TITULO_BANCO = :identificador");
    return paraChave(q.bind("identificador", identificador).valorUnico());
}

// Reads every account once, in order of key, so the "first" account found by a search is the one
// with the lowest key. An account without an agency is kept, with bank 0.
const std::vector<ContextoImportacao::Conta>& ContextoImportacao::contas() {
    if (contas_) return *contas_;
    contas_.emplace();
    Consulta q(
        "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.SEQ_CONTA_CREDITO, C.COBRANCA_CAUCIONADA, C.ATIVA, "
        "C.NUMERO_CONTA, C.DIGITO, C.CODIGO_EMPRESA_BANCO, C.IDENTIFICACAO_EMPRESA_COBRANCA, "
        "C.CODIGO_CEDENTE, A.CODIGO_BANCO FROM KORVA_FIN.CONTA_CORRENTE C "
        "LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
        "ORDER BY C.SEQUENCIAL_CONTA_CORRENTE");
    q.executa();
    while (q.proxima()) {
        Conta c;
        c.chave = paraChave(q.valor(0));
        // Kept as a variant because null has a meaning here: the account is its own credit
        // account.
        c.contaCredito = q.valor(1);
        c.caucionada = q.valor(2).toInt();
        c.ativa = q.valor(3).toString() == QLatin1String("S");
        c.numero = q.valor(4);
        c.digito = q.valor(5).toString();
        c.codigoEmpresaBanco = q.valor(6);
        c.identificacao = q.valor(7).toString();
        c.codigoCedente = q.valor(8);
        c.banco = q.valor(9).toInt();
        // The forms used in comparisons are prepared once here instead of for each line. Number
        // 12345 with digit "6" gives "12345" here and "123456" in numeroComDigito.
        c.numeroComparado = numeroInteiro(c.numero);
        c.empresaBancoComparado = numeroInteiro(c.codigoEmpresaBanco);
        // This form drops the leading zeros and the next one keeps them: "0012-3" gives "123" here
        // and "00123" in identificacaoDigitos. localizaChaveConta tries both.
        c.identificacaoComoNumero = digitosComoNumero(c.identificacao);
        c.identificacaoDigitos = c.identificacao;
        c.identificacaoDigitos.removeIf([](QChar ch) { return ch < u'0' || ch > u'9'; });
        c.numeroComDigito = (c.numeroComparado + c.digito).trimmed();
        c.cedenteComparado = numeroInteiro(c.codigoCedente);
        contas_->push_back(std::move(c));
    }
    return *contas_;
}

// The accounts with settings are read at the first question. The answer also decides whether
// dadosTitulo may use its cached parts or needs the full statement.
bool ContextoImportacao::temLiquidacao(qint64 conta) {
    // Most accounts have no liquidation settings: for them the per-line lookup finds nothing.
    if (!contasLiquidacao_) {
        contasLiquidacao_.emplace();
        Consulta q("SELECT DISTINCT SEQUENCIAL_CONTA_CORRENTE "
                   "FROM KORVA_FIN.CONTA_CORRENTE_RETORNO");
        q.executa();
        while (q.proxima()) contasLiquidacao_->insert(paraChave(q.valor(0)));
    }
    return contasLiquidacao_->contains(conta);
}

// Runs its tests in order, each only while no account is set. The result keeps two keys: original
// is the account that matched, and conta is the one to be credited, which may differ. Both stay as
// they were in an empty result when nothing matches.
ContaLocalizada ContextoImportacao::localizaChaveConta(int banco, qint64 numeroConta,
                                                       const QString& identificacao, qint64 titulo,
                                                       const QVariant& carteira,
                                                       qint64 contaEntrada) {
    ContaLocalizada r;
    auto le = [&](const Conta& c) {
        // A credit account, when there is one, takes the place of the account itself; original
        // still names the one that matched.
        r.conta = c.contaCredito.isNull() ? c.chave : paraChave(c.contaCredito);
        r.original = c.chave;
        r.caucionada = c.caucionada;
    };
    // The first active account of the bank that passes the test.
    auto ativaDoBanco = [&](auto&& confere) {
        for (const Conta& c : contas())
            if (c.ativa && c.banco == banco && confere(c)) {
                le(c);
                return;
            }
    };
    const QString numero = QString::number(numeroConta);

    // A key given by the caller is taken whatever its bank and even if the account is not active,
    // unlike the searches that follow.
    if (contaEntrada != 0)
        for (const Conta& c : contas())
            if (c.chave == contaEntrada) {
                le(c);
                break;
            }
    if (r.conta == 0 && !numero.isEmpty())
        ativaDoBanco([&](const Conta& c) { return c.numeroComparado == numero; });
    if (r.conta == 0) {
        // Compares as numbers, so zeros in front do not matter: "000123" finds a company code of
        // 123.
        const QString id = identificacaoComoNumero(identificacao);
        if (!id.isEmpty())
            ativaDoBanco([&](const Conta& c) {
                return c.empresaBancoComparado == id || c.identificacaoComoNumero == id;
            });
    }
    // Now the identification is compared as written, leading zeros included, with the company code
    // and with the digits of the stored identification.
    if (r.conta == 0 && !identificacao.isEmpty())
        ativaDoBanco([&](const Conta& c) {
            return c.empresaBancoComparado == identificacao ||
                   (!c.identificacaoDigitos.isEmpty() && c.identificacaoDigitos == identificacao);
        });
    // The liquidation settings may send the credit to another account, even when one was already
    // found. They are looked up by the account that matched, which is why original is not changed.
    if (r.original > 0 && temLiquidacao(r.original)) {
        Consulta& q = consulta(
            "liquidacao",
            "SELECT L.SEQUENCIAL_CONTA_LIQUIDACAO FROM " +
                dialeto().tabelaRotina("KORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO",
                                       ":conta, :titulo, :carteira") +
                " L");
        q.bind("conta", r.original).bind("titulo", titulo).bind("carteira", carteira);
        // Without a row, or with a null in it, the account found before stays.
        if (const auto linha = primeiraLinha(q); linha && !linha->value(0).isNull())
            r.conta = paraChave(linha->value(0));
    }
    // The number may come with its check digit attached: 123456 finds account 12345 with digit 6.
    // A digit that is a letter is refused first, because digitosComoNumero would drop it and
    // compare the bare number.
    if (r.conta == 0 && !numero.isEmpty())
        ativaDoBanco([&](const Conta& c) {
            return soDigitos(c.numeroComDigito) && digitosComoNumero(c.numeroComDigito) == numero;
        });
    // Only bank 748 has this last attempt, which compares the number with the assignor's code.
    if (r.conta == 0 && banco == 748 && !numero.isEmpty())
        ativaDoBanco([&](const Conta& c) { return c.cedenteComparado == numero; });
    return r;
}

// Joins the three cached parts as one statement with outer joins would: a missing part leaves its
// fields empty, and the result is absent only when neither the title nor the account exists.
std::optional<DadosTitulo> ContextoImportacao::dadosTitulo(qint64 titulo, qint64 conta,
                                                           qint64 original,
                                                           const QVariant& carteira) {
    // The account's liquidation settings depend on the title and the portfolio: that case keeps
    // its statement per line.
    if (original > 0 && temLiquidacao(original))
        return dadosTituloPorConsulta(titulo, conta, original, carteira);
    // antecipaTitulos leaves an entry for each key it is asked about, even when there is no such
    // title, so the second search finds one and can be dereferenced.
    auto it = partesTitulo_.constFind(titulo);
    if (it == partesTitulo_.constEnd()) {
        antecipaTitulos({titulo});
        it = partesTitulo_.constFind(titulo);
    }
    // The reference points into the title cache. It stays good below because the calls that follow
    // add only to the account and parameter caches.
    const std::optional<ParteTitulo>& t = *it;
    const std::optional<ParteConta>& c = parteConta(conta);
    if (!t && !c) return std::nullopt;
    DadosTitulo r;
    if (t) {
        r.titulo = t->titulo;
        r.codigoEmpresa = t->codigoEmpresa;
        r.codigoEmpresaLocal = t->codigoEmpresaLocal;
        r.numeroTitulo = t->numeroTitulo;
        r.numeroTituloBanco = t->numeroTituloBanco;
        r.valorAberto = t->valorAberto.toDouble();
        r.valorMoraDiaria = t->valorMoraDiaria;
        r.porcentagemMoraDiaria = t->porcentagemMoraDiaria;
        r.dataBaixa = comoData(t->dataBaixa);
        r.dataDesconto = comoData(t->dataDesconto);
        r.dataVencimento = comoData(t->dataVencimento);
        r.desconto = t->desconto.toDouble();
        r.qtdRecebimento = t->qtdRecebimento.toInt();
        r.carteiraTitulo = t->carteiraTitulo;
    } else {
        // Without a title the dates still have to be nulls of type QDate, as they are when the
        // column is empty.
        r.dataBaixa = comoData(QVariant());
        r.dataDesconto = comoData(QVariant());
        r.dataVencimento = comoData(QVariant());
    }
    if (c) {
        r.conta = c->conta;
        r.numeroConta = c->numeroConta;
        r.digitoConta = c->digitoConta;
        r.codigoAgencia = c->codigoAgencia;
        r.digitoAgencia = c->digitoAgencia;
    }
    // The parameters of the title's company, else of the account's.
    QVariant empresa = t ? t->codigoEmpresa : QVariant();
    // An account's company serves only when the title gives none; with no company at all the
    // parameters stay empty.
    if (empresa.isNull() && c) empresa = c->codigoEmpresa;
    if (!empresa.isNull()) {
        if (const std::optional<ParteParametros>& p = parteParametros(empresa.toLongLong())) {
            r.codigoEspecieMovimento = p->codigoEspecieMovimento;
            r.codigoHistorico = p->codigoHistorico;
            r.codigoTipoBaixa = p->codigoTipoBaixa;
            r.contaAcrescimo1 = p->contaAcrescimo1;
            r.contaDesconto1 = p->contaDesconto1;
            r.tipoDescontoCobranca = p->tipoDescontoCobranca.toString();
            r.instrucaoAbatimentoCobranca = p->instrucaoAbatimentoCobranca;
        }
    }
    return r;
}

// Loads many titles in few round trips, so that dadosTitulo later finds them in the cache. Keys
// already cached are not read again, and an empty remainder costs no query.
void ContextoImportacao::antecipaTitulos(const std::vector<qint64>& titulos) {
    constexpr int kPorConsulta = 200;
    std::vector<qint64> faltam;
    // The cache is filled only further down, so it cannot reveal a key repeated within this same
    // list.
    QSet<qint64> vistos;
    for (const qint64 t : titulos)
        if (!partesTitulo_.contains(t) && !vistos.contains(t)) {
            vistos.insert(t);
            faltam.push_back(t);
        }
    if (faltam.empty()) return;
    // The number of places is fixed so that the text does not change and the prepared statement
    // can be used for every batch.
    QStringList marcadores;
    for (int i = 0; i < kPorConsulta; ++i) marcadores << QStringLiteral(":t%1").arg(i);
    Consulta& q = consulta(
        "partesTitulo",
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, "
        "T.NUMERO_TITULO, "
        "CASE WHEN T.NUMERO_TITULO_BANCO IS NULL OR TRIM(T.NUMERO_TITULO_BANCO) = '' THEN '.' "
        "ELSE T.NUMERO_TITULO_BANCO END AS NUMERO_TITULO_BANCO, " +
            dialeto().rotina("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO") +
            "(T.SEQUENCIAL_TITULO_RECEBER) AS VALOR_ABERTO, "
            "T.VALOR_MORA_DIARIA, T.PORCENTAGEM_MORA_DIARIA, T.DATA_BAIXA, T.DATA_DESCONTO, "
            "T.DESCONTO, T.DATA_VENCIMENTO, (SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO R "
            "WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) AS QTD_RECEBIMENTO, "
            "E.ID_CARTEIRA AS CARTEIRA_TITULO FROM KORVA_FIN.TITULO_RECEBER T "
            "LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = "
            "T.ID_ESPECIE_COBRANCA "
            "WHERE T.SEQUENCIAL_TITULO_RECEBER IN (" +
            marcadores.join(", ") + ")");
    // The last batch repeats its first title to fill the statement's places.
    for (size_t inicio = 0; inicio < faltam.size(); inicio += kPorConsulta) {
        // For 450 titles there are three runs, and the last puts its 50 keys first and faltam[400]
        // in the other 150 places. A repeated key in an IN list still gives one row.
        for (int i = 0; i < kPorConsulta; ++i) {
            const size_t j = inicio + static_cast<size_t>(i);
            q.bind(marcadores[i], j < faltam.size() ? faltam[j] : faltam[inicio]);
        }
        q.executa();
        while (q.proxima()) {
            ParteTitulo t;
            // The columns are read by position, so this list and the SELECT above have to change
            // together.
            t.titulo = q.valor(0);
            t.codigoEmpresa = q.valor(1);
            t.codigoEmpresaLocal = q.valor(2);
            t.numeroTitulo = q.valor(3);
            t.numeroTituloBanco = q.valor(4);
            t.valorAberto = q.valor(5);
            t.valorMoraDiaria = q.valor(6);
            t.porcentagemMoraDiaria = q.valor(7);
            t.dataBaixa = q.valor(8);
            t.dataDesconto = q.valor(9);
            t.desconto = q.valor(10);
            t.dataVencimento = q.valor(11);
            t.qtdRecebimento = q.valor(12);
            t.carteiraTitulo = q.valor(13);
            // The key is taken before the title is moved into the cache.
            const qint64 chave = paraChave(t.titulo);
            partesTitulo_.insert(chave, std::move(t));
        }
        // Keys that gave no row are recorded as absent, so they are not asked for again and
        // dadosTitulo finds an entry for them.
        for (size_t j = inicio; j < faltam.size() && j < inicio + kPorConsulta; ++j)
            if (!partesTitulo_.contains(faltam[j])) partesTitulo_.insert(faltam[j], std::nullopt);
    }
}

// An account that does not exist is remembered as well. The reference returned points into the
// cache, so it should not be held across another call that may add an account.
const std::optional<ContextoImportacao::ParteConta>& ContextoImportacao::parteConta(qint64 conta) {
    if (auto it = partesConta_.constFind(conta); it != partesConta_.constEnd()) return *it;
    Consulta& q = consulta("parteConta",
                           "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, C.DIGITO, "
                           "A.CODIGO_AGENCIA, A.DIGITO, C.CODIGO_EMPRESA "
                           "FROM KORVA_FIN.CONTA_CORRENTE C "
                           "LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = "
                           "C.SEQUENCIAL_AGENCIA WHERE C.SEQUENCIAL_CONTA_CORRENTE = :conta");
    std::optional<ParteConta> parte;
    if (const auto linha = primeiraLinha(q.bind("conta", conta))) {
        parte.emplace();
        // Read by position because two columns are called DIGITO, the account's and the agency's,
        // and a search by name could not tell them apart.
        parte->conta = linha->value(0);
        parte->numeroConta = linha->value(1);
        parte->digitoConta = linha->value(2);
        parte->codigoAgencia = linha->value(3);
        parte->digitoAgencia = linha->value(4);
        parte->codigoEmpresa = linha->value(5);
    }
    return *partesConta_.insert(conta, std::move(parte));
}

// One entry for each company, with an absent one also remembered, so the lines of the same company
// share a single query.
const std::optional<ContextoImportacao::ParteParametros>& ContextoImportacao::parteParametros(
    qint64 empresa) {
    if (auto it = partesParametros_.constFind(empresa); it != partesParametros_.constEnd())
        return *it;
    Consulta& q = consulta("parteParametros",
                           "SELECT CODIGO_ESPECIE_MOVIMENTO, CODIGO_HISTORICO, CODIGO_TIPO_BAIXA, "
                           "CONTA_ACRESCIMO1, CONTA_DESCONTO1, TIPO_DESCONTO_COBRANCA, "
                           "INSTRUCAO_ABATIMENTO_COBRANCA FROM KORVA_FIN.PARAMETROS "
                           "WHERE CODIGO_EMPRESA = :empresa");
    std::optional<ParteParametros> parte;
    if (const auto linha = primeiraLinha(q.bind("empresa", empresa))) {
        parte.emplace();
        parte->codigoEspecieMovimento = linha->value(0);
        parte->codigoHistorico = linha->value(1);
        parte->codigoTipoBaixa = linha->value(2);
        parte->contaAcrescimo1 = linha->value(3);
        parte->contaDesconto1 = linha->value(4);
        parte->tipoDescontoCobranca = linha->value(5);
        parte->instrucaoAbatimentoCobranca = linha->value(6);
    }
    return *partesParametros_.insert(empresa, std::move(parte));
}

// A cheap guess at the title of a line: a given key is returned without checking that it exists,
// and the account is not considered. 0 means no guess, so the result does not replace
// localizaSequencialTitulo.
qint64 ContextoImportacao::previsaoTitulo(int banco, qint64 titulo,
                                          const QString& nossoNumero) const {
    if (titulo > 0) return titulo;
    // Only indexes already built: building one for a guess would cost more than it saves.
    const QString digitos = digitosComoNumero(nossoNumero);
    if (auto it = digitos_.find(banco); it != digitos_.end() && !digitos.isEmpty())
        if (const qint64 t = it->second.busca(digitos)) return t;
    if (auto it = impressos_.find(banco); it != impressos_.end() && !nossoNumero.isEmpty())
        if (const qint64 t = it->second.busca(nossoNumero)) return t;
    return 0;
}

// Reads title, account, parameters and liquidation settings in one statement. It starts from a
// single constant row, so each part may be missing without losing the others, and the final
// condition drops the row when both title and account are. The history and settlement type of the
// liquidation settings come before those of the company.
std::optional<DadosTitulo> ContextoImportacao::dadosTituloPorConsulta(qint64 titulo, qint64 conta,
                                                                      qint64 original,
                                                                      const QVariant& carteira) {
    const Dialeto& d = dialeto();
    Consulta& q = consulta(
        "localizaTitulo",
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, "
        "T.NUMERO_TITULO, "
        "CASE WHEN T.SEQUENCIAL_TITULO_RECEBER IS NULL THEN NULL "
        "WHEN T.NUMERO_TITULO_BANCO IS NULL OR TRIM(T.NUMERO_TITULO_BANCO) = '' THEN '.' "
        "ELSE T.NUMERO_TITULO_BANCO END AS NUMERO_TITULO_BANCO, " +
            d.rotina("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO") +
            "(T.SEQUENCIAL_TITULO_RECEBER) AS VALOR_ABERTO, "
            "T.VALOR_MORA_DIARIA, T.PORCENTAGEM_MORA_DIARIA, T.DATA_BAIXA, T.DATA_DESCONTO, "
            "T.DESCONTO, "
            "T.DATA_VENCIMENTO, (SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO R "
            "WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) AS QTD_RECEBIMENTO, "
            "E.ID_CARTEIRA AS CARTEIRA_TITULO, C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, "
            "C.DIGITO AS DIGITO_CONTA, A.CODIGO_AGENCIA, A.DIGITO AS DIGITO_AGENCIA, "
            "P.CODIGO_ESPECIE_MOVIMENTO, COALESCE(L.CODIGO_HISTORICO, P.CODIGO_HISTORICO) AS "
            "CODIGO_HISTORICO, "
            "COALESCE(L.CODIGO_TIPO_BAIXA, P.CODIGO_TIPO_BAIXA) AS CODIGO_TIPO_BAIXA, "
            "P.CONTA_ACRESCIMO1, P.CONTA_DESCONTO1, P.TIPO_DESCONTO_COBRANCA, "
            "P.INSTRUCAO_ABATIMENTO_COBRANCA "
            "FROM (SELECT 1 AS UM) X "
            "LEFT JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = :titulo "
            "LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = "
            "T.ID_ESPECIE_COBRANCA "
            "LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = :conta "
            "LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA "
            "LEFT JOIN KORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = COALESCE(T.CODIGO_EMPRESA, "
            "C.CODIGO_EMPRESA) "
            "LEFT JOIN " +
            d.tabelaRotina("KORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO",
                           ":original, :tituloLiquidacao, :carteira") +
            " L ON 1 = 1 "
            "WHERE T.SEQUENCIAL_TITULO_RECEBER IS NOT NULL OR C.SEQUENCIAL_CONTA_CORRENTE IS NOT "
            "NULL");
    q.bind("titulo", titulo)
        .bind("conta", conta)
        .bind("original", original)
        .bind("tituloLiquidacao", titulo)
        .bind("carteira", carteira);
    // Read by position (the columns' places found once; the statement's text never changes):
    // a record per line costs more than the lookup itself.
    thread_local QHash<QString, int> colunasTitulo_;
    q.executa();
    if (!q.proxima()) return std::nullopt;
    // Filled with the first row that is ever read, not at the first execution, which may give
    // none. Names go to capitals because databases differ in the case they return, and the
    // searches below use capitals.
    if (colunasTitulo_.isEmpty()) {
        const QSqlRecord estrutura = q.registro();
        for (int i = 0; i < estrutura.count(); ++i)
            colunasTitulo_.insert(estrutura.fieldName(i).toUpper(), i);
    }
    // The values are copied now, since running the statement to its end leaves this row behind.
    QVariantList valores;
    valores.reserve(colunasTitulo_.size());
    for (int i = 0; i < colunasTitulo_.size(); ++i) valores << q.valor(i);
    while (q.proxima()) {
    }
    // Lets the fields below be read by name from the copied values. A name that is not among the
    // columns gives a null value instead of an error.
    struct Linha {
        const QHash<QString, int>& colunas;
        const QVariantList& valores;
        QVariant value(const char* nome) const {
            const int i = colunas.value(QLatin1String(nome), -1);
            return i < 0 ? QVariant() : valores.value(i);
        }
    } r{colunasTitulo_, valores};
    DadosTitulo t;
    t.titulo = r.value("SEQUENCIAL_TITULO_RECEBER");
    t.conta = r.value("SEQUENCIAL_CONTA_CORRENTE");
    t.codigoEmpresa = r.value("CODIGO_EMPRESA");
    t.codigoEmpresaLocal = r.value("CODIGO_EMPRESA_LOCAL");
    t.numeroTitulo = r.value("NUMERO_TITULO");
    t.numeroTituloBanco = r.value("NUMERO_TITULO_BANCO");
    t.valorAberto = r.value("VALOR_ABERTO").toDouble();
    t.valorMoraDiaria = r.value("VALOR_MORA_DIARIA");
    t.porcentagemMoraDiaria = r.value("PORCENTAGEM_MORA_DIARIA");
    t.dataBaixa = comoData(r.value("DATA_BAIXA"));
    t.dataDesconto = comoData(r.value("DATA_DESCONTO"));
    t.dataVencimento = comoData(r.value("DATA_VENCIMENTO"));
    t.desconto = r.value("DESCONTO").toDouble();
    t.qtdRecebimento = r.value("QTD_RECEBIMENTO").toInt();
    t.carteiraTitulo = r.value("CARTEIRA_TITULO");
    t.numeroConta = r.value("NUMERO_CONTA");
    t.digitoConta = r.value("DIGITO_CONTA");
    t.codigoAgencia = r.value("CODIGO_AGENCIA");
    t.digitoAgencia = r.value("DIGITO_AGENCIA");
    t.codigoEspecieMovimento = r.value("CODIGO_ESPECIE_MOVIMENTO");
    t.codigoHistorico = r.value("CODIGO_HISTORICO");
    t.codigoTipoBaixa = r.value("CODIGO_TIPO_BAIXA");
    t.contaAcrescimo1 = r.value("CONTA_ACRESCIMO1");
    t.contaDesconto1 = r.value("CONTA_DESCONTO1");
    t.tipoDescontoCobranca = r.value("TIPO_DESCONTO_COBRANCA").toString();
    t.instrucaoAbatimentoCobranca = r.value("INSTRUCAO_ABATIMENTO_COBRANCA");
    return t;
}

// Translates the bank's occurrence code in the "RET" direction and keeps the answer for the pair.
// No row gives -1, while a null code gives 0, so the two cases stay apart.
int ContextoImportacao::instrucaoBanco(int ocorrencia, int banco) {
    const quint64 chave = par(banco, ocorrencia);
    if (auto it = instrucoes_.constFind(chave); it != instrucoes_.constEnd()) return *it;
    Consulta& q = consulta(
        "instrucao",
        "SELECT " + dialeto().rotina("KORVA_FIN.PKG_INSTRUCAO_COBRANCA.TROCA_INSTRUCAO_COBRANCA") +
            "(:banco, :ocorrencia, :sentido) AS CODIGO");
    q.bind("banco", banco).bind("ocorrencia", ocorrencia).bind("sentido", QStringLiteral("RET"));
    const auto linha = primeiraLinha(q);
    const int codigo = linha ? linha->value(0).toInt() : -1;
    instrucoes_.insert(chave, codigo);
    return codigo;
}

// Without a valid bank and occurrence the answer is 0, with no query. Instructions that generate a
// remittance are left out, and among several rows the one with the lowest ID_INSTRUCAO_BANCO
// decides.
int ContextoImportacao::instrucaoBancoLiquida(int ocorrencia, int banco) {
    if (ocorrencia <= 0 || banco <= 0) return 0;
    const quint64 chave = par(banco, ocorrencia);
    if (auto it = liquida_.constFind(chave); it != liquida_.constEnd()) return *it;
    Consulta& q = consulta("liquida",
                           "SELECT COALESCE(C.LIQUIDA_TITULO, 0) AS LIQUIDA "
                           "FROM KORVA_FIN.INSTRUCAO_BANCO B JOIN KORVA_FIN.INSTRUCAO_COBRANCA C "
                           "ON C.CODIGO_INSTRUCAO_COBRANCA = B.CODIGO_INSTRUCAO_COBRANCA "
                           "WHERE COALESCE(C.GERA_REMESSA, 0) = 0 AND B.CODIGO_BANCO = :banco "
                           "AND B.CODIGO_INSTRUCAO = :ocorrencia ORDER BY B.ID_INSTRUCAO_BANCO");
    q.bind("banco", banco).bind("ocorrencia", ocorrencia);
    const auto linha = primeiraLinha(q);
    const int liquida = linha ? linha->value(0).toInt() : 0;
    liquida_.insert(chave, liquida);
    return liquida;
}

QVariant ContextoImportacao::descricaoInstrucao(int codigo) {
    if (auto it = descricoes_.constFind(codigo); it != descricoes_.constEnd()) return *it;
    const QVariant descricao = ConsultaValor("KORVA_FIN.INSTRUCAO_COBRANCA", "DESCRICAO",
                                             "CODIGO_INSTRUCAO_COBRANCA", codigo);
    // A null description is kept too, so an unknown code is looked up only once.
    descricoes_.insert(codigo, descricao);
    return descricao;
}

// Asks the database on each call, whereas dadosTitulo may give the settlement date as it was when
// the title entered the cache.
QVariant ContextoImportacao::dataBaixaTitulo(qint64 titulo) {
    Consulta& q = consulta("dataBaixa",
                           "SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = :titulo");
    return comoData(q.bind("titulo", titulo).valorUnico());
}

// Reads the settlement dates afresh for many titles. A title that does not exist has no entry in
// the result, while one that is still open has an entry with a null date.
QHash<qint64, QVariant> ContextoImportacao::datasBaixaTitulos(const std::vector<qint64>& titulos) {
    constexpr int kPorConsulta = 200;
    QHash<qint64, QVariant> datas;
    if (titulos.empty()) return datas;
    QStringList marcadores;
    for (int i = 0; i < kPorConsulta; ++i) marcadores << QStringLiteral(":t%1").arg(i);
    Consulta& q = consulta("datasBaixa",
                           "SELECT SEQUENCIAL_TITULO_RECEBER, DATA_BAIXA "
                           "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (" +
                               marcadores.join(", ") + ")");
    // The last batch repeats its first title to fill the statement's places.
    for (size_t inicio = 0; inicio < titulos.size(); inicio += kPorConsulta) {
        // With 201 titles the second run holds only titulos[200], repeated in all 200 places, and
        // still gives a single row.
        for (int i = 0; i < kPorConsulta; ++i) {
            const size_t j = inicio + static_cast<size_t>(i);
            q.bind(marcadores[i], j < titulos.size() ? titulos[j] : titulos[inicio]);
        }
        q.executa();
        while (q.proxima()) datas.insert(paraChave(q.valor(0)), comoData(q.valor(1)));
    }
    return datas;
}

}  // namespace cobranca
