#include "retorno/servico_retorno.h"

#include <QFileInfo>
#include <QVariantList>

#include "frame/conjunto_dados.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/mensagem.h"
#include "frame/quadro.h"
#include "frame/servico_host.h"
#include "retorno/contrato_importador.h"
#include "retorno/cadastro_retorno.h"

namespace cobranca {

namespace {

RegistroGlobal registro("cobranca.servico.retorno",
                        [](QObject* app) -> QObject* { return new ServicoRetorno(app); });

void exigeRetorno(ConjuntoDados& cadastro, qint64 sequencial) {
    AbreCadastroRetorno(cadastro, sequencial);
    if (cadastro.vazio()) throw Erro(QString("Retorno %1 não encontrado.").arg(sequencial));
}

}  // namespace

ServicoRetorno::ServicoRetorno(QObject* pai) : QObject(pai) {
    setObjectName("cobranca.servico.retorno");
}

QVariantMap ServicoRetorno::retornoNovo(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const qint64 sequencial =
            NovoRetorno(argumentos.value("banco").toInt(), argumentos.value("conta").toLongLong());
        return QVariantMap{{"retorno", sequencial}};
    });
}

QVariantMap ServicoRetorno::retornoImportar(const QVariantMap& argumentos) {
    return ServicoHost::protege([&]() -> QVariantMap {
        // Nobody is there to answer: every box goes to standard error, and a question is a No.
        RoteiroMensagens roteiro(RoteiroMensagens::Modo::Imprime);
        roteiro.respondeConfirmacoes(kRespostaNao);

        const qint64 sequencial = argumentos.value("retorno").toLongLong();
        const QString arquivo =
            QFileInfo(argumentos.value("arquivo").toString()).absoluteFilePath();
        ConjuntoDados cadastro;
        exigeRetorno(cadastro, sequencial);
        if (cadastro.valor("EXCLUIDO").toInt() == 1)
            throw Erro(QString("O retorno %1 foi excluído/ignorado.").arg(sequencial));
        if (cadastro.valor("PROCESSADO").toInt() > 0)
            throw Erro(QString("O retorno %1 já foi processado.").arg(sequencial));
        if (!QFileInfo(arquivo).isFile())
            throw Erro(QString("Arquivo não encontrado: %1").arg(arquivo));

        ContratoImportador importacao;
        importacao.CadastroRetorno = &cadastro;
        connect(&importacao.ProgressaoImportacao, &Progressao::mudou, this, &ServicoRetorno::progresso);
        QVariantMap resposta{{"retorno", sequencial}, {"importado", false}, {"linhas", 0}};

        if (cadastro.valor("NUMERO_CONTA").isNull()) {
            importacao.ExibeMensagem(
                ContratoImportador::erro,
                QStringLiteral("Cota Corrente não informada! Por favor, verifique! "));
            return resposta;
        }
        Consulta conta(
            "SELECT TIPO_REMESSA, COALESCE(UTILIZA_COBREBEMX, 0) AS UTILIZA_COBREBEMX, "
            "LAYOUT_RETORNO FROM KORVA_FIN.CONTA_CORRENTE "
            "WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
        conta.bind("conta", cadastro.valor("SEQUENCIAL_CONTA_CORRENTE")).executa();
        QVariant layoutConta;
        if (conta.proxima()) {
            const QString tipo = conta.valor(0).toString().trimmed().toUpper();
            if (tipo == "PM" || tipo == "PA")
                throw Erro(
                    "A conta do retorno troca os títulos pelo serviço de cobrança "
                    "(PlugBoleto): não há arquivo a importar.");
            if (conta.valor(1).toInt() == 1)
                throw Erro(
                    "A conta do retorno lê os arquivos pelo componente CobreBemX, "
                    "que este programa não oferece.");
            layoutConta = conta.valor(2);
            while (conta.proxima()) {
            }
        }

        importacao.AbreRetorno();
        if (!importacao.cdsRetorno.vazio() && !argumentos.value("sobrepor").toBool())
            throw Erro(QString("O retorno %1 já tem %2 linha(s) importada(s); use --sobrepor para "
                               "substituí-las.")
                           .arg(sequencial)
                           .arg(importacao.cdsRetorno.quantidade()));
        const int layout = argumentos.value("layout", -1).toInt();
        importacao.rgLayout.ItemIndex = layout >= 0            ? layout
                                    : layoutConta.isNull() ? 1
                                                           : layoutConta.toInt();
        importacao.ArquivoImportado = arquivo;

        importacao.ExcluiLinhasRetorno();
        const bool importado = importacao.ImportaPeloNome();
        if (cadastro.alteracoesPendentes() > 0 ||
            cadastro.estado() != ConjuntoDados::Estado::Navegando)
            if (cadastro.aplicaAtualizacoes() > 0) throw ErroBanco(cadastro.ultimoErro());

        QVariantList descartadas;
        for (const LinhaDescartada& d : importacao.LinhasDescartadas())
            descartadas << QVariantMap{{"linha", d.linha}, {"motivo", d.motivo}};
        resposta["importado"] = importado;
        resposta["linhas"] = importacao.cdsRetorno.quantidade();
        resposta["descartadas"] = descartadas;
        return resposta;
    });
}

QVariantMap ServicoRetorno::retornoLinhas(const QVariantMap& argumentos) {
    return ServicoHost::protege([&] {
        const qint64 sequencial = argumentos.value("retorno").toLongLong();
        ConjuntoDados cadastro;
        exigeRetorno(cadastro, sequencial);
        const QStringList& colunas = ColunasArquivoRetorno();
        Consulta q("SELECT " + colunas.join(", ") +
                   " FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :retorno "
                   "ORDER BY LINHA, ID_ARQUIVO_RETORNO");
        q.bind("retorno", sequencial).executa();
        QVariantList linhas;
        while (q.proxima()) {
            QVariantList linha;
            linha.reserve(colunas.size());
            for (int i = 0; i < colunas.size(); ++i) linha << q.valor(i);
            linhas << QVariant(linha);
        }
        return QVariantMap{{"retorno", sequencial}, {"colunas", colunas}, {"linhas", linhas}};
    });
}

}  // namespace cobranca
