/*
 * Sends a return's file to the billing service and fetches its outcome for the host program,
 * without a window. Both commands take the return's number from the argument map, have
 * exigeRetornoDoServico refuse a return that does not qualify, read the service's settings afresh
 * and answer with a map. Sending stores the protocol and removes the return's old lines in one
 * transaction; fetching leaves the work to ConsultaPlugBoleto. Failures are thrown inside
 * ServicoHost::protege, which wraps both bodies.
 */
#include "plugboleto/servico_plugboleto.h"

#include <QFile>
#include <QFileInfo>

#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/global_library.h"
#include "frame/quadro.h"
#include "frame/servico_host.h"
#include "plugboleto/cliente_plugboleto.h"
#include "plugboleto/consulta_plugboleto.h"

namespace cobranca {

namespace {

// The application object becomes the service's parent, so Qt deletes the service with it.
RegistroGlobal registro("cobranca.servico.plugboleto",
                        [](QObject* app) -> QObject* { return new ServicoPlugBoleto(app); });

// A return of a web-service account ('PM' or 'PA'), neither ignored nor processed.
void exigeRetornoDoServico(qint64 retorno) {
    // The left join keeps a return whose account is missing: it is found, its type reads as empty,
    // and the last check refuses it with the message about the account.
    Consulta q(QStringLiteral(
        "SELECT R.EXCLUIDO, R.SITUACAO_PLUGBOLETO, C.TIPO_REMESSA FROM KORVA_FIN.RETORNO R "
        "LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = "
        "R.SEQUENCIAL_CONTA_CORRENTE WHERE R.SEQUENCIAL_RETORNO = :r"));
    q.bind("r", retorno).executa();
    if (!q.proxima()) throw Erro(QStringLiteral("Retorno %1 não encontrado.").arg(retorno));
    // A null EXCLUIDO converts to 0 and passes.
    if (q.valor(0).toInt() == 1)
        throw Erro(QStringLiteral("O retorno %1 foi excluído/ignorado.").arg(retorno));
    if (q.valor(1).toString() == QLatin1String("Processado"))
        throw Erro(QStringLiteral("O retorno %1 já foi processado.").arg(retorno));
    const QString tipo = q.valor(2).toString().trimmed().toUpper();
    if (tipo != QLatin1String("PM") && tipo != QLatin1String("PA"))
        throw Erro(QStringLiteral("A conta do retorno %1 não troca os títulos pelo serviço de "
                                  "cobrança (tipo de remessa PM ou PA).")
                       .arg(retorno));
}

}  // namespace

ServicoPlugBoleto::ServicoPlugBoleto(QObject* pai) : QObject(pai) {
    setObjectName("cobranca.servico.plugboleto");
}

QVariantMap ServicoPlugBoleto::retornoEnviar(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const qint64 retorno = argumentos.value("retorno").toLongLong();
        const QString arquivo =
            QFileInfo(argumentos.value("arquivo").toString()).absoluteFilePath();
        // Checked before the file is read and the service called, so a refused return costs no
        // request and changes nothing.
        exigeRetornoDoServico(retorno);
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                           .arg(arquivo, f.errorString()));
        // Latin-1 turns each byte into exactly one character, which keeps the fixed column
        // positions of the file.
        const QString texto = QString::fromLatin1(f.readAll());
        ClientePlugBoleto cliente(ConfiguracaoPlugBoleto::le());
        QString protocolo;
        // A refusal names the service, the status and what to do.
        protocolo = cliente.enviaRetorno(texto);
        // The lines of an earlier upload belong to another protocol.
        Transacao transacao;
        // The transaction opens only after the service has answered, so none is held open during
        // the request. Protocol and deletion are confirmed together: old lines never stand beside
        // a new protocol.
        plugboleto::gravaProtocolo(retorno, protocolo);
        Consulta(QStringLiteral(
                     "DELETE FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r"))
            .bind("r", retorno)
            .executa();
        transacao.confirma();
        return QVariantMap{{"retorno", retorno}, {"arquivo", arquivo}, {"protocolo", protocolo}};
    });
}

QVariantMap ServicoPlugBoleto::retornoConsultar(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const qint64 retorno = argumentos.value("retorno").toLongLong();
        exigeRetornoDoServico(retorno);
        ClientePlugBoleto cliente(ConfiguracaoPlugBoleto::le());
        ConsultaPlugBoleto consulta(cliente, retorno);
        const ResultadoConsultaPlugBoleto r = consulta.executa();
        return QVariantMap{{"retorno", retorno},
                           {"linhas", r.linhas},
                           {"ignorados", r.titulosIgnorados}};
    });
}

}  // namespace cobranca
