/*
 * Answers requests with maps built from configuration, database queries and the layout catalogue.
 * Work that can throw runs as a lambda inside protege, so an error becomes a map entry instead of
 * crossing the meta-object call. A caller therefore has to look for "erro" before it trusts the
 * other members.
 */
#include "frame/servico_host.h"

#include <QVariantList>

#include "frame/catalogo_leiautes.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/falha_banco.h"
#include "frame/global_library.h"
#include "frame/rotinas_banco.h"

namespace cobranca {

ServicoHost::ServicoHost(QObject* pai) : QObject(pai) { setObjectName("cobranca.servico"); }

// Only exceptions derived from std::exception are turned into a map; anything else thrown by f
// still propagates.
QVariantMap ServicoHost::protege(const std::function<QVariantMap()>& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        // The driver's words for it ("server closed the connection unexpectedly…") say less.
        if (dynamic_cast<const ErroBanco*>(&e) &&
            tipoFalhaBanco(e) == TipoFalhaBanco::ConexaoPerdida)
            return {{"erro", QStringLiteral("A conexão com o servidor caiu antes do fim do "
                                            "comando; o que ele fazia não foi gravado.")}};
        // Reading what() as UTF-8 keeps the accents of the Portuguese messages.
        return {{"erro", QString::fromUtf8(e.what())}};
    }
}

QVariantMap ServicoHost::empresaPadrao(const QVariantMap&) {
    return protege([] {
        const QVariant v = ValorConfiguracao("EMPRESA_PADRAO");
        // A missing setting gives 0, and so does a value that does not convert to an integer.
        return QVariantMap{{"empresa", v.isNull() ? 0 : v.toInt()}};
    });
}

QVariantMap ServicoHost::informacoes(const QVariantMap&) {
    return protege([] {
        return QVariantMap{{"backend", dialeto().nome()},
                           {"relogio", DataHoraServidor()},
                           {"empresa", EmpresaAtual()}};
    });
}

QVariantMap ServicoHost::versao(const QVariantMap&) {
    return {{"versao", QStringLiteral(COBRANCA_VERSAO)}};
}

QVariantMap ServicoHost::leiautes(const QVariantMap& argumentos) {
    return protege([&] {
        const QString sentido = argumentos.value("sentido").toString();
        QVariantList lista;
        for (const LeiauteCatalogado& l : CatalogoLeiautes()) {
            const bool remessa = l.sentido == LeiauteCatalogado::Sentido::Remessa;
            // An unknown sentido matches neither word, so it yields an empty list and not an
            // error.
            if (!sentido.isEmpty() && sentido != (remessa ? "remessa" : "retorno")) continue;
            QVariantList larguras, seletores;
            // The integers are repacked as QVariantList so that the reply nests only generic
            // variant values.
            for (int n : l.larguras) larguras << n;
            for (int n : l.seletores) seletores << n;
            lista << QVariantMap{{"sentido", remessa ? "remessa" : "retorno"},
                                 {"nome", l.nome},
                                 {"exportacao", l.exportacao},
                                 {"banco", l.banco},
                                 {"nomeBanco", l.nomeBanco},
                                 {"larguras", larguras},
                                 {"seletores", seletores}};
        }
        return QVariantMap{{"leiautes", lista}};
    });
}

QVariantMap ServicoHost::confereEmpresa(const QVariantMap& argumentos) {
    return protege([&] {
        // A missing or non-numeric "empresa" becomes 0 and is then looked up like any other code.
        const qlonglong empresa = argumentos.value("empresa").toLongLong();
        const bool existe = !ConsultaValor("KORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA",
                                           empresa)
                                 .isNull();
        // Tested apart from existe, so a company can exist and still not be permitted. The loop
        // stops at the first match, and an empty result leaves this false.
        bool permitida = false;
        Consulta q(SqlEmpresasPermitidas());
        while (!permitida && q.proxima()) permitida = q.valor(0).toLongLong() == empresa;
        return QVariantMap{{"existe", existe}, {"permitida", permitida}};
    });
}

}  // namespace cobranca
