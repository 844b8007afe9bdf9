/*
 * Cuts fixed-width return records into fields, converts each to a typed value, and translates
 * occurrence and reason codes into text. A field travels from 1-based positions to a view of the
 * record, is trimmed, and then takes the conversion its description names. The single-value
 * functions are lenient and fall back to zero or a null date, while converte raises Erro for
 * malformed numbers, amounts and dates. Views point into the record's own characters, so the
 * record must outlive them.
 */
#include "retorno/campos_retorno.h"

#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

#include "frame/erro.h"
#include "frame/formatacao.h"

namespace cobranca {

namespace {

// The bar keeps pairs apart that would otherwise run together: occurrence 1 with code "12" and
// occurrence 11 with code "2" would both read 112.
QString chaveMotivo(int ocorrencia, QStringView codigo) {
    return QString::number(ocorrencia) + u'|' + codigo.toString();
}

// True for an empty text as well, which is how blank numeric fields come to be accepted as zero.
// Only ASCII digits pass, as the digit arithmetic below requires.
bool soDigitos(QStringView s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Two-digit years fall in the hundred years that start fifty years before this one.
int anoCompleto(int doisDigitos) {
    // The clock read once a minute: every date field of every line asks.
    thread_local QElapsedTimer lido;
    thread_local int atual = 0;
    if (!lido.isValid() || lido.elapsed() > 60000) {
        atual = QDate::currentDate().year();
        lido.start();
    }
    // With 2025 as the current year the limit is 2074: 74 gives 2074, and 75 gives 1975.
    int ano = 2000 + doisDigitos;
    if (ano > atual + 49) ano -= 100;
    return ano;
}

// Digits as an exact whole number: an integer while it fits, else the digits themselves
// without their leading zeros (a 20-digit company identification), never a double.
QVariant inteiroExato(QStringView digitos) {
    // The last digit is never skipped, so "000" leaves "0".
    qsizetype i = 0;
    while (i + 1 < digitos.size() && digitos[i] == u'0') ++i;
    const QStringView significativos = digitos.sliced(i);
    if (significativos.isEmpty()) return QVariant(qint64(0));
    // Eighteen digits always fit a qint64, while nineteen may overflow it. The count is taken
    // after the zeros are dropped, so a 20-character field holding 42 is still an integer. Longer
    // values come back as a QString, so callers must expect both types.
    if (significativos.size() <= 18) {
        qint64 v = 0;
        for (QChar c : significativos) v = v * 10 + (c.unicode() - u'0');
        return QVariant(v);
    }
    return QVariant(significativos.toString());
}

}  // namespace

QStringView posicoes(QStringView registro, int de, int ate) {
    // A field that starts beyond the record is empty, and one that only ends beyond it is cut
    // short: positions 8 to 12 of a 10-character record give the last three characters.
    if (de < 1 || ate < de || de > registro.size()) return {};
    return registro.sliced(de - 1, std::min<qsizetype>(ate - de + 1, registro.size() - de + 1));
}

QString TextoRetorno(QStringView texto) {
    return texto.trimmed().toString();
}

double NumeroRetorno(QStringView texto) {
    // Digits only, the common case, read directly: exact as a double up to 15 digits.
    const QStringView t = texto.trimmed();
    if (!t.isEmpty() && t.size() <= 15 && soDigitos(t)) {
        qint64 v = 0;
        for (QChar c : t) v = v * 10 + (c.unicode() - u'0');
        return static_cast<double>(v);
    }
    return TextoParaNumero(texto.toString(), 0.0);
}

double DinheiroRetorno(QStringView texto) {
    // The field carries two implied decimals: "0000012345" gives 123.45.
    return Arredonda(NumeroRetorno(texto) / 100.0, 2);
}

QVariant InteiroRetorno(QStringView texto) {
    const QStringView t = texto.trimmed();
    if (soDigitos(t)) return inteiroExato(t);
    // Text with anything but digits passes through a double, so a fraction or a magnitude of 2^53
    // or more becomes 0.
    return QVariant(chaveDe(NumeroRetorno(texto)));
}

QVariant DataRetorno(QStringView texto, ConversaoRetorno conversao) {
    const QStringView t = texto.trimmed();
    const int digitosAno = conversao == ConversaoRetorno::DataDDMMAAAA ? 4 : 2;
    // The trimmed length must be exactly 6 or 8, according to the conversion. The null returned
    // still carries the QDate type. A day that does not exist, such as 310225, passes here and
    // becomes null at the validity test below.
    if (t.size() != 4 + digitosAno || !soDigitos(t)) return QVariant(QMetaType(QMetaType::QDate));
    const int dia = t.sliced(0, 2).toInt();
    const int mes = t.sliced(2, 2).toInt();
    int ano = t.sliced(4).toInt();
    if (digitosAno == 2) ano = anoCompleto(ano);
    const QDate data(ano, mes, dia);
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDate));
}

QVariant converte(QStringView registro, const CampoRetorno& campo) {
    const QStringView p = posicoes(registro, campo.de, campo.ate);
    const QStringView t = p.trimmed();
    // Always throws, so the code after each call runs only for accepted input. The message quotes
    // the untrimmed field, with its positions, to help find it in the file.
    auto recusa = [&](const char* oQue) {
        throw Erro(QString("campo %1 (posições %2 a %3): \"%4\" não é %5.")
                       .arg(QString::fromLatin1(campo.destino.nome))
                       .arg(campo.de)
                       .arg(campo.ate)
                       .arg(p.toString(), QString::fromUtf8(oQue)));
    };
    switch (campo.conversao) {
        case ConversaoRetorno::Texto:
            return TextoRetorno(p);
        case ConversaoRetorno::Chave:
            // Keys are not refused: text with other characters goes through the lenient number
            // reading and comes back as a double.
            return soDigitos(t) ? inteiroExato(t) : QVariant(NumeroRetorno(p));
        case ConversaoRetorno::Numero:
            if (!soDigitos(t)) recusa("um número");
            return inteiroExato(t);
        case ConversaoRetorno::Dinheiro:
            if (!soDigitos(t)) recusa("um valor em centavos");
            return DinheiroRetorno(t);
        case ConversaoRetorno::DataDDMMAA:
        case ConversaoRetorno::DataDDMMAAAA: {
            const QVariant d = DataRetorno(t, campo.conversao);
            // Zeros or blanks mean that the bank sent no date, and the null is passed on; any
            // other text that gives no date is refused.
            const bool semData = std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'0'; });
            if (d.isNull() && !semData) recusa("uma data");
            return d;
        }
    }
    return {};
}

int ultimaPosicao(std::span<const CampoRetorno> campos) {
    // The fields need not be in order of position; an empty list gives 0.
    int ultima = 0;
    for (const auto& c : campos) ultima = std::max(ultima, c.ate);
    return ultima;
}

qint64 chaveDe(double valor) {
    // From 2^53 on, a double can no longer tell neighbouring whole numbers apart, so such a value
    // could name the wrong record. Zero is returned instead, as it is for fractions.
    if (!std::isfinite(valor) || std::fabs(valor) >= 9007199254740992.0) return 0;
    if (valor != std::trunc(valor)) return 0;
    return static_cast<qint64>(valor);
}

qint64 chaveDe(const QVariant& valor) {
    // These integer types skip the double, which would lose digits in large keys. Other types go
    // through it, so a digit string of 19 or more significant digits, as inteiroExato can return,
    // gives 0.
    switch (valor.metaType().id()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
            return valor.toLongLong();
        default:
            return chaveDe(valor.toDouble());
    }
}

TabelaMotivos::TabelaMotivos(std::initializer_list<MotivoRetorno> motivos)
    : TabelaMotivos(std::span<const MotivoRetorno>(motivos.begin(), motivos.size())) {}

TabelaMotivos::TabelaMotivos(std::span<const MotivoRetorno> motivos) {
    for (const auto& m : motivos) {
        const QString chave = chaveMotivo(m.ocorrencia, QString::fromLatin1(m.codigo));
        // A repeated pair is noted in repetidos_, and the later text replaces the earlier one.
        if (textos_.contains(chave)) repetidos_ << chave;
        textos_.insert(chave, QString::fromUtf8(m.descricao));
    }
}

TabelaMotivos TabelaMotivos::com(std::initializer_list<MotivoRetorno> trocas) const {
    // Works on a copy, so the base table keeps its texts. A pair that the base lacks is added, and
    // replacements are not recorded as repeats.
    TabelaMotivos t = *this;
    for (const auto& m : trocas)
        t.textos_.insert(chaveMotivo(m.ocorrencia, QString::fromLatin1(m.codigo)),
                         QString::fromUtf8(m.descricao));
    return t;
}

QString TabelaMotivos::descricao(int ocorrencia, QStringView codigo) const {
    return textos_.value(chaveMotivo(ocorrencia, codigo));
}

QString TabelaMotivos::descreve(int ocorrencia, QStringView campo) const {
    const QStringView codigos = campo.trimmed();
    QString texto;
    // Codes are two characters wide with no separator: "0413" is read as 04 and 13. An odd length
    // leaves a one-character code at the end, and blank pairs are skipped.
    for (qsizetype i = 0; i < codigos.size(); i += 2) {
        const QStringView par =
            codigos.sliced(i, std::min<qsizetype>(2, codigos.size() - i)).trimmed();
        if (par.isEmpty()) continue;
        if (!texto.isEmpty()) texto += QStringLiteral(", ");
        texto += descricao(ocorrencia, par);
    }
    return texto;
}

}  // namespace cobranca
