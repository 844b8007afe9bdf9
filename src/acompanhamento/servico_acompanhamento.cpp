/*
 * Answers the host's follow-up requests with plain maps of values. One call turns the filter map
 * into a report, with the bank answers under each title and a count per situation; the other two
 * change what is recorded about a remittance file. Those two find the record by file name through
 * the same lookup and return its id, where 0 means no record was found and nothing was changed.
 * Each body runs inside ServicoHost::protege.
 */
#include "acompanhamento/servico_acompanhamento.h"

#include <QFileInfo>
#include <QVariantList>

#include "acompanhamento/acompanhamento.h"
#include "frame/consulta.h"
#include "frame/global_library.h"
#include "frame/quadro.h"
#include "frame/servico_host.h"

namespace cobranca {

namespace {

RegistroGlobal registro("cobranca.servico.acompanhamento",
                        [](QObject* app) -> QObject* { return new ServicoAcompanhamento(app); });

// An invalid date goes out as an empty variant with no type, not as a QDate the host would have to
// test.
QVariant data(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// The latest remittance recorded under that file name, or 0.
qint64 remessaDoArquivo(const QString& arquivo) {
    if (!GaranteAcompanhamento()) return 0;
    Consulta q("SELECT MAX(ID_REMESSA_ENVIADA) FROM cobranca.REMESSA_ENVIADA WHERE ARQUIVO = :arquivo");
    // Names are compared as absolute paths, so a relative one depends on the current directory of
    // the process. MAX gives null when no row matches, and null reads as 0.
    return q.bind("arquivo", QFileInfo(arquivo).absoluteFilePath()).valorUnico().toLongLong();
}

}  // namespace

ServicoAcompanhamento::ServicoAcompanhamento(QObject* pai) : QObject(pai) {
    setObjectName("cobranca.servico.acompanhamento");
}

QVariantMap ServicoAcompanhamento::acompanhamento(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        FiltroAcompanhamento f;
        f.conta = argumentos.value("conta").toString();
        f.desde = argumentos.value("desde").toDate();
        f.ate = argumentos.value("ate").toDate();
        // The 3 applies only when the key is absent; a value that is not a number reads as 0.
        f.dias = argumentos.value("dias", 3).toInt();
        f.situacao = argumentos.value("situacao").toString();
        QVariantList titulos;
        QVariantMap resumo;
        // Known situations start at 0, so those without titles still appear in the summary: two
        // titles in one situation give 2 there and 0 in the others.
        for (const QString& s : SituacoesAcompanhamento()) resumo.insert(s, 0);
        for (const TituloAcompanhado& t : RelatorioAcompanhamento(f)) {
            QVariantList respostas;
            for (const RespostaBanco& r : t.respostas)
                respostas << QVariantMap{{"retorno", r.retorno},       {"linha", r.linha},
                                         {"ocorrencia", r.ocorrencia}, {"descricao", r.descricao},
                                         {"motivos", r.motivos},       {"data", data(r.data)},
                                         {"valorPago", r.valorPago}};
            titulos << QVariantMap{{"chaveTitulo", t.chaveTitulo},
                                   {"nossoNumero", t.nossoNumero},
                                   {"seuNumero", t.seuNumero},
                                   {"numeroTitulo", t.numeroTitulo},
                                   {"conta", t.conta},
                                   {"remessa", t.remessa},
                                   {"dataRemessa", data(t.dataRemessa)},
                                   {"instrucao", t.instrucao},
                                   {"valor", t.valor},
                                   {"vencimento", data(t.vencimento)},
                                   {"valorPago", t.valorPago},
                                   {"respostas", respostas},
                                   {"situacao", t.situacao}};
            resumo[t.situacao] = resumo.value(t.situacao).toInt() + 1;
        }
        return QVariantMap{{"titulos", titulos}, {"resumo", resumo}};
    });
}

QVariantMap ServicoAcompanhamento::acompanhamentoRenomeia(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const qint64 id = remessaDoArquivo(argumentos.value("de").toString());
        // The new name is stored as an absolute path, the form the lookup compares, so a later
        // call can find the record by it.
        if (id > 0)
            Consulta("UPDATE cobranca.REMESSA_ENVIADA SET ARQUIVO = :arquivo "
                     "WHERE ID_REMESSA_ENVIADA = :id")
                .bind("arquivo", QFileInfo(argumentos.value("para").toString()).absoluteFilePath())
                .bind("id", id)
                .executa();
        return QVariantMap{{"remessa", id}};
    });
}

QVariantMap ServicoAcompanhamento::acompanhamentoDescarta(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const qint64 id = remessaDoArquivo(argumentos.value("arquivo").toString());
        if (id > 0) {
            // Both deletes share one transaction, confirmed only after the second has run. The
            // titles go first because they carry the id of the remittance row.
            Transacao t;
            for (const char* tabela : {"TITULO_ENVIADO", "REMESSA_ENVIADA"})
                Consulta(QStringLiteral("DELETE FROM cobranca.%1 WHERE ID_REMESSA_ENVIADA = :id")
                             .arg(QLatin1String(tabela)))
                    .bind("id", id)
                    .executa();
            t.confirma();
        }
        return QVariantMap{{"remessa", id}};
    });
}

}  // namespace cobranca
