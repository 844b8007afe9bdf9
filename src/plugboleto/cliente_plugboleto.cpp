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
    QString t = QString::fromUtf8(corpo.left(120)).simplified();
    if (corpo.size() > 120) t += QStringLiteral("…");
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
    const double segundos =
        lerConfiguracao(QStringLiteral("plugboleto/prazo"), QString::number(kPrazoPadraoSegundos))
            .trimmed()
            .toDouble(&ok);
    c.prazoMs = ok && segundos > 0 ? static_cast<int>(segundos * 1000) : kPrazoPadraoSegundos * 1000;
    return c;
}

ClientePlugBoleto::ClientePlugBoleto(ConfiguracaoPlugBoleto configuracao)
    : c_(std::move(configuracao)) {
    c_.endereco = semBarraFinal(c_.endereco);
}

QUrl ClientePlugBoleto::urlRetornos() const {
    return QUrl(c_.endereco + QStringLiteral("/api/v1/retornos"), QUrl::StrictMode);
}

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

QByteArray ClientePlugBoleto::executa(const QByteArray& metodo, const QUrl& url,
                                      const QByteArray& corpo) {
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

    QNetworkReply* resposta = metodo == "POST" ? rede.post(pedido, corpo) : rede.get(pedido);
    QEventLoop espera;
    QTimer prazo;
    prazo.setSingleShot(true);
    bool esgotado = false;
    QObject::connect(&prazo, &QTimer::timeout, &espera, [&] {
        esgotado = true;
        resposta->abort();
    });
    QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    prazo.start(c_.prazoMs);
    if (!resposta->isFinished()) espera.exec();
    prazo.stop();

    const QByteArray lido = resposta->readAll();
    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError falha = resposta->error();
    const QString texto = resposta->errorString();
    resposta->deleteLater();
    if (esgotado)
        throw Erro(QStringLiteral("O serviço de cobrança não respondeu em %1 segundo(s) (%2 %3).")
                       .arg(c_.prazoMs / 1000.0)
                       .arg(QString::fromLatin1(metodo), url.path()));
    if (status >= 300 || (status == 0 && falha != QNetworkReply::NoError)) {
        if (status >= 300)
            throw ErroHttpPlugBoleto(status, QStringLiteral("%1 (HTTP %2)").arg(texto).arg(status));
        throw Erro(QStringLiteral("Falha na comunicação com o serviço de cobrança: %1").arg(texto));
    }
    if (falha != QNetworkReply::NoError)
        throw Erro(QStringLiteral("Falha na comunicação com o serviço de cobrança: %1").arg(texto));
    return lido;
}

QString ClientePlugBoleto::enviaRetorno(const QString& texto) {
    // The file's bytes as they were read (one byte per character).
    const QJsonObject corpo{
        {QStringLiteral("Arquivo"), QString::fromLatin1(texto.toLatin1().toBase64())}};
    const QJsonDocument d = documentoJson(
        executa("POST", urlRetornos(), QJsonDocument(corpo).toJson(QJsonDocument::Compact)));
    const QJsonValue protocolo = d.object().value("_dados").toObject().value("protocolo");
    const QString p = protocolo.isString() ? protocolo.toString() : QString();
    if (p.trimmed().isEmpty())
        throw Erro(QStringLiteral("O serviço de cobrança não devolveu o protocolo do arquivo."));
    return p;
}

QJsonDocument ClientePlugBoleto::leRetorno(const QString& protocolo) {
    return documentoJson(executa("GET", urlRetorno(protocolo)));
}

QJsonDocument ClientePlugBoleto::leTitulo(const QString& idIntegracao) {
    return documentoJson(executa("GET", urlTitulo(idIntegracao)));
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
    if (e.error != QJsonParseError::NoError || !d.isObject())
        throw Erro(QStringLiteral("O serviço de cobrança respondeu com um documento inválido "
                                  "(%1): %2")
                       .arg(e.error != QJsonParseError::NoError ? e.errorString()
                                                                : QStringLiteral("não é um objeto"),
                            trecho(corpo)));
    return d;
}

}  // namespace cobranca
