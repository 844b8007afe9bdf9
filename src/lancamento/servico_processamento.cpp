/*
 * Runs the processing of a return without a window: it turns an argument map into options, answers
 * the run's message boxes in code and turns the outcome into a map. The box callback and the
 * result building share a local flag, set while the run asks its questions and read afterwards to
 * choose the error text. Progress and warnings go to standard error, apart from the returned map.
 * A committed run and one with rejected lines give the full map; other outcomes give a single
 * "erro" entry.
 */
#include "lancamento/servico_processamento.h"

#include <QVariantList>
#include <cstdio>

#include "frame/mensagem.h"
#include "frame/quadro.h"
#include "frame/servico_host.h"
#include "lancamento/processamento_retorno.h"

namespace cobranca {

namespace {

// The factory passes the application object as parent, which then owns the service.
RegistroGlobal registro("cobranca.servico.processamento",
                        [](QObject* app) -> QObject* { return new ServicoProcessamento(app); });

QString nomeSituacao(ResultadoProcessamento::Situacao s) {
    using S = ResultadoProcessamento::Situacao;
    switch (s) {
        case S::Concluido:
            return "concluido";
        case S::Inconsistente:
            return "inconsistente";
        case S::Desistiu:
            return "desistiu";
        case S::SemVariante:
            return "sem_variante";
        case S::SemLinhas:
            return "sem_linhas";
        case S::SemItemAtivo:
            return "sem_item_ativo";
        case S::JaProcessado:
            return "ja_processado";
        case S::Interrompido:
            return "interrompido";
        case S::ArquivoAlterado:
            return "arquivo_alterado";
        case S::Erro:
            return "erro";
    }
    // Reached just for a value outside the cases above; the switch has no default label.
    return "erro";
}

}  // namespace

ServicoProcessamento::ServicoProcessamento(QObject* pai) : QObject(pai) {
    setObjectName("cobranca.servico.processamento");
}

// A missing argument reads as false or 0. The whole body runs inside ServicoHost::protege, so the
// options, callbacks and run share one scope.
QVariantMap ServicoProcessamento::processarRetorno(const QVariantMap& argumentos) {
    return ServicoHost::protege([&]() -> QVariantMap {
        const bool naoLiquidados = argumentos.value("naoLiquidados").toBool();
        const bool mostraProgresso = argumentos.value("progresso").toBool();
        OpcoesProcessamento opcoes;
        opcoes.sequencialRetorno = argumentos.value("retorno").toLongLong();
        bool recusouLiquidados = false;
        // This callback captures locals by reference, so it must not outlive the call; the run
        // below finishes within it.
        opcoes.caixa = [&](const QString& texto, const QString&, QMessageBox::Icon,
                           QMessageBox::StandardButtons botoes) -> int {
            // A box without a Yes button is a notice and gets Ok.
            if (!botoes.testFlag(QMessageBox::Yes)) return QMessageBox::Ok;
            // The question is identified by its full text, so it must be asked with this same
            // constant; otherwise it would be answered Yes.
            if (naoLiquidados && texto == kPerguntaLiquidados) {
                recusouLiquidados = true;
                return kRespostaNao;
            }
            return kRespostaSim;
        };
        if (mostraProgresso)
            opcoes.progresso = [](int feitas, int total) {
                // Prints at multiples of 250 and at the end: 620 lines show 250, 500 and 620. The
                // carriage return rewrites the same terminal line, and the last print ends it.
                if (feitas % 250 == 0 || feitas == total) {
                    std::fprintf(stderr, "\rProcessando linha %d de %d", feitas, total);
                    if (feitas == total) std::fputc('\n', stderr);
                    std::fflush(stderr);
                }
            };

        // A line of its own on standard error, whatever the progress shows.
        opcoes.aviso = [mostraProgresso](const QString& texto) {
            // Progress text may be waiting without a line end, so a newline goes first when
            // progress is on.
            std::fprintf(stderr, "%s%s\n", mostraProgresso ? "\n" : "", texto.toUtf8().constData());
            std::fflush(stderr);
        };
        const ResultadoProcessamento r = ProcessamentoRetorno(opcoes).processa();
        using S = ResultadoProcessamento::Situacao;
        if (r.situacao != S::Concluido && r.situacao != S::Inconsistente) {
            QString m = r.mensagem;
            // A refused question ends the run with no message of its own, so this text replaces
            // whatever came back.
            if (recusouLiquidados)
                m = "o retorno contém títulos já liquidados; nada foi processado "
                    "(--nao-liquidados)";
            if (m.isEmpty()) m = "o retorno não foi processado";
            // Line breaks and repeated spaces collapse, so a message of several paragraphs comes
            // out as one line.
            return {{"erro", m.replace('\n', ' ').simplified()}};
        }

        QVariantList rejeicoes, recebimentos;
        for (const auto& j : r.rejeicoes)
            rejeicoes << QVariantMap{{"linha", j.linha}, {"mensagem", j.mensagem}};
        for (const auto& c : r.recebimentos)
            recebimentos << QVariantMap{{"linha", c.linha},
                                        {"titulo", c.titulo},
                                        {"numeroTitulo", c.numeroTitulo},
                                        {"data", c.data},
                                        {"valorPago", c.valorPago},
                                        {"valorBruto", c.valorBruto},
                                        {"desconto", c.desconto},
                                        {"acrescimo", c.acrescimo},
                                        {"movimento", c.movimentoBancario},
                                        {"fatura", c.fatura}};
        // Rejected lines are not an "erro" here: the caller tells the two outcomes apart by
        // "situacao" and finds the reasons in "rejeicoes".
        return {{"situacao", nomeSituacao(r.situacao)},
                {"webService", r.webService},
                {"processadas", r.processadas},
                {"rejeitadas", r.rejeitadas},
                {"ignoradas", r.ignoradas},
                {"mensagem", r.mensagem},
                {"arquivoBak", r.arquivoBak},
                {"falhaArquivo", r.falhaArquivo},
                {"rejeicoes", rejeicoes},
                {"recebimentos", recebimentos}};
    });
}

}  // namespace cobranca
