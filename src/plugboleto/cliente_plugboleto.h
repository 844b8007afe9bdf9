#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "frame/erro.h"

namespace cobranca {

// Where the billing service is and who we are to it. Deployment settings (lerConfiguracao):
// plugboleto/endereco, plugboleto/cnpj_sh, plugboleto/token_sh, plugboleto/cnpj_cedente,
// plugboleto/prazo (seconds, 30 by default). The token is a credential: it travels only in its
// header and never reaches a log, a box or an error text.
struct ConfiguracaoPlugBoleto {
    QString endereco;  // absolute, without the trailing slash
    QString cnpjSh;
    QString tokenSh;
    QString cnpjCedente;
    int prazoMs = 30000;

    static ConfiguracaoPlugBoleto le();
};

// The service answered with an HTTP error status.
class ErroHttpPlugBoleto : public Erro {
  public:
    ErroHttpPlugBoleto(int status, const QString& mensagem) : Erro(mensagem), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

// The three operations the library asks of the billing service. Each request waits for its
// answer in a local event loop (the window keeps painting; the callers disable what could start
// another request) and is abandoned after the configured time.
class ClientePlugBoleto {
  public:
    explicit ClientePlugBoleto(ConfiguracaoPlugBoleto configuracao);

    // POST of the file's text in base64; the protocol the service gives the upload.
    QString enviaRetorno(const QString& texto);
    // GET of the return document of a protocol.
    QJsonDocument leRetorno(const QString& protocolo);
    // GET of the title document of an integration id.
    QJsonDocument leTitulo(const QString& idIntegracao);

    // The addresses, encoded: the protocol as one path segment, the id as one query value.
    QUrl urlRetornos() const;
    QUrl urlRetorno(const QString& protocolo) const;
    QUrl urlTitulo(const QString& idIntegracao) const;

  private:
    // acao: what was asked, as the messages name it ("consultar o retorno do protocolo X").
    QByteArray executa(const QByteArray& metodo, const QUrl& url, const QString& acao,
                       const QByteArray& corpo = {});
    ConfiguracaoPlugBoleto c_;
};

// A member as the service's documents are read: text as it is, null or missing as "null",
// booleans as "true"/"false", numbers in their shortest form, lists and objects as JSON text.
QString textoMembro(const QJsonValue& v);
// A JSON document from bytes; Erro naming what the service sent when it is not one.
QJsonDocument documentoJson(const QByteArray& corpo);

}  // namespace cobranca
