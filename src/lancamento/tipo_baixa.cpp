/*
 * Decides how a title in a borderô is written off, what an instruction does to its
 * returned-to-portfolio flag, and whether an instruction's complement has the form its type
 * demands. The lookups go through one helper that first lets the caller send queued writes, then
 * creates the statement or reuses it. The complement types are also cached by instruction, while
 * the other rules query again on each call. The final check on the text itself is a free function
 * that needs no database.
 */
#include "lancamento/tipo_baixa.h"

#include <QDate>
#include <QRegularExpression>

#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"
#include "lancamento/auxiliares.h"

namespace cobranca {

namespace {

using lancamento::primeiraLinha;

// Reads whole-number text directly and falls back to a truncated double: "12" gives 12, "12.7"
// gives 12, and null or non-numeric text gives 0.
int inteiro(const QVariant& v) {
    if (v.isNull()) return 0;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : static_cast<int>(v.toDouble());
}

// The SQL text counts just on the first call for a given pointer, so each pointer must stay tied
// to one statement. The callback runs on every call, even when the statement already exists.
Consulta& prepara(const std::function<void()>& antes, std::unique_ptr<Consulta>& q,
                  const QString& sql) {
    if (antes) antes();
    if (!q) q = std::make_unique<Consulta>(sql);
    return *q;
}

}  // namespace

RegrasTipoBaixa::RegrasTipoBaixa() = default;
// Defined here, where Consulta is a complete type; the header just declares it, and the unique_ptr
// members need the full type to delete it.
RegrasTipoBaixa::~RegrasTipoBaixa() = default;

// Picks the write-off type from the factoring company's set-up or from the bank account's, then
// decides whether an invoice receipt is booked too. The early returns leave calculada false, which
// tells the caller to keep its own values.
BaixaBordero RegrasTipoBaixa::tipoBaixaBordero(const TituloBordero& t) {
    BaixaBordero resultado;
    if (t.sequencialBordero <= 0) return resultado;
    Consulta& qb =
        prepara(antesDeConsultar, bordero_,
                "SELECT B.CODIGO_FACTORING, B.CODIGO_BANCO, F.RAZAO_SOCIAL, K.NOME"
                " FROM KORVA_FIN.BORDERO B"
                " LEFT JOIN KORVA_FIN.FACTORING F ON F.CODIGO_FACTORING = B.CODIGO_FACTORING"
                " LEFT JOIN KORVA_FIN.BANCO K ON K.CODIGO_BANCO = B.CODIGO_BANCO"
                " WHERE B.SEQUENCIAL_BORDERO = :BORDERO");
    qb.bind("BORDERO", t.sequencialBordero);
    const QSqlRecord b = primeiraLinha(qb);
    if (b.isEmpty()) return resultado;

    const QString empresa = valorComoTexto(t.codigoEmpresa);
    int tipo = 0;
    // The factoring company takes precedence when a borderô has both it and a bank.
    if (!b.value("CODIGO_FACTORING").isNull()) {
        Consulta& qd =
            prepara(antesDeConsultar, descontoFactoring_,
                    "SELECT D.TIPO_BAIXA FROM KORVA_FIN.DESCONTO_DUPLICATA_FACTORING D"
                    " JOIN KORVA_FIN.PARAMETROS P ON P.ID_PARAMETRO = D.ID_PARAMETRO"
                    " WHERE P.CODIGO_EMPRESA = :EMPRESA AND D.CODIGO_FACTORING = :FACTORING"
                    " ORDER BY D.ID_DESCONTO_DUPLICATA_FACTORING");
        qd.bind("EMPRESA", t.codigoEmpresa).bind("FACTORING", b.value("CODIGO_FACTORING"));
        const QSqlRecord d = primeiraLinha(qd);
        // The company's general type is a fallback for a missing row or a null type. A row holding
        // 0 does not fall back: it stays 0 and ends in the error below.
        if (!d.isEmpty() && !d.value(0).isNull()) {
            tipo = inteiro(d.value(0));
        } else {
            Consulta& qp = prepara(antesDeConsultar, parametros_,
                                   "SELECT TIPO_BAIXA_DESCONTO_DUPLICATA FROM KORVA_FIN.PARAMETROS"
                                   " WHERE CODIGO_EMPRESA = :EMPRESA");
            qp.bind("EMPRESA", t.codigoEmpresa);
            tipo = inteiro(qp.valorUnico());
        }
        if (tipo == 0)
            throw Erro(
                " Da empresa " + empresa + " está vinculado a um Borderô " +
                " negociado com a Factoring " + valorComoTexto(b.value("CODIGO_FACTORING")) +
                " - " + b.value("RAZAO_SOCIAL").toString() +
                " , e não foi encontrado Tipo de Baixa" +
                " configurada nos Parametros Financeiro, aba \"Negociação Desconto Títulos\"! "
                "Por favor, verifique!");
    } else if (!b.value("CODIGO_BANCO").isNull()) {
        Consulta& qc = prepara(
            antesDeConsultar, contaRetorno_,
            "SELECT CODIGO_TIPO_BAIXA FROM " +
                dialeto().tabelaRotina("KORVA_FIN.PKG_CONTA_CORRENTE.PPL_CONTA_CORRENTE_RETORNO",
                                       ":CONTA, :TITULO, :CARTEIRA"));
        qc.bind("CONTA", t.contaOriginal)
            .bind("TITULO", t.sequencialTitulo)
            .bind("CARTEIRA", t.carteiraBanco);
        const QSqlRecord c = primeiraLinha(qc);
        // No row and a null type both become 0, which counts as not configured.
        tipo = c.isEmpty() ? 0 : inteiro(c.value(0));
        if (tipo == 0)
            throw Erro(
                " Da empresa " + empresa + "  está vinculado a um Borderô negociado com o Banco " +
                valorComoTexto(b.value("CODIGO_BANCO")) + " - " + b.value("NOME").toString() +
                ", Carteira " + valorComoTexto(t.carteiraTitulo) +
                ",  e não foi encontrado Tipo de Baixa configurada nos Parametros de Cobrança "
                "para a conta do Título! Por favor, verifique!");
    } else {
        return resultado;
    }

    resultado.calculada = true;
    resultado.codigoTipoBaixa = tipo;
    // A title already returned to the portfolio books no invoice receipt, and the type table is
    // not read.
    if (t.retornadoCarteiraCobranca == 1) {
        resultado.insereRecebimentoFatura = 0;
    } else {
        Consulta& qt = prepara(antesDeConsultar, tipoBaixaFatura_,
                               "SELECT COUNT(*) FROM KORVA_FIN.TIPO_BAIXA"
                               " WHERE TIPO = 'N' AND CODIGO_TIPO_BAIXA = :TIPO");
        qt.bind("TIPO", tipo);
        // The type's row must have TIPO 'N'. If type 7 has it the flag is 1; with another TIPO, or
        // no such row, it is 0.
        resultado.insereRecebimentoFatura = qt.valorUnico().toInt() > 0 ? 1 : 0;
    }
    return resultado;
}

// Takes the first configuration row by ID_INSTRUCAO_BANCO and compares its billing types with the
// line's. Later rows for the same instruction are not tried.
int RegrasTipoBaixa::retornaTitCarteiraCobranca(const QVariant& instrucao,
                                                const QVariant& tipoCobranca1,
                                                const QVariant& tipoCobranca2) {
    Consulta& q =
        prepara(antesDeConsultar, instrucaoBanco_,
                "SELECT RETORNA_TIT_CARTEIRA_COBRANCA, TIPO_COBRANCA1, TIPO_COBRANCA2"
                " FROM KORVA_FIN.INSTRUCAO_BANCO WHERE CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO"
                " ORDER BY ID_INSTRUCAO_BANCO");
    q.bind("INSTRUCAO", instrucao);
    const QSqlRecord r = primeiraLinha(q);
    const int flag = r.isEmpty() ? 0 : inteiro(r.value(0));
    // Just flag 1 depends on the billing types; a missing row gives 0 and another value, such as
    // 2, goes back unchanged.
    if (flag != 1) return flag;
    // A line without a billing type counts as type 0, as the bank reports it.
    const QVariant tc1 = r.value(1), tc2 = r.value(2);
    // A null configured type accepts whatever the line has. With 1 and null configured, a line
    // with 1 and 5 gives 1, and a line with 2 and 5 gives 0.
    if (!tc1.isNull() && inteiro(tc1) != inteiro(tipoCobranca1)) return 0;
    if (!tc2.isNull() && inteiro(tc2) != inteiro(tipoCobranca2)) return 0;
    return 1;
}

QChar RegrasTipoBaixa::tipoComplemento(const QVariant& instrucao) {
    // The instruction table does not change during a run: one look-up per instruction.
    const QString chave = instrucao.toString();
    auto it = tipoComplemento_.constFind(chave);
    if (it != tipoComplemento_.constEnd()) return *it;
    Consulta& q = prepara(antesDeConsultar, instrucaoCobranca_,
                          "SELECT TIPO_COMPLEMENTO FROM KORVA_FIN.INSTRUCAO_COBRANCA"
                          " WHERE CODIGO_INSTRUCAO_COBRANCA = :INSTRUCAO");
    q.bind("INSTRUCAO", instrucao);
    const QString tipo = q.valorUnico().toString().trimmed();
    // An instruction without a type is cached as a null QChar, which complementoConverte accepts
    // without a check.
    const QChar c = tipo.isEmpty() ? QChar() : tipo.at(0);
    tipoComplemento_.insert(chave, c);
    return c;
}

bool RegrasTipoBaixa::complementoValido(const QVariant& instrucao, const QVariant& complemento) {
    return complementoConverte(tipoComplemento(instrucao), complemento.toString());
}

bool complementoConverte(QChar tipo, const QString& complemento) {
    // The "-" that stands for a blank matches neither pattern below, so an empty complement fails
    // for types 'D' and 'N' and passes for the rest.
    const QString texto =
        complemento.trimmed().isEmpty() ? QStringLiteral("-") : complemento.trimmed();
    if (tipo == QLatin1Char('D')) {
        // The session's date format, day first; the database is lenient about separators.
        static const QRegularExpression data(
            R"(^(\d{1,2})[/.\-](\d{1,2})[/.\-](\d{1,4})(?:\s+\d{1,2}:\d{2}(?::\d{2})?)?$)");
        const auto m = data.match(texto);
        // The pattern checks the shape and QDate the calendar: 31/02/2024 matches but is refused.
        // The year is taken as written, so 5/3/24 means year 24.
        return m.hasMatch() &&
               QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt())
                   .isValid() &&
               m.captured(3).toInt() > 0;
    }
    if (tipo == QLatin1Char('N')) {
        // One decimal separator is allowed, point or comma: "1234,56", "12." and ".5" pass, but
        // "1.234,56" does not.
        static const QRegularExpression numero(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)$)");
        return numero.match(texto).hasMatch();
    }
    return true;
}

}  // namespace cobranca
