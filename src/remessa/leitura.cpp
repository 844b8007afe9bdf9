/*
 * Turns the cells of a dataset's current row into the text and numbers that records are built
 * from. The readers all pass through lido, which finds the column, fetches the cell and, once
 * confereVocabulario has matched the dataset's columns, checks the value before it is used. Const
 * reads still change the cached column indices and the marks of rows already checked, so one
 * reader must not be shared between threads without a lock.
 */
#include "remessa/leitura.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <string>

#include "frame/erro.h"

namespace cobranca {

namespace {

// Trims tabs and other control characters as well as blanks, but not a no-break space. The result
// points into the caller's text, which must outlive it.
QStringView apara(QStringView s) {
    while (!s.isEmpty() && s.front().unicode() <= 0x20) s = s.sliced(1);
    while (!s.isEmpty() && s.back().unicode() <= 0x20) s.chop(1);
    return s;
}

// A Bool counts as a number, so true reads as 1; strings and dates go through their text instead.
bool ehNumerico(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

// Digits with an optional sign, one decimal comma or point and an exponent; no grouping.
bool leNumero(QStringView s, double& n) {
    std::string texto;
    texto.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Refused before the narrowing to char, which could turn another character into a digit.
        if (u >= 0x80) return false;
        // "12,5" becomes "12.5"; "1.234,56" becomes "1.234.56", where parsing stops at the second
        // point and the test for leftovers refuses it.
        texto.push_back(u == u',' ? '.' : char(u));
    }
    const char* inicio = texto.data();
    const char* fim = inicio + texto.size();
    // from_chars takes a minus but no plus, so one leading plus is skipped here.
    if (inicio != fim && *inicio == '+') ++inicio;
    if (inicio == fim || *inicio == '+') return false;
    const auto [resto, erro] = std::from_chars(inicio, fim, n);
    // from_chars also accepts "inf" and "nan", hence the last test.
    return erro == std::errc() && resto == fim && std::isfinite(n);
}

}  // namespace

QString TextoDecimal(double valor) {
    if (valor == 0) return QStringLiteral("0");
    // Whole values print through an integer, with no exponent or decimals. The limit keeps the
    // cast well within qint64.
    if (std::fabs(valor) < 1e15 && valor == std::trunc(valor))
        return QString::number(static_cast<qint64>(valor));
    // Fifteen significant digits hide binary residue: 0.1 + 0.2 gives "0,3".
    QString s = QString::number(valor, 'g', 15);
    s.replace(u'.', u',');
    return s;
}

// The dataset is held by reference and must outlive the reader. Its current row is looked up at
// each read, so moving to another row needs no call here.
LeitorConjunto::LeitorConjunto(const TabelaMemoria& dados, QString nome)
    : dados_(dados), nome_(std::move(nome)) {}

void LeitorConjunto::falha(const QString& motivo) const {
    const QString onde =
        dados_.fim() ? nome_ : QStringLiteral("%1, linha %2").arg(nome_).arg(numeroLinha());
    // Both arguments go in with one call, so a "%2" inside a quoted value is not taken for a
    // placeholder.
    throw Erro(QStringLiteral("%1 (%2).").arg(motivo, onde));
}

// Indices are cached under the name as the caller spells it and never dropped, so the dataset's
// columns must keep their order while the reader lives.
qsizetype LeitorConjunto::indice(const QString& coluna) const {
    auto it = indices_.constFind(coluna);
    if (it != indices_.cend()) return *it;
    const qsizetype i = dados_.indiceColuna(coluna);
    if (i < 0) falha(QStringLiteral("Campo '%1' não encontrado").arg(coluna));
    indices_.insert(coluna, i);
    return i;
}

// Matches columns by position once, so the dataset's columns must already be in place. Calling it
// again forgets which rows were checked.
void LeitorConjunto::confereVocabulario(QList<ColunaTitulo> vocabulario,
                                        QList<bool> larguraPelosCampos) {
    conhecidas_ = std::move(vocabulario);
    larguraPelosCampos_ = std::move(larguraPelosCampos);
    vocabulario_.clear();
    for (const QString& c : dados_.colunas) {
        qsizetype v = -1;
        // Stops at the first match; a column whose entry is plain text keeps -1 and is not
        // checked.
        for (qsizetype k = 0; k < conhecidas_.size() && v < 0; ++k)
            if (conhecidas_[k].tipo != TipoColunaTitulo::Texto &&
                c.compare(QLatin1String(conhecidas_[k].nome), Qt::CaseInsensitive) == 0)
                v = k;
        vocabulario_.append(v);
    }
    conferida_ = QList<qsizetype>(vocabulario_.size(), -1);
    conferidaComoNumero_ = conferida_;
}

void LeitorConjunto::confere(qsizetype i, const QVariant& valor, Leitura leitura) const {
    const qsizetype k = vocabulario_[i];
    ColunaTitulo coluna = conhecidas_[k];
    const bool digitos =
        coluna.tipo == TipoColunaTitulo::Digitos || coluna.tipo == TipoColunaTitulo::Centavos;
    // Returns without marking the row, so a field that reads the same column later still gets the
    // full check.
    if (leitura == Leitura::Regra && coluna.tipo == TipoColunaTitulo::Digitos) return;
    const bool comoNumero = leitura == Leitura::Numero && digitos;
    // A number read accepts any decimal in a digits or cents column. It has its own mark, because
    // passing this looser check must not excuse the strict one.
    if (comoNumero) {
        if (conferidaComoNumero_[i] == dados_.atual) return;
        coluna.tipo = TipoColunaTitulo::Decimal;
    }
    const ProblemaTitulo p = ProblemaDoTitulo(coluna, valor);
    // A number too long for its field is refused by the field, which names its positions.
    const bool larguraDoCampo = k < larguraPelosCampos_.size() && larguraPelosCampos_[k] &&
                                p.motivo == u"não cabe";
    // A refusal leaves the row unmarked, so reading the value again refuses it again.
    if (!p.vazio() && !larguraDoCampo)
        throw TituloRecusado{QStringLiteral("'%1' %2 no campo '%3' (%4, linha %5): %6")
                                 .arg(TextoDoTitulo(valor), p.motivo,
                                      QString::fromLatin1(coluna.nome), nome_,
                                      QString::number(numeroLinha()), p.esperado)};
    (comoNumero ? conferidaComoNumero_ : conferida_)[i] = dados_.atual;
}

// Counts as a rule's read, so codes of digits pass unchecked here and through texto.
const QVariant& LeitorConjunto::valor(const QString& coluna) const {
    return lido(coluna, Leitura::Regra);
}

const QVariant& LeitorConjunto::lido(const QString& coluna, Leitura leitura) const {
    static const QVariant nulo;
    const qsizetype i = indice(coluna);
    const QVariantList* linha = dados_.linhaAtual();
    // Past the last row there is nothing to check, and the shared null is returned.
    if (!linha) return nulo;
    // A row with fewer cells than columns reads as null in the missing ones, and that null is
    // still checked. The reference points into the dataset, without a copy.
    const QVariant& v = i < linha->size() ? (*linha)[i] : nulo;
    // Once per row and column: a row is read field by field, many fields from one column.
    if (i < vocabulario_.size() && vocabulario_[i] >= 0 && conferida_[i] != dados_.atual)
        confere(i, v, leitura);
    return v;
}

QString LeitorConjunto::textoDe(const QVariant& v) {
    if (v.isNull()) return QString();
    switch (v.typeId()) {
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            return TextoDecimal(v.toDouble());
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        default:
            return v.toString();
    }
}

QString LeitorConjunto::texto(const QString& coluna) const {
    const QVariant& v = valor(coluna);
    // A text is handed on as it is held: no conversion.
    return v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData())
                                            : textoDe(v);
}

// Gives the same text as texto, but as a field's read, so codes of digits are checked too.
QString LeitorConjunto::textoDoCampo(const QString& coluna) const {
    const QVariant& v = lido(coluna, Leitura::Campo);
    return v.typeId() == QMetaType::QString ? v.toString() : textoDe(v);
}

double LeitorConjunto::numero(const QString& coluna) const {
    const QVariant& v = lido(coluna, Leitura::Numero);
    if (v.isNull()) return 0;
    if (ehNumerico(v)) return v.toDouble();
    const QString bruto = v.typeId() == QMetaType::QString
                              ? *static_cast<const QString*>(v.constData())
                              : textoDe(v);
    const QStringView s = apara(bruto);
    // Text of blanks only counts as zero, like null, while any other text that does not parse
    // raises an error.
    if (s.isEmpty()) return 0;
    double n = 0;
    if (!leNumero(s, n))
        falha(QStringLiteral("'%1' não é um número válido no campo '%2'").arg(bruto, coluna));
    return n;
}

qint64 LeitorConjunto::inteiro(const QString& coluna) const {
    const QVariant& v = lido(coluna, Leitura::Numero);
    if (v.isNull()) return 0;
    if (ehNumerico(v)) {
        const double d = v.toDouble();
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Infinity and NaN give 0.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return std::isfinite(d) ? std::llround(d) : 0;
        // Integer types skip the double, which cannot hold every value above 2^53 exactly.
        return v.toLongLong();
    }
    const QString bruto = textoDe(v);
    const QStringView s = apara(bruto);
    if (s.isEmpty()) return 0;
    bool ok = false;
    // Text must be a whole number: "12,5" is refused here although numero accepts it.
    const qint64 n = s.toLongLong(&ok, 10);
    if (!ok)
        falha(
            QStringLiteral("'%1' não é um número inteiro válido no campo '%2'").arg(bruto, coluna));
    return n;
}

}  // namespace cobranca
