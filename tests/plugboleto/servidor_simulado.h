#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace teste {

// A stand-in of the billing web service on the loopback interface: the paths, headers and
// members the library uses, answers scripted by the test, every request kept as it arrived.
class ServidorSimulado : public QObject {
    Q_OBJECT
  public:
    struct Resposta {
        int status = 200;
        QByteArray corpo;
        int atrasoMs = 0;  // a slow service
    };
    struct Pedido {
        QByteArray metodo;
        QByteArray alvo;  // path and query exactly as received
        QList<QPair<QByteArray, QByteArray>> cabecalhos;  // in the order received
        QByteArray corpo;
        QByteArray cabecalho(const QByteArray& nome) const;
        QList<QByteArray> nomes() const;
    };

    explicit ServidorSimulado(QObject* pai = nullptr);
    ~ServidorSimulado() override;

    // Listens on 127.0.0.1 (a free port when 0).
    bool inicia(quint16 porta = 0);
    quint16 porta() const;
    QString endereco() const;

    // The credentials the service accepts; anything else is answered 401.
    QByteArray cnpjSh = "12345678000199";
    QByteArray tokenSh = "0123456789abcdef0123456789abcdef";
    QByteArray cnpjCedente = "98765432000155";

    // POST /api/v1/retornos: a new protocol each time unless envio has a body.
    Resposta envio;
    // GET /api/v1/retornos/<protocol>, whatever the protocol.
    Resposta retorno;
    // GET /api/v1/boletos?IdIntegracao=<id>, by the decoded id; 404 for an unknown one.
    QMap<QString, Resposta> titulos;

    QList<Pedido> pedidos;
    // The file of the last upload, decoded from base64.
    QByteArray arquivoRecebido;

    // Loads a named script: demo (titles of the demo data set, the program's default),
    // conciliado, nao_conciliado, vazio, erro, malformado, lento, ignorado. False for an
    // unknown name.
    bool roteiro(const QString& nome);
    static QStringList roteiros();

    // Documents as the service writes them: every character beyond ASCII as a \u escape.
    static QByteArray json(const QJsonObject& o);
    static Resposta documentoRetorno(const QJsonArray& titulos, const QJsonArray& naoConciliados,
                                     const QString& mensagem = QString());
    static Resposta documentoTitulo(const QJsonObject& titulo);
    // A reconciled title with its movements (each {codigo, mensagem, data, taxa}).
    static QJsonObject tituloConciliado(const QString& id, const QString& nossoNumero,
                                        const QJsonArray& movimentos);
    static QJsonObject tituloNaoConciliado(const QString& nossoNumero, bool pago);

  private:
    void atende(QTcpSocket* s);
    void responde(QTcpSocket* s, const Pedido& p);

    QTcpServer* servidor_;
    int protocolos_ = 0;
};

}  // namespace teste
