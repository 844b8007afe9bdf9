/*
 * Small helpers that put together one statement, run it and hand back a plain value. Table and
 * column names are joined into the SQL text while keys and data are bound, so the names must come
 * from code. What differs between databases (routine names, the clock, sequences) is asked of
 * dialeto(). The two CLAUSULA_IN routines work as a pair: values are filed one per row under a
 * key, and clearing that key removes them all.
 */
#include "frame/rotinas_banco.h"

#include <QRegularExpression>

#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"

namespace cobranca {

QString valorComoTexto(const QVariant& valor) {
    // PostgreSQL's NULL arrives as a null number, whose toString() would be "0".
    if (valor.isNull()) return QString();
    switch (valor.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            // Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 comes out as
            // "0,3", not "0,30000000000000004".
            QString t = QString::number(valor.toDouble(), 'g', 15);
            return t.replace('.', ',');
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = valor.toDateTime();
            // A time of exactly midnight counts as no time at all, so such a value shows the date
            // alone.
            return dt.time() == QTime(0, 0) ? dt.toString("dd/MM/yyyy")
                                            : dt.toString("dd/MM/yyyy HH:mm:ss");
        }
        case QMetaType::QDate: return valor.toDate().toString("dd/MM/yyyy");
        default: return valor.toString();
    }
}

QVariant ConsultaValor(const QString& tabela, const QString& coluna, const QString& chaveColuna,
                       const QVariant& chave, const QString& condicao) {
    QString sql = "SELECT " + coluna + " FROM " + tabela + " WHERE " + chaveColuna + " = :1";
    // The parentheses keep an OR inside condicao from escaping the key: without them "A OR B"
    // would let in rows of other keys.
    if (!condicao.isEmpty()) sql += "\nAND (" + condicao + ")";
    Consulta q(sql);
    q.bind("1", chave).executa();
    if (!q.proxima()) return QVariant();
    // A row whose column is null still answers, with the empty text.
    const QVariant v = q.valor(0);
    return v.isNull() ? QString("") : valorComoTexto(v);
}

// Reads the first row only and returns the value in its own type, not as text; without a row the
// result is an invalid QVariant.
QVariant ValorConfiguracao(const QString& coluna) {
    Consulta q("SELECT " + coluna + " FROM KORVA.CONFIG_KORVA");
    if (!q.proxima()) return QVariant();
    return q.valor(0);
}

QVariant EmpresaAtual() {
    const QVariant v =
        Consulta("SELECT " + dialeto().rotina("KORVA.PKG_KORVA.GET_EMPRESA") + "() AS EMPRESA")
            .valorUnico();
    // A null from the routine becomes 0, so callers get a number in either case.
    return QVariant(v.toInt());
}

QString SqlEmpresasPermitidas() {
    return QStringLiteral(
        "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA E "
        "WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P)");
}

// The value travels as a double, which is exact for whole numbers up to 2^53. A failure is raised
// again with the sequence's name in front and the original code kept, so callers can still test
// it.
double ProximoSequencial(const QString& sequencia) {
    const QString nome = sequencia.trimmed();
    try {
        return dialeto().proximoValor(conexao(), nome);
    } catch (const ErroBanco& e) {
        // The sequence exists; the database could not hand out its next value. One line:
        // PostgreSQL puts its SQLSTATE on a line of its own.
        throw ErroBanco(QString("Não foi possível obter o próximo valor da sequence %1: %2")
                            .arg(nome, e.mensagem().simplified()),
                        e.codigo());
    }
}

QDateTime DataHoraServidor() {
    return Consulta("SELECT " + dialeto().agora() + " AS DATA").valorUnico().toDateTime();
}

void LimpaClausulaIn(int chave) {
    Consulta("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = :Chave").bind("Chave", chave).executa();
}

void InsereClausulaIn(int chave, const QVariant& valor) {
    QString coluna;
    // A null has no type to choose a column by, so it is sent to the default branch and refused,
    // as is a type not listed, qlonglong among them.
    switch (valor.isNull() ? QMetaType::UnknownType : valor.metaType().id()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Float:
        case QMetaType::Double:
        case QMetaType::UChar:
        case QMetaType::SChar: coluna = "NUMERO"; break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: coluna = "DATA"; break;
        case QMetaType::QString:
        case QMetaType::QByteArray: coluna = "CARACTER"; break;
        default: throw Erro("Tipo de dado inválido!");
    }
    QVariant dado = valor;
    if (coluna == "NUMERO") dado = valor.toDouble();
    // Bytes are read as Latin-1, one character per byte, so no byte is lost or joined to another.
    if (valor.metaType().id() == QMetaType::QByteArray) dado = QString::fromLatin1(valor.toByteArray());
    Consulta("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, " + coluna + ") VALUES (:CHAVE, :DADOS)")
        .bind("CHAVE", chave)
        .bind("DADOS", dado)
        .executa();
}

QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& novo) {
    // QString::replace with an empty search text would insert novo around every character: "ab"
    // with "x" would become "xaxbx".
    if (procurado.isEmpty()) return texto;
    QString resultado = texto;
    return resultado.replace(procurado, novo);
}

}  // namespace cobranca
