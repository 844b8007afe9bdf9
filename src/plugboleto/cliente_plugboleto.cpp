/*
 * Turns a call to the billing service into one blocking HTTP exchange and turns its failures into
 * Portuguese messages for the clerk. Settings are read and normalised first, the url methods build
 * the address from them, and executa sends the request, waits and sorts the outcome into a body or
 * an exception. The public operations pass that body through documentoJson, so a caller gets a
 * JSON object or an Erro. A refusal by HTTP status has its own exception type, which lets a caller
 * tell it from a timeout or a network failure.
 */
#include "plugboleto/cliente_plugboleto.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "frame/configuracao.h"

namespace cobranca {

namespace {

constexpr int kPrazoPadraoSegundos = 30;

QString semBarraFinal(QString endereco) {
    endereco = endereco.trimmed();
    while (endereco.endsWith('/')) endereco.chop(1);
    return endereco;
}

// What the service answered, for messages: never more than a short excerpt.
QString trecho(const QByteArray& corpo) {
    // The cut counts bytes, before decoding, so a large body is not converted whole. simplified()
    // folds line breaks and runs of blanks, which keeps the excerpt on one line of the message.
    QString t = QString::fromUtf8(corpo.left(120)).simplified();
    if (corpo.size() > 120) t += QStringLiteral("…");
    return t;
}

const QString kServico = QStringLiteral("O serviço de cobrança PlugBoleto");

// The status as the clerk reads it.
QString motivoHttp(int status) {
    // The default branch also serves redirects, since executa treats any status from 300 up as a
    // refusal: 302 reads as "pedido recusado", while an unlisted 507 reads as "erro do serviço".
    switch (status) {
        case 400: return QStringLiteral("pedido inválido");
        case 401: return QStringLiteral("acesso não autorizado");
        case 403: return QStringLiteral("acesso negado");
        case 404: return QStringLiteral("não encontrado");
        case 408: return QStringLiteral("tempo do pedido esgotado");
        case 409: return QStringLiteral("conflito");
        case 422: return QStringLiteral("dados recusados");
        case 429: return QStringLiteral("pedidos demais");
        case 500: return QStringLiteral("erro interno do serviço");
        case 502: return QStringLiteral("resposta inválida do servidor intermediário");
        case 503: return QStringLiteral("serviço indisponível");
        case 504: return QStringLiteral("tempo de resposta esgotado");
        default: return status >= 500 ? QStringLiteral("erro do serviço")
                                      : QStringLiteral("pedido recusado");
    }
}

// What the clerk can do about a status.
QString orientacaoHttp(int status) {
    if (status == 401 || status == 403)
        return QStringLiteral("Verifique as credenciais do serviço nas configurações "
                              "(plugboleto/cnpj_sh, plugboleto/token_sh, plugboleto/cnpj_cedente).");
    if (status == 404)
        return QStringLiteral("Verifique o endereço do serviço nas configurações "
                              "(plugboleto/endereco); se estiver certo, o serviço não conhece o "
                              "que foi pedido: envie o arquivo de retorno novamente.");
    if (status == 400 || status == 422)
        return QStringLiteral("Verifique o arquivo enviado e o cadastro da conta; se o erro "
                              "persistir, contate o suporte do serviço.");
    return QStringLiteral("Tente novamente em alguns minutos; se o erro persistir, contate o "
                          "suporte do serviço.");
}

// A network failure as the clerk reads it.
QString motivoRede(QNetworkReply::NetworkError falha) {
    switch (falha) {
        case QNetworkReply::ConnectionRefusedError: return QStringLiteral("a conexão foi recusada");
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("o serviço encerrou a conexão");
        case QNetworkReply::HostNotFoundError: return QStringLiteral("o endereço não foi encontrado");
        case QNetworkReply::TimeoutError: return QStringLiteral("o tempo de conexão esgotou");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("a conexão segura (SSL) falhou");
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return QStringLiteral("a rede não está disponível");
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            return QStringLiteral("o proxy da rede não respondeu");
        // Unlisted failures show Qt's numeric error code, so the clerk still has something precise
        // to report.
        default: return QStringLiteral("falha de rede (código %1)").arg(static_cast<int>(falha));
    }
}

// The service's own word on a refusal ("_mensagem"), when it sent one.
QString mensagemDoServico(const QByteArray& corpo) {
    // This runs while an error is being built, so it must not fail on a body that is not JSON.
    // fromJson then gives a null document, its object is empty and the member is undefined, which
    // ends as an empty text and leaves the sentence out of the message.
    const QJsonValue m = QJsonDocument::fromJson(corpo).object().value("_mensagem");
    QString t = m.isString() ? m.toString().simplified().left(200) : QString();
    // The advice from orientacaoHttp follows directly in the message, so the service's sentence
    // needs closing punctuation. The test comes after the cut at 200 characters, so a shortened
    // text is closed as well.
    if (!t.isEmpty() && !t.endsWith('.') && !t.endsWith('!') && !t.endsWith('?')) t += '.';
    return t;
}

}  // namespace

ConfiguracaoPlugBoleto ConfiguracaoPlugBoleto::le() {
    ConfiguracaoPlugBoleto c;
    c.endereco = semBarraFinal(lerConfiguracao(QStringLiteral("plugboleto/endereco")));
    c.cnpjSh = lerConfiguracao(QStringLiteral("plugboleto/cnpj_sh")).trimmed();
    c.tokenSh = lerConfiguracao(QStringLiteral("plugboleto/token_sh")).trimmed();
    c.cnpjCedente = lerConfiguracao(QStringLiteral("plugboleto/cnpj_cedente")).trimmed();
    bool ok = false;
    // The default is passed as text because the setting is parsed from text. Fractions are
    // accepted with a point, as in "2.5"; a comma, as in "2,5", fails the conversion.
    const double segundos =
        lerConfiguracao(QStringLiteral("plugboleto/prazo"), QString::number(kPrazoPadraoSegundos))
            .trimmed()
            .toDouble(&ok);
    // Text that is not a number, zero and negative values fall back to the default, so a bad
    // setting cannot switch off the wait. "0.5" gives 500 ms and "abc" gives 30000 ms.
    c.prazoMs = ok && segundos > 0 ? static_cast<int>(segundos * 1000) : kPrazoPadraoSegundos * 1000;
    return c;
}

ClientePlugBoleto::ClientePlugBoleto(ConfiguracaoPlugBoleto configuracao)
    : c_(std::move(configuracao)) {
    // le() has already done this, but a configuration can also be filled in by hand, and the url
    // methods rely on the address having no final slash.
    c_.endereco = semBarraFinal(c_.endereco);
}

QUrl ClientePlugBoleto::urlRetornos() const {
    return QUrl(c_.endereco + QStringLiteral("/api/v1/retornos"), QUrl::StrictMode);
}

// fromEncoded takes the bytes as already encoded, so the percent signs from toPercentEncoding are
// not encoded again. The protocol "AB/1" ends the address as "AB%2F1".
QUrl ClientePlugBoleto::urlRetorno(const QString& protocolo) const {
    // One path segment whatever the protocol holds: a '/', '?' or '#' stays inside it.
    return QUrl::fromEncoded(c_.endereco.toUtf8() + "/api/v1/retornos/" +
                                 QUrl::toPercentEncoding(protocolo),
                             QUrl::StrictMode);
}

QUrl ClientePlugBoleto::urlTitulo(const QString& idIntegracao) const {
    // The id is kept whole, apostrophes too, and travels as one encoded query value.
    return QUrl::fromEncoded(c_.endereco.toUtf8() + "/api/v1/boletos?IdIntegracao=" +
                                 QUrl::toPercentEncoding(idIntegracao),
                             QUrl::StrictMode);
}

// Sends one request and returns the raw body of a successful answer. The outcome is tested in a
// fixed order: own timeout, HTTP status, then network failure. Each test would otherwise be hidden
// by a later, vaguer one. A method other than "POST" goes out as GET, and corpo is then ignored.
QByteArray ClientePlugBoleto::executa(const QByteArray& metodo, const QUrl& url,
                                      const QString& acao, const QByteArray& corpo) {
    // Tested before validity because an empty address still yields a valid relative URL such as
    // "/api/v1/retornos", which isValid() would let through.
    if (c_.endereco.isEmpty())
        throw Erro(QStringLiteral("O endereço do serviço de cobrança não está configurado "
                                  "(plugboleto/endereco)."));
    if (!url.isValid())
        throw Erro(QStringLiteral("Endereço inválido para o serviço de cobrança: %1")
                       .arg(url.toString()));
    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    pedido.setRawHeader("cnpj-sh", c_.cnpjSh.toUtf8());
    pedido.setRawHeader("token-sh", c_.tokenSh.toUtf8());
    pedido.setRawHeader("cnpj-cedente", c_.cnpjCedente.toUtf8());
    pedido.setRawHeader("Content-Type", "application/json");
    // The credentials go to this address only, never to wherever a redirect points.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);

    // The reply belongs to the local manager, so it is also destroyed when one of the throws below
    // leaves the function.
    QNetworkReply* resposta = metodo == "POST" ? rede.post(pedido, corpo) : rede.get(pedido);
    QEventLoop espera;
    QTimer prazo;
    prazo.setSingleShot(true);
    bool esgotado = false;
    // The flag is set before abort() because abort() itself makes the reply emit finished, which
    // ends the loop. By the time exec() returns, the flag already tells a timeout from an ordinary
    // end.
    QObject::connect(&prazo, &QTimer::timeout, &espera, [&] {
        esgotado = true;
        resposta->abort();
    });
    QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    prazo.start(c_.prazoMs);
    // A reply that has already finished will not emit the signal again, so entering the loop for
    // it would wait for a quit that does not come.
    if (!resposta->isFinished()) espera.exec();
    prazo.stop();

    const QByteArray lido = resposta->readAll();
    // Without an HTTP answer the attribute is missing and converts to 0, so a failed connection
    // passes the status test below and reaches the network one.
    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError falha = resposta->error();
    resposta->deleteLater();
    // Goes first because an aborted reply also carries a network error, and the clerk would read a
    // generic failure instead of the advice about the time limit.
    if (esgotado)
        throw Erro(kServico + QStringLiteral(" não respondeu em %1 segundo(s) ao %2. Tente "
                                             "novamente em alguns minutos; se persistir, aumente "
                                             "o prazo (plugboleto/prazo) ou contate o suporte do "
                                             "serviço.")
                                  .arg(c_.prazoMs / 1000.0)
                                  .arg(acao));
    // Qt reports 4xx and 5xx answers through error() as well, so the status must be tested before
    // falha. Otherwise a 404 would leave as a plain Erro without its status, and
    // ConsultaPlugBoleto::executa, which skips a title on ErroHttpPlugBoleto, would stop instead.
    // Redirects are not followed, so they end here too.
    if (status >= 300) {
        const QString doServico = mensagemDoServico(lido);
        throw ErroHttpPlugBoleto(
            status, kServico + QStringLiteral(" recusou o pedido ao %1: %2 (HTTP %3).")
                                   .arg(acao, motivoHttp(status))
                                   .arg(status) +
                        (doServico.isEmpty()
                             ? QString()
                             : QStringLiteral(" Mensagem do serviço: %1").arg(doServico)) +
                        QStringLiteral(" ") + orientacaoHttp(status));
    }
    const QString servidor =
        url.host() + QStringLiteral(":") +
        QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    // Reached with no status or with one below 300, so it also catches a connection that broke
    // while a good answer was being read, and a partial body is not returned.
    if (falha != QNetworkReply::NoError)
        throw Erro(QStringLiteral("Não foi possível falar com o serviço de cobrança PlugBoleto "
                                  "(%1) ao %2: %3. Verifique o endereço do serviço nas "
                                  "configurações (plugboleto/endereco) e a conexão de rede; se "
                                  "estiverem certos, tente novamente em alguns minutos.")
                       .arg(servidor, acao, motivoRede(falha)));
    return lido;
}

QString ClientePlugBoleto::enviaRetorno(const QString& texto) {
    // The file's bytes as they were read (one byte per character).
    const QJsonObject corpo{
        {QStringLiteral("Arquivo"), QString::fromLatin1(texto.toLatin1().toBase64())}};
    const QJsonDocument d = documentoJson(
        executa("POST", urlRetornos(), QStringLiteral("enviar o arquivo de retorno"),
                QJsonDocument(corpo).toJson(QJsonDocument::Compact)));
    // Each missing level yields an empty object or an undefined value, so an answer of another
    // shape ends in the error below instead of failing on the way.
    const QJsonValue protocolo = d.object().value("_dados").toObject().value("protocolo");
    const QString p = protocolo.isString() ? protocolo.toString() : QString();
    // Blanks alone count as no protocol. The text itself is returned untrimmed; protocoloRetorno
    // trims it when it is read back from the database.
    if (p.trimmed().isEmpty())
        throw Erro(QStringLiteral("O serviço de cobrança não devolveu o protocolo do arquivo."));
    return p;
}

QJsonDocument ClientePlugBoleto::leRetorno(const QString& protocolo) {
    return documentoJson(executa(
        "GET", urlRetorno(protocolo),
        QStringLiteral("consultar o retorno do protocolo %1").arg(protocolo)));
}

QJsonDocument ClientePlugBoleto::leTitulo(const QString& idIntegracao) {
    return documentoJson(executa(
        "GET", urlTitulo(idIntegracao),
        QStringLiteral("consultar o título %1").arg(idIntegracao)));
}

QString textoMembro(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return QStringLiteral("null");
        case QJsonValue::Bool:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            return QString::number(v.toDouble(), 'g', 17);
        case QJsonValue::String:
            return v.toString();
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

QJsonDocument documentoJson(const QByteArray& corpo) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(corpo, &e);
    // Two cases fail here: bytes that do not parse, where the parser's own text is shown, and
    // valid JSON with another root, such as "[1]", which parses without error and is reported as
    // not being an object. Callers can therefore use object() directly.
    if (e.error != QJsonParseError::NoError || !d.isObject())
        throw Erro(QStringLiteral("O serviço de cobrança respondeu com um documento inválido "
                                  "(%1): %2")
                       .arg(e.error != QJsonParseError::NoError ? e.errorString()
                                                                : QStringLiteral("não é um objeto"),
                            trecho(corpo)));
    return d;
}

}  // namespace cobranca
