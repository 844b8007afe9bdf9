// The host's business routines on SQLite: the same results as the functions of
// schema/postgresql/depois.sql, registered on each connection of the session.

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <vector>

#include "frame/erro.h"
#include "frame/rotinas_sqlite.h"

namespace cobranca {

namespace {

// Check digits ------------------------------------------------------------------------

QString digitos(const QString& texto) {
    // Only ASCII digits pass, because somaPesos subtracts '0' from each character; digits of other
    // scripts would give wrong weights. "12.345-6" becomes "123456".
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) s += c;
    return s;
}

// Zeros on the left up to largura; a longer text is kept whole.
QString zeros(const QString& texto, int largura) {
    // zeros("123", 5) gives "00123". Nothing is cut, so a number with too many digits yields a
    // result longer than its usual width.
    return texto.size() >= largura ? texto : QString(largura - texto.size(), '0') + texto;
}

// The first weight goes on the rightmost digit; the weights repeat as the digits go on.
int somaPesos(const QString& d, const std::vector<int>& pesos) {
    // d must hold digits only and pesos must not be empty. With weights 2 to 9, "123" gives 3*2 +
    // 2*3 + 1*4 = 16. Zeros on the left add nothing, so padding the front of the text does not
    // change the sum.
    int soma = 0;
    size_t j = 0;
    for (qsizetype i = d.size() - 1; i >= 0; --i) {
        soma += (d[i].unicode() - '0') * pesos[j];
        j = (j + 1) % pesos.size();
    }
    return soma;
}

const std::vector<int> kPesos2a7{2, 3, 4, 5, 6, 7};
const std::vector<int> kPesos2a9{2, 3, 4, 5, 6, 7, 8, 9};
// Listed from the rightmost digit like the others: the last digit is multiplied by 9, the one
// before it by 8.
const std::vector<int> kPesos9a2{9, 8, 7, 6, 5, 4, 3, 2};

// Remainders 0 and 1 give 0, the others 11 - remainder.
QString dv11(const QString& d, const std::vector<int>& pesos = kPesos2a9) {
    // "123" sums 16, remainder 5, digit 6. Remainders 0 and 1 would give 11 and 10, which do not
    // fit one digit.
    const int r = somaPesos(d, pesos) % 11;
    return QString::number(r < 2 ? 0 : 11 - r);
}

// The carteira enters the sum but not the result. Carteira 19 with number 2 sums 2*2 + 9*7 + 1*2 =
// 69, remainder 3, digit 8: "000000000028". Remainder 1 would need the digit 10 and is written as
// P. A number without digits gives a null text, which becomes NULL in SQL.
QString bradesco(const QString& carteira, const QString& numero) {
    QString n = digitos(numero);
    if (n.isEmpty()) return {};
    n = zeros(n, 11);
    const int r = somaPesos(zeros(digitos(carteira), 2) + n, kPesos2a7) % 11;
    return n + (r == 0 ? QString("0") : r == 1 ? QString("P") : QString::number(11 - r));
}

QString brasil(const QString& numero, int tamanhoConvenio) {
    QString n = digitos(numero);
    if (n.isEmpty()) return {};
    // From seven digits of convênio on, the number is 17 digits wide and carries no check digit;
    // shorter ones go on to the 11-digit form.
    if (tamanhoConvenio >= 7) return zeros(n, 17);
    n = zeros(n, 11);
    // With weights 9 down to 2 the remainder is itself the digit, with no subtraction from 11.
    // Number 1 sums 9 and ends in 9; number 6 sums 54, remainder 10, and ends in X.
    const int r = somaPesos(n, kPesos9a2) % 11;
    return n + (r == 10 ? QString("X") : QString::number(r));
}

QString caixa(const QString& carteira, const QString& numero, int cobreBemX) {
    QString n = digitos(numero);
    if (n.isEmpty()) return {};
    // Unlike in bradesco, the carteira is part of the result: 2 digits of it and 15 of the number,
    // 17 in all. The digit is worked out over all of them, and left off when cobreBemX is 1.
    n = zeros(digitos(carteira), 2) + zeros(n, 15);
    return cobreBemX == 1 ? n : n + dv11(n);
}

// The shared form of several banks: pad the number to largura, then append a modulus 11 digit.
// prefixo takes part in the sum only and is not returned. Number 1 at width 7 without a prefix
// sums 2, so its digit is 9: "00000019".
QString comDv11(const QString& numero, int largura, const QString& prefixo = QString(),
                const std::vector<int>& pesos = kPesos2a9) {
    QString n = digitos(numero);
    if (n.isEmpty()) return {};
    n = zeros(n, largura);
    return n + dv11(prefixo + n, pesos);
}

QString safra(const QString& numero) {
    QString n = digitos(numero);
    if (n.isEmpty()) return {};
    n = zeros(n, 8);
    const int r = somaPesos(n, kPesos2a9) % 11;
    // Differs from dv11 at the two ends: remainder 0 gives 1 and remainder 1 gives 0. A number of
    // all zeros thus ends in 1.
    return n + QString::number(r == 0 ? 1 : r == 1 ? 0 : 11 - r);
}

// Returns the check digit alone, without the number. Weights alternate 2, 1 from the right, and a
// product of two digits counts as the sum of its digits: "28" gives 8*2 = 16, counted 7, plus 2*1
// = 2, total 9, digit 1. The last % 10 turns a 10 into 0.
QString modulo10(const QString& numero) {
    const QString n = digitos(numero);
    if (n.isEmpty()) return {};
    int soma = 0;
    int peso = 2;
    for (qsizetype i = n.size() - 1; i >= 0; --i) {
        const int produto = (n[i].unicode() - '0') * peso;
        soma += produto / 10 + produto % 10;
        peso = 3 - peso;
    }
    return QString::number((10 - soma % 10) % 10);
}

// SQLite values -----------------------------------------------------------------------

// A value as the text of its digits' source: codes held as numbers count by their whole part.
QString texto(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            // The fraction must go before digitos sees the text: 123.0 written with its decimal
            // would lose the point and turn into 1230.
            return QString::number(static_cast<qlonglong>(std::trunc(sqlite3_value_double(v))));
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                     sqlite3_value_bytes(v));
    }
}

int inteiro(sqlite3_value* v) {
    // A NULL convênio length therefore picks brasil's 11-digit form, and a NULL cobreBemX keeps
    // caixa's check digit.
    return sqlite3_value_type(v) == SQLITE_NULL ? 0 : sqlite3_value_int(v);
}

void resultadoTexto(sqlite3_context* ctx, const QString& s) {
    // A null QString is how the number routines say "no digits given"; it reaches SQL as NULL. An
    // empty text that is not null would be returned as a text.
    if (s.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is gone when this function returns.
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

EstadoSqlite* estadoDe(sqlite3_context* ctx) {
    return static_cast<EstadoSqlite*>(sqlite3_user_data(ctx));
}

// A statement run from inside a function, on the function's own connection: the
// connection's kept one for this text when it is free (a nested call prepares its own).
class Comando {
  public:
    // When the kept statement is busy, guardado_ stays null and this object prepares and owns a
    // private one: sharing it would rebind and restart the outer call's rows. guardado_ points
    // into comandos, so that container must not move its elements when a nested call adds another
    // text.
    Comando(sqlite3_context* ctx, const char* sql) : ctx_(ctx) {
        auto& guardado = estadoDe(ctx)->comandos[sql];
        if (!guardado.emUso) {
            guardado_ = &guardado;
            stmt_ = guardado.stmt;
        }
        if (!stmt_) {
            sqlite3* db = sqlite3_context_db_handle(ctx);
            if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
                // The failure becomes the SQL function's result, so callers only test ok() and
                // return. With both pointers null the destructor has nothing to release, and the
                // kept entry stays empty for a new try at the next call.
                sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
                sqlite3_finalize(stmt_);
                stmt_ = nullptr;
                guardado_ = nullptr;
                return;
            }
            if (guardado_) guardado_->stmt = stmt_;
        }
        if (guardado_) guardado_->emUso = true;
    }
    ~Comando() {
        // A private statement ends with the object. A kept one is reset, which closes its read,
        // and loses its bindings, so the next user starts without old values; only then is it
        // marked free.
        if (!guardado_) {
            sqlite3_finalize(stmt_);
            return;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        guardado_->emUso = false;
    }
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* stmt() const { return stmt_; }
    void liga(int i, sqlite3_value* v) { sqlite3_bind_value(stmt_, i, v); }
    void liga(int i, const QString& s) {
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(stmt_, i, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    // true with a row; false at the end or on error (the error is then the result).
    bool linha() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) {
            // erro_ is noted because a false return alone does not tell the end of the rows from a
            // failure. Callers must check erro() before they set a result, or they would overwrite
            // this error.
            sqlite3_result_error(ctx_, sqlite3_errmsg(sqlite3_context_db_handle(ctx_)), -1);
            erro_ = true;
        }
        return false;
    }
    bool erro() const { return erro_; }

  private:
    sqlite3_context* ctx_;
    sqlite3_stmt* stmt_ = nullptr;
    EstadoSqlite::Comando* guardado_ = nullptr;
    bool erro_ = false;
};

// Host routines -------------------------------------------------------------------------

void soNumero(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QString d = digitos(texto(argv[0]));
    // A text without digits gives NULL, not an empty text, the same answer as for a NULL argument.
    resultadoTexto(ctx, d.isEmpty() ? QString() : d);
}

// Shared body of the three permission routines: binds the connection's user to ?1 and returns the
// first column. Their queries use MAX without grouping, so one row comes back even for an unknown
// user, with COALESCE turning it into 0. With several rows for a user, the highest value wins.
void direito(sqlite3_context* ctx, const char* sql) {
    Comando c(ctx, sql);
    if (!c.ok()) return;
    c.liga(1, estadoDe(ctx)->usuario);
    int valor = 0;
    if (c.linha()) valor = sqlite3_column_int(c.stmt(), 0);
    if (!c.erro()) sqlite3_result_int(ctx, valor);
}

// A column name cannot be bound, so this routine and the next two each carry a query text of their
// own, which also gives each its own kept statement.
void noInsert(sqlite3_context* ctx, int, sqlite3_value**) {
    direito(ctx,
            "SELECT COALESCE(MAX(NO_INSERT), 0) FROM KORVA.PERMISSAO_USUARIO "
            "WHERE UPPER(USUARIO) = UPPER(?1)");
}
void noUpdate(sqlite3_context* ctx, int, sqlite3_value**) {
    direito(ctx,
            "SELECT COALESCE(MAX(NO_UPDATE), 0) FROM KORVA.PERMISSAO_USUARIO "
            "WHERE UPPER(USUARIO) = UPPER(?1)");
}
void noDelete(sqlite3_context* ctx, int, sqlite3_value**) {
    direito(ctx,
            "SELECT COALESCE(MAX(NO_DELETE), 0) FROM KORVA.PERMISSAO_USUARIO "
            "WHERE UPPER(USUARIO) = UPPER(?1)");
}

// From here to numeroKobold, thin adapters from SQL arguments to the digit routines above. They
// index the arguments without checking how many came: registra fixes the count, and SQLite refuses
// a call with another one.
void numeroBradesco(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, bradesco(texto(a[0]), texto(a[1])));
}
void numeroBrasil(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, brasil(texto(a[0]), inteiro(a[1])));
}
void numeroCaixa(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, caixa(texto(a[0]), texto(a[1]), inteiro(a[2])));
}
// The only caller of comDv11 that uses weights 2 to 7; with the default 2 to 9, digits from the
// seventh on would weigh differently.
void numeroHsbc(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, comDv11(texto(a[0]), 10, QString(), kPesos2a7));
}
void numeroBic(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, comDv11(texto(a[1]), 7, zeros(digitos(texto(a[0])), 4)));
}
void numeroUnibanco(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, comDv11(texto(a[0]), 10));
}
void numeroSafra(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, safra(texto(a[0])));
}
// The first argument is the prefix for the sum, the second the number. The prefix needs no padding
// here, since zeros on its left would add nothing.
void numeroRural(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, comDv11(texto(a[1]), 7, digitos(texto(a[0]))));
}
void numeroCitibank(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, comDv11(texto(a[0]), 11));
}
void numeroSantander(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, comDv11(texto(a[0]), 7));
}
// The inner parts must be padded to their widths: each digit's weight depends on its distance from
// the right, so a short second or third part would shift the weights of what stands before it.
void numeroSicredi(sqlite3_context* ctx, int, sqlite3_value** a) {
    const QString prefixo = zeros(digitos(texto(a[0])), 4) + zeros(digitos(texto(a[1])), 2) +
                            zeros(digitos(texto(a[2])), 5);
    resultadoTexto(ctx, comDv11(texto(a[3]), 8, prefixo));
}
void numeroKobold(sqlite3_context* ctx, int, sqlite3_value** a) {
    resultadoTexto(ctx, modulo10(texto(a[0])));
}

// "1234.56" or "1.234,56"; anything else counts 0.
double valorTexto(const QString& t) {
    QString s = t.trimmed();
    // A comma marks the Brazilian form, where dots only group thousands: "1.234,56" becomes
    // "1234.56". Without a comma a dot is the decimal point, so "1.234" is a little over one.
    if (s.contains(',')) s = s.remove('.').replace(',', '.');
    static const QRegularExpression numero(R"(^-?[0-9]+(\.[0-9]+)?$)");
    return numero.match(s).hasMatch() ? s.toDouble() : 0.0;
}

// Open value = title value - its rebate - receipts in both tables - rebates written as text in the
// instructions. The sums are subqueries, since joining both receipt tables would count rows more
// than once, and COALESCE keeps a title without receipts from becoming NULL. The baixa triggers
// compare the result with exactly 0, so rounding matters: 0.8 - 0.7 - 0.1 leaves a tiny positive
// rest in doubles, which becomes 0 here. An overpaid title also gives 0.
void valorAberto(sqlite3_context* ctx, int, sqlite3_value** a) {
    Comando titulo(ctx,
                   "SELECT T.VALOR - COALESCE(T.VALOR_ABATIMENTO, 0)"
                   " - COALESCE((SELECT SUM(R.VALOR_BRUTO) FROM KORVA_FIN.RECEBIMENTO_TITULO R"
                   "   WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0)"
                   " - COALESCE((SELECT SUM(F.VALOR_BRUTO) FROM KORVA_FIN.RECEBIMENTO_FATURA F"
                   "   WHERE F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0)"
                   " FROM KORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = ?1");
    if (!titulo.ok()) return;
    titulo.liga(1, a[0]);
    if (!titulo.linha()) {
        // An unknown title gives NULL, not 0, so a comparison with 0 does not take it for a
        // settled one.
        if (!titulo.erro()) sqlite3_result_null(ctx);
        return;
    }
    double valor = sqlite3_column_double(titulo.stmt(), 0);

    Comando abatimentos(ctx,
                        "SELECT I.COMPLEMENTO FROM KORVA_FIN.INSTRUCAO_TITULO I"
                        " JOIN KORVA_FIN.RELAC_ABATIMENTO_COBRANCA A"
                        "   ON A.SEQUENCIAL_INSTRUCAO_RECEBER = I.SEQUENCIAL_INSTRUCAO_RECEBER"
                        " WHERE I.SEQUENCIAL_TITULO_RECEBER = ?1");
    if (!abatimentos.ok()) return;
    abatimentos.liga(1, a[0]);
    // These rebates are text, so they are read here by valorTexto and not summed in SQL; a text it
    // cannot read takes nothing off.
    while (abatimentos.linha()) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(abatimentos.stmt(), 0));
        if (t) valor -= valorTexto(QString::fromUtf8(t));
    }
    // The error is already the function's result; going on would replace it with a value that
    // leaves out some rebates.
    if (abatimentos.erro()) return;
    // Money: round to cents once, after the sums.
    sqlite3_result_double(ctx, std::max(0.0, std::round(valor * 100.0) / 100.0));
}

// Translates an instruction code for one bank. "RET" goes from the bank's code to the internal
// one, among instructions that do not generate a remessa; "REM" goes the other way, among those
// that do. If several rows match, the lowest ID_INSTRUCAO_BANCO decides. The direction is accepted
// in any case and with spaces around it.
void trocaInstrucao(sqlite3_context* ctx, int, sqlite3_value** a) {
    const QString sentido = texto(a[2]).trimmed().toUpper();
    const char* sql = nullptr;
    if (sentido == "RET")
        sql =
            "SELECT IB.CODIGO_INSTRUCAO_COBRANCA FROM KORVA_FIN.INSTRUCAO_BANCO IB"
            " JOIN KORVA_FIN.INSTRUCAO_COBRANCA IC"
            "   ON IC.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA"
            " WHERE IB.CODIGO_BANCO = ?1 AND IB.CODIGO_INSTRUCAO = ?2"
            "   AND COALESCE(IC.GERA_REMESSA, 0) = 0"
            " ORDER BY IB.ID_INSTRUCAO_BANCO LIMIT 1";
    else if (sentido == "REM")
        sql =
            "SELECT IB.CODIGO_INSTRUCAO FROM KORVA_FIN.INSTRUCAO_BANCO IB"
            " JOIN KORVA_FIN.INSTRUCAO_COBRANCA IC"
            "   ON IC.CODIGO_INSTRUCAO_COBRANCA = IB.CODIGO_INSTRUCAO_COBRANCA"
            " WHERE IB.CODIGO_BANCO = ?1 AND IB.CODIGO_INSTRUCAO_COBRANCA = ?2"
            "   AND IC.GERA_REMESSA = 1"
            " ORDER BY IB.ID_INSTRUCAO_BANCO LIMIT 1";
    // An unknown or NULL direction answers 0 without a query, the same value as a code with no
    // match.
    if (!sql) return sqlite3_result_int(ctx, 0);
    Comando c(ctx, sql);
    if (!c.ok()) return;
    // Codes are compared as numbers, as on PostgreSQL, whatever type the caller bound.
    sqlite3_bind_int64(c.stmt(), 1, sqlite3_value_int64(a[0]));
    sqlite3_bind_int64(c.stmt(), 2, sqlite3_value_int64(a[1]));
    int codigo = 0;
    if (c.linha()) codigo = sqlite3_column_int(c.stmt(), 0);
    if (!c.erro()) sqlite3_result_int(ctx, codigo);
}

using Funcao = void (*)(sqlite3_context*, int, sqlite3_value**);

// deterministica must be true only when the arguments alone decide the result, since SQLite may
// then reuse one result for repeated calls. estado is handed over as a bare pointer with no
// destructor, so it must outlive the functions on this connection.
void registra(sqlite3* db, const char* nome, int argumentos, Funcao fn, EstadoSqlite* estado,
              bool deterministica) {
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (deterministica ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(db, nome, argumentos, flags, estado, fn, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw ErroBanco(
            QString("Não foi possível registrar a rotina %1: %2").arg(nome, sqlite3_errmsg(db)));
}

// Splits "a, f(b, c), 'x,y'" at its top-level commas.
QStringList argumentosDe(const QString& lista) {
    QStringList partes;
    QString atual;
    int nivel = 0;
    QChar aspas;
    for (const QChar c : lista) {
        // Inside quotes commas and parentheses are plain text until the same quote comes again. A
        // doubled quote closes and reopens at once, so 'it''s, ok' stays in one piece.
        if (!aspas.isNull()) {
            if (c == aspas) aspas = QChar();
        } else if (c == '\'' || c == '"') {
            aspas = c;
        } else if (c == '(') {
            ++nivel;
        } else if (c == ')') {
            --nivel;
        } else if (c == ',' && nivel == 0) {
            partes << atual.trimmed();
            atual.clear();
            continue;
        }
        atual += c;
    }
    // An empty list gives no arguments, but after a comma the last piece counts even when empty:
    // "a," gives two. The caller's check of the count then sees it.
    if (!atual.trimmed().isEmpty() || !partes.isEmpty()) partes << atual.trimmed();
    return partes;
}

}  // namespace

// The ledger settles a title (DATA_BAIXA, the date of the receipt that does it) once its
// receipts and rebates leave nothing open, as the PostgreSQL schema's triggers do. They call
// the open value above, which lives in the connection: so do they (TEMP), and a connection
// without the routines (the schema tools) still writes receipts.
static QString gatilhosBaixa() {
    // Each receipt table, on insert and on update, settles its title.
    QString sql;
    // Makes four triggers, such as RECEBIMENTO_TITULO_BAIXA_INSERT. They run AFTER the write, so
    // the open value already counts the new receipt. DATA_BAIXA IS NULL keeps the date of the
    // first settlement when later receipts come. The UPDATE names its table without a schema
    // because SQLite does not accept a qualified name there inside a trigger.
    for (const char* tabela : {"RECEBIMENTO_TITULO", "RECEBIMENTO_FATURA"})
        for (const char* evento : {"INSERT", "UPDATE"})
            sql += QString(R"(
CREATE TEMP TRIGGER IF NOT EXISTS %1_BAIXA_%2
AFTER %2 ON KORVA_FIN.%1
BEGIN
    UPDATE TITULO_RECEBER SET DATA_BAIXA = NEW.DATA
    WHERE SEQUENCIAL_TITULO_RECEBER = NEW.SEQUENCIAL_TITULO_RECEBER AND DATA_BAIXA IS NULL
      AND KORVA_FIN_PKG_TITULO_RECEBER_VALOR_ABERTO(NEW.SEQUENCIAL_TITULO_RECEBER) = 0;
END;)")
                       .arg(QLatin1String(tabela), QLatin1String(evento));
    // A rebate row names a receipt, not a title, so both the title and the settlement date are
    // looked up through that receipt. Without a matching receipt the title lookup is NULL and no
    // row is changed.
    return sql + QStringLiteral(R"(
CREATE TEMP TRIGGER IF NOT EXISTS RELAC_ABATIMENTO_BAIXA
AFTER INSERT ON KORVA_FIN.RELAC_ABATIMENTO_COBRANCA
BEGIN
    UPDATE TITULO_RECEBER SET DATA_BAIXA =
        (SELECT R.DATA FROM RECEBIMENTO_TITULO R
         WHERE R.ID_RECEBIMENTO_TITULO = NEW.ID_RECEBIMENTO_TITULO)
    WHERE SEQUENCIAL_TITULO_RECEBER =
        (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM RECEBIMENTO_TITULO R
         WHERE R.ID_RECEBIMENTO_TITULO = NEW.ID_RECEBIMENTO_TITULO)
      AND DATA_BAIXA IS NULL
      AND KORVA_FIN_PKG_TITULO_RECEBER_VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER) = 0;
END;
)");
}

// Must run on every connection that uses these names, as SQLite keeps functions per connection.
// The routines come before the triggers, whose statements call the open value. The last argument
// of registra is true for those worked out from their arguments alone.
void registraRotinasHostSqlite(sqlite3* db, EstadoSqlite* estado) {
    registra(db, "KORVA_SO_NUMERO", 1, soNumero, estado, true);
    registra(db, "KORVA_PKG_KORVA_GET_NO_INSERT", 0, noInsert, estado, false);
    registra(db, "KORVA_PKG_KORVA_GET_NO_UPDATE", 0, noUpdate, estado, false);
    registra(db, "KORVA_PKG_KORVA_GET_NO_DELETE", 0, noDelete, estado, false);

    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_BRADESCO", 2, numeroBradesco, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_BRASIL", 2, numeroBrasil, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_BANCO_CEF", 3, numeroCaixa, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_HSBC", 1, numeroHsbc, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_BICBANCO", 2, numeroBic, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_UNIBANCO", 1, numeroUnibanco, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_SAFRA", 1, numeroSafra, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_RURAL", 2, numeroRural, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_CITIBANK", 1, numeroCitibank, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_SANTANDER", 1, numeroSantander, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_SICREDI", 4, numeroSicredi, estado, true);
    registra(db, "KORVA_FIN_PKG_REMESSA_NUMERO_TITULO_KOBOLD", 1, numeroKobold, estado, true);

    // Not deterministic: these two read tables, so the same arguments can give another result
    // after a write.
    registra(db, "KORVA_FIN_PKG_TITULO_RECEBER_VALOR_ABERTO", 1, valorAberto, estado, false);
    registra(db, "KORVA_FIN_PKG_INSTRUCAO_COBRANCA_TROCA_INSTRUCAO_COBRANCA", 3, trocaInstrucao,
             estado, false);

    // Only where the ledger is: a connection without the host's tables has nothing to settle.
    sqlite3_stmt* st = nullptr;
    // Stays 0 when the query cannot be prepared, as when no database is attached as KORVA_FIN;
    // that counts as "no ledger" and not as a failure.
    int tabelas = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT COUNT(*) FROM KORVA_FIN.sqlite_master WHERE type = 'table' AND"
                           " name IN ('TITULO_RECEBER', 'RECEBIMENTO_TITULO', 'RECEBIMENTO_FATURA',"
                           " 'RELAC_ABATIMENTO_COBRANCA')",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        tabelas = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    // All four tables must be there, since the triggers are created in one script and a missing
    // table would make it fail.
    if (tabelas < 4) return;
    char* erro = nullptr;
    if (sqlite3_exec(db, gatilhosBaixa().toUtf8().constData(), nullptr, nullptr, &erro) !=
        SQLITE_OK) {
        // The message is copied into motivo before sqlite3_free releases it, because the exception
        // is built afterwards.
        const QString motivo = QString::fromUtf8(erro ? erro : sqlite3_errmsg(db));
        sqlite3_free(erro);
        throw ErroBanco("Não foi possível criar os gatilhos de baixa de títulos: " + motivo);
    }
}

// Stands in for a PostgreSQL table function by returning a subquery in parentheses, to be placed
// where the call stood. The arguments are pasted in as SQL text, so they must come from the
// statement itself. At most one row results: a rule naming the carteira sorts before one that
// leaves it null, because IS NULL gives 0 before 1; then the same for ID_CARTEIRA, then the lowest
// id.
QString tabelaRotinaSqlite(const QString& nomeHost, const QString& argumentos) {
    if (nomeHost.compare("KORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO",
                         Qt::CaseInsensitive) == 0) {
        // The arguments are, in order, the current account, the title and the bank's carteira; a
        // comma inside a nested call or a quoted text does not split them.
        const QStringList a = argumentosDe(argumentos);
        if (a.size() != 3)
            throw Erro("PPL_CONTA_CORRENTE_RETORNO espera 3 argumentos: " + argumentos);
        // Same rows and order as the PostgreSQL table function; the arguments appear once each.
        return QString(
                   "(SELECT R.SEQUENCIAL_CONTA_LIQUIDACAO, R.CODIGO_TIPO_BAIXA, R.CODIGO_HISTORICO"
                   " FROM KORVA_FIN.CONTA_CORRENTE_RETORNO R"
                   " WHERE R.SEQUENCIAL_CONTA_CORRENTE = %1"
                   " AND (R.CARTEIRA_BANCO IS NULL OR R.CARTEIRA_BANCO = %3)"
                   " AND (R.ID_CARTEIRA IS NULL OR R.ID_CARTEIRA ="
                   " (SELECT E.ID_CARTEIRA FROM KORVA_FIN.TITULO_RECEBER T"
                   " JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = "
                   "T.ID_ESPECIE_COBRANCA"
                   " WHERE T.SEQUENCIAL_TITULO_RECEBER = %2))"
                   " ORDER BY R.CARTEIRA_BANCO IS NULL, R.ID_CARTEIRA IS NULL,"
                   " R.ID_CONTA_CORRENTE_RETORNO LIMIT 1)")
            .arg(a[0], a[1], a[2]);
    }
    // An unknown name stops here with its own message instead of reaching SQLite as a table that
    // does not exist.
    throw Erro("Rotina de tabela desconhecida: " + nomeHost);
}

}  // namespace cobranca
