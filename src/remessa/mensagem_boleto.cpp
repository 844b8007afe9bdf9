/*
 * Builds a boleto's message from the bank's template and fits message text to a given width.
 * MensagemBoleto reads the template, fills its placeholders from the title's data and puts in the
 * rebate wording last. MensagemCorrida and QuebraLinhas work on any message, giving one padded
 * text or a list of lines.
 */
#include "remessa/mensagem_boleto.h"

#include <QLocale>
#include <QRegularExpression>

#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "remessa/gerador.h"

namespace cobranca {

namespace {

// The first row's first column as text; empty when there is no row.
QString primeiro(Consulta& q) {
    // The query must run and proxima must reach a row before valor can be read.
    q.executa();
    return q.proxima() ? q.valor(0).toString() : QString();
}

}  // namespace

QString TextoAbatimento(double abatimentoCentavos) {
    // Written as a negation so that NaN, like zero and negative amounts, gives no text.
    if (!(abatimentoCentavos > 0)) return {};
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // The amount arrives in cents: 123456 is written as "1.234,56". The leading blank separates
    // the phrase from whatever precedes it.
    return QStringLiteral(" Conceder Abatimento de ") +
           brasil.toString(abatimentoCentavos / 100.0, 'f', 2) +
           QStringLiteral(" sobre o Valor do Título");
}

QString MensagemBoleto(int codigoBanco, qint64 chaveTitulo, double abatimentoCentavos) {
    auto* sessao = TGlobal_Library::instancia();
    QString texto;
    // Without a connected session the template is not read and the message comes back empty.
    if (sessao && sessao->conectado()) {
        try {
            Consulta modelo(
                "SELECT OBSERVACAO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :banco");
            modelo.bind("banco", codigoBanco);
            texto = primeiro(modelo);
            // A lookup whose placeholder the template lacks would change nothing.
            auto troca = [&](const char* marca, const QString& sql) {
                if (!texto.contains(QLatin1String(marca))) return;
                Consulta q(sql);
                q.bind("sequencial_titulo_receber", chaveTitulo);
                // Each occurrence is replaced with the first row's value; when no row is found the
                // placeholder is simply removed.
                texto.replace(QLatin1String(marca), primeiro(q));
            };
            troca("<numero nota>",
                  "SELECT n.nota_saida FROM korva_mat.nota_saida n "
                  "JOIN korva_fin.relacionamento_titulo_receber r "
                  "ON r.sequencial_nota_saida = n.sequencial_nota_saida "
                  "WHERE r.sequencial_titulo_receber = :sequencial_titulo_receber");
            troca("<numero pedido>",
                  "SELECT p.numero_pedido FROM korva_ven.pedido p "
                  "JOIN korva_fin.relacionamento_titulo_receber r "
                  "ON r.sequencial_pedido = p.sequencial_pedido "
                  "WHERE r.sequencial_titulo_receber = :sequencial_titulo_receber");
            // Both codes sit in the same row, so one query serves either placeholder. Without a
            // row both are replaced with nothing.
            if (texto.contains(QLatin1String("<codigo cliente>")) ||
                texto.contains(QLatin1String("<codigo agente>"))) {
                Consulta q(
                    "SELECT codigo_cliente, codigo_representante FROM korva_fin.titulo_receber "
                    "WHERE sequencial_titulo_receber = :sequencial_titulo_receber");
                q.bind("sequencial_titulo_receber", chaveTitulo).executa();
                QString cliente, agente;
                if (q.proxima()) {
                    cliente = q.valor(0).toString();
                    agente = q.valor(1).toString();
                }
                texto.replace(QLatin1String("<codigo cliente>"), cliente);
                texto.replace(QLatin1String("<codigo agente>"), agente);
            }
        } catch (const ErroBanco& e) {
            // A database failure refuses the remittance, so no record goes out with a half-filled
            // message.
            throw RemessaRecusada{
                QStringLiteral("Não foi possível montar a mensagem do boleto do título %1: %2")
                    .arg(chaveTitulo)
                    .arg(e.mensagem())};
        }
    }
    // Unlike the placeholders above, this one matches in any letter case. With no rebate it
    // disappears from the text.
    texto.replace(QStringLiteral("<valor abatimento>"), TextoAbatimento(abatimentoCentavos),
                  Qt::CaseInsensitive);
    return texto;
}

QString MensagemCorrida(const QString& mensagem, int largura) {
    // Control characters are dealt with before the cut, so the width is measured on the text that
    // is written.
    QString t = SemControles(mensagem);
    if (t.size() > largura) t.truncate(largura);
    return CompletaEspacos(t, largura);
}

QStringList QuebraLinhas(const QString& mensagem, int largura) {
    QStringList linhas;
    // The pair comes first in the pattern so that CR LF counts as one break. Breaks are control
    // characters themselves, so the split has to precede SemControles.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    for (const QString& paragrafo : mensagem.split(quebra)) {
        QString resto = SemControles(paragrafo);
        // Each pass must shorten resto for the loop to end, so largura has to be above zero.
        while (!resto.isEmpty()) {
            QString linha;
            if (resto.size() <= largura) {
                linha = resto;
                resto.clear();
            } else {
                // The last blank within the width (or just after it) ends the line.
                qsizetype corte = resto.lastIndexOf(u' ', largura);
                // No blank, or only one at the very start, means the word is cut at the full
                // width. With width 10, "ABCDE FGHIJK" breaks at index 5 into "ABCDE" and
                // "FGHIJK".
                if (corte <= 0) corte = largura;
                linha = resto.left(corte);
                resto = resto.mid(corte);
                while (resto.startsWith(u' ')) resto.remove(0, 1);
            }
            // Blank paragraphs leave no empty line in the result, so an empty message gives an
            // empty list.
            if (!linha.trimmed().isEmpty()) linhas << linha;
        }
    }
    return linhas;
}

}  // namespace cobranca
