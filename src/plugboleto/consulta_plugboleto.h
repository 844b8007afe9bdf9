#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "plugboleto/cliente_plugboleto.h"

namespace cobranca {

// The database side of the billing service: small lookups over the session's connection, all
// with bound values.
namespace plugboleto {

QString protocoloRetorno(qint64 retorno);
void gravaProtocolo(qint64 retorno, const QString& protocolo);
// The ledger instruction mapped to a service movement code; Erro when none is.
int instrucaoDoMovimento(const QString& codigo);
// The title of the bank, or of a bank it is correspondent for, and company whose stored bank
// number is exactly this one; 0 when none.
qint64 tituloDoNumeroBanco(const QString& numero, int banco, int empresa);
// A title for a bank number as the bank prints it: digits compared as numbers, then the
// importers' formatted match, then the exact text; 0 when none.
qint64 tituloDoNumeroEBanco(const QString& numero, int banco, qint64 titulo = 0);
// 7-bit text: accented letters become their base letters, anything else outside ASCII '?'.
QString textoAscii(const QString& texto);

}  // namespace plugboleto

// What a retrieval did.
struct ResultadoConsultaPlugBoleto {
    int linhas = 0;
    // Integration ids whose title document could not be loaded: no line for them.
    QStringList titulosIgnorados;
};

// "Consultar": the service's outcome of the upload becomes the return's web-service lines.
// Every document is read first; then, in one transaction, the return's lines are replaced by
// the new ones, the titles' expenses set and the log row written. A failure anywhere leaves
// the return's previous lines as they were.
class ConsultaPlugBoleto {
  public:
    ConsultaPlugBoleto(ClientePlugBoleto& cliente, qint64 retorno);

    // arquivo: what the log row names as the imported file (kept when empty).
    ResultadoConsultaPlugBoleto executa(const QString& arquivo = QString());

  private:
    struct Contexto {
        int empresa = 0;
        int banco = 0;
        QVariant conta;
        QVariant numeroConta, digitoConta, agencia, digitoAgencia;
    };
    void leContexto();
    void linhasConciliadas(const QJsonObject& titulo);
    void linhaNaoConciliada(const QJsonObject& titulo);
    void grava(const QString& arquivo);

    ClientePlugBoleto& cliente_;
    qint64 retorno_;
    Contexto ctx_;
    QList<QVariantMap> linhas_;
    QList<QPair<qint64, double>> despesas_;
};

}  // namespace cobranca
