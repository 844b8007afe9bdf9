// Line corrections of a return: the audit log and the titles a line may be booked against.
#include "retorno_ui/correcao_retorno.h"

#include <exception>

#include "frame/consulta.h"
#include "frame/dialeto.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

namespace {

// The same titles for the search and for a typed key.
const QString kCondicaoTitulos = QStringLiteral(
    "T.CODIGO_EMPRESA = :EMPRESA AND (T.CODIGO_BANCO = :BANCO OR T.BANCO_CORRESPONDENTE = "
    ":BANCO_CORRESPONDENTE) AND T.DATA_BAIXA IS NULL");

// "R$ 1.234,56" worked out by the server, so that the search can look into it.
QString valorEmReais(const QString& coluna) {
    // TO_CHAR gives "1,234.56" and the separators must change places. The '#' holds the commas
    // meanwhile: "1#234.56", then "1#234,56", then "1.234,56". Replacing directly would turn both
    // separators into the same sign.
    if (dialeto().tipo() == Dialeto::Tipo::PostgreSQL)
        return QStringLiteral(
                   "'R$ ' || REPLACE(REPLACE(REPLACE(TO_CHAR(%1, 'FM999,999,999,990.00'), ',', "
                   "'#'), '.', ','), '#', '.')")
            .arg(coluna);
    // Concatenated, not arg(): the printf formats hold "%0" and "%,".
    const QString centavos = "CAST(ROUND(ABS(" + coluna + ") * 100) AS INTEGER)";
    // Works on whole cents: -1234.56 becomes 123456, whose quotient by 100 is 1234 and remainder
    // 56, giving "R$ -1.234,56". The sign is written apart because ABS removes it, and because
    // -0.50 has a whole part of 0 that could not carry one.
    return "'R$ ' || CASE WHEN " + coluna + " < 0 THEN '-' ELSE '' END || REPLACE(printf('%,d', " +
           centavos + " / 100), ',', '.') || ',' || printf('%02d', " + centavos + " % 100)";
}

}  // namespace

bool GravaLogAuditoria(const QString& janela, const QString& acao, const QString& texto) {
    try {
        const QVariant ativa = ValorConfiguracao(QStringLiteral("ATIVA_LOG_AUDITORIA"));
        // A missing setting counts as off, as does any number but 0.
        if (ativa.isNull() || ativa.toInt() != 0) return false;
        // The dialect's expressions for user and time go into the statement itself, while the
        // three texts are bound, so quotes in them need no escaping.
        const Dialeto& d = dialeto();
        // Typed texts, so that PostgreSQL knows which SUBSTR is meant.
        Consulta(QStringLiteral("INSERT INTO korva.log_korva (usuario, data, form, action, "
                                "observacao) VALUES (%1, %2, "
                                "SUBSTR(CAST(:form AS VARCHAR(4000)), 1, 50), "
                                "SUBSTR(CAST(:acao AS VARCHAR(4000)), 1, 50), "
                                "SUBSTR(CAST(:texto AS VARCHAR(4000)), 1, 50))")
                     .arg(d.usuario(), d.agora()))
            .bind("form", janela)
            .bind("acao", acao)
            .bind("texto", texto)
            .executa();
        return true;
    } catch (const std::exception&) {
        // A failure while reading the setting ends here too, not only a failed insert.
        return false;
    }
}

QString SqlTitulosRetorno() {
    // The two-argument arg() fills both places in one pass. Chained calls would scan the inserted
    // value expression again and could take the "%02" of its printf format for a place marker.
    return QStringLiteral(
               "SELECT T.SEQUENCIAL_TITULO_RECEBER \"Chave Título\", "
               "T.NUMERO_TITULO \"N° Titulo\", %1 \"Valor\", "
               "C.RAZAO_SOCIAL \"Razão Social Cliente\", C.NOME_FANTAZIA \"Nome Fantasia Cliente\" "
               "FROM KORVA_FIN.TITULO_RECEBER T "
               "LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE WHERE %2")
        .arg(valorEmReais(QStringLiteral("T.VALOR")), kCondicaoTitulos);
}

QVariantMap ParametrosTitulosRetorno(int empresa, int banco) {
    // The same bank is bound under two names, because the condition compares it with two columns
    // through separate parameters.
    return {{QStringLiteral("EMPRESA"), empresa},
            {QStringLiteral("BANCO"), banco},
            {QStringLiteral("BANCO_CORRESPONDENTE"), banco}};
}

bool TituloDoRetorno(qint64 titulo, int empresa, int banco) {
    // A key of zero or less cannot be a title here, and is refused without a query.
    if (titulo <= 0) return false;
    // The condition can be appended after AND because its OR is inside parentheses; otherwise a
    // title of the correspondent bank would match whatever the key.
    Consulta q(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T "
                              "WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO AND ") +
               kCondicaoTitulos);
    q.bind("TITULO", titulo);
    const QVariantMap p = ParametrosTitulosRetorno(empresa, banco);
    for (auto it = p.cbegin(); it != p.cend(); ++it) q.bind(it.key(), it.value());
    return q.valorUnico().toInt() > 0;
}

QString TextoAuditoriaTitulo(const QString& arquivo, const QVariant& linha, const QVariant& antiga,
                             const QVariant& nova) {
    return QStringLiteral("Alterou registro de retorno do arquivo ") + QChar(u'"') + arquivo +
           QChar(u'"') + QChar(u':') + QStringLiteral(" Linha(") + valorComoTexto(linha) +
           QStringLiteral("),") + QStringLiteral(" chave Tit. Antiga(") + valorComoTexto(antiga) +
           QStringLiteral("),") + QStringLiteral(" chave Tit. Nova(") + valorComoTexto(nova) +
           QStringLiteral(")");
}

}  // namespace cobranca
