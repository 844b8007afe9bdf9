/*
 * Answers two requests about bank files, each taking and giving a QVariantMap. verificaArquivo
 * identifies the file from its bytes, settles on a layout by the name asked for or the best
 * candidate, and returns the findings beside the identification. confereRemessa streams a
 * remittance against its named layout and removes the file when some finding is grave. Neither
 * keeps state between calls, and a file that cannot be read comes back as a key in the map.
 */
#include "verificacao/servico_verificacao.h"

#include <QFile>
#include <QVariantList>

#include "frame/quadro.h"
#include "verificacao/verificacao_arquivo.h"

namespace cobranca {

namespace {

RegistroGlobal registro("cobranca.servico.verificacao",
                        [](QObject* app) -> QObject* { return new ServicoVerificacao(app); });

}  // namespace

ServicoVerificacao::ServicoVerificacao(QObject* pai) : QObject(pai) {
    setObjectName("cobranca.servico.verificacao");
}

QVariantMap ServicoVerificacao::verificaArquivo(const QVariantMap& argumentos) {
    const QString caminho = argumentos.value("arquivo").toString();
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {{"ilegivel", QStringLiteral("não foi possível ler %1: %2").arg(caminho, f.errorString())}};
    const QByteArray bytes = f.readAll();
    const Identificacao id = IdentificaArquivo(bytes);
    QVariantMap r{{"identificacao", IdentificacaoComoMapa(id)}};
    const QString nome = argumentos.value("layout").toString();
    // A name both a generator and an importer carry goes to the direction the file shows.
    QString sentidoPedido = argumentos.value("sentido").toString();
    if (sentidoPedido.isEmpty()) sentidoPedido = id.sentido;
    const DescricaoLeiaute* leiaute = nullptr;
    if (!nome.isEmpty()) {
        // Two passes: the first takes just the direction asked for or shown, the second either
        // one. With "retorno" wanted, the first pass skips Remessa and looks up Retorno; with no
        // direction known it finds nothing, and the second tries Remessa first.
        for (bool soOPedido : {true, false})
            for (auto s : {DescricaoLeiaute::Sentido::Remessa, DescricaoLeiaute::Sentido::Retorno}) {
                const bool pedido =
                    sentidoPedido == (s == DescricaoLeiaute::Sentido::Remessa ? "remessa" : "retorno");
                if (!leiaute && (pedido || !soOPedido)) leiaute = DescricaoPorNome(nome, s);
            }
        if (!leiaute) {
            QStringList nomes;
            for (const DescricaoLeiaute& d : DescricoesLeiautes()) nomes << d.exportacao;
            return {{"layoutDesconhecido", QStringLiteral("layout desconhecido: '%1'. Disponíveis: %2")
                                               .arg(nome, nomes.join(", "))}};
        }
    } else if (id.reconhecido) {
        leiaute = id.candidatos.first().leiaute;
    }
    QVariantList achados;
    int graves = 0;
    if (leiaute) {
        for (const Achado& a : VerificaArquivo(*leiaute, bytes)) {
            achados << AchadoComoMapa(a);
            graves += a.grave() ? 1 : 0;
        }
        r.insert("layout", leiaute->nome);
        r.insert("exportacao", leiaute->exportacao);
        r.insert("sentido",
                 leiaute->sentido == DescricaoLeiaute::Sentido::Remessa ? "remessa" : "retorno");
    }
    // With no name given and a file not recognized, nothing was checked: achados is empty, graves
    // is 0 and the layout keys are absent, so the caller has to look at identificacao too.
    r.insert("achados", achados);
    r.insert("graves", graves);
    return r;
}

QVariantMap ServicoVerificacao::confereRemessa(const QVariantMap& argumentos) {
    const QString caminho = argumentos.value("arquivo").toString();
    const DescricaoLeiaute* leiaute =
        DescricaoPorNome(argumentos.value("layout").toString(), DescricaoLeiaute::Sentido::Remessa);
    QStringList graves, avisos;
    if (leiaute) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return {{"erro", QStringLiteral("não foi possível ler %1: %2").arg(caminho, f.errorString())}};
        // Read a piece at a time: a file of a million records takes no more memory than one.
        for (const Achado& a : VerificaArquivo(*leiaute, f))
            (a.grave() ? graves : avisos) << a.texto();
    }
    // The QFile above has gone out of scope and is closed by now; Windows would not remove it
    // while open. Findings that are not grave leave the file in place.
    if (!graves.isEmpty()) QFile::remove(caminho);
    return {{"recusada", !graves.isEmpty()}, {"graves", graves}, {"avisos", avisos}};
}

}  // namespace cobranca
