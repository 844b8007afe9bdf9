/*
 * Runs the posting of one return from the first question to the commit or the rejection. processa
 * makes a new Execucao for each attempt and repeats it after a conflict with another session;
 * executa does one attempt: checks, lock on the return, locks on the titles, then the lines, each
 * in its own savepoint. With a batch, a line's error may show only while later lines are being
 * handled, so emVoo remembers which queued items belong to which line. etapa records how far the
 * run got, and mensagemFalha uses it to word a failure.
 */
#include "lancamento/processamento_retorno.h"

#include "lancamento/processamento_retorno_execucao.h"

namespace cobranca {

ProcessamentoRetorno::ProcessamentoRetorno(OpcoesProcessamento opcoes)
    : opcoes_(std::move(opcoes)) {}

ProcessamentoRetorno::~ProcessamentoRetorno() = default;

ResultadoProcessamento ProcessamentoRetorno::processa() {
    // A run that met another session's transaction (serialization failure, deadlock) left
    // nothing and runs again whole. The user answered its questions once: later runs get the
    // same answers, and the window's pending rows went in with the first.
    OpcoesProcessamento opcoes = opcoes_;
    // The key is the question's text alone, so a question whose text changes between runs is asked
    // again.
    QHash<QString, int> respostas;
    // Built from the member options, whose caixa stays the caller's, and not from the copy, whose
    // caixa is replaced just below.
    const Caixas original{opcoes_};
    opcoes.caixa = [&](const QString& texto, const QString& titulo, QMessageBox::Icon icone,
                       QMessageBox::StandardButtons botoes) {
        // A box with neither Yes nor No is a plain message: it is shown each time and its result
        // is not kept.
        if (!(botoes & (QMessageBox::Yes | QMessageBox::No)))
            return original.caixa(texto, titulo, icone, botoes);
        auto it = respostas.constFind(texto);
        if (it != respostas.constEnd()) return *it;
        const int resposta = original.caixa(texto, titulo, icone, botoes);
        respostas.insert(texto, resposta);
        return resposta;
    };
    // The loop ends because executa sets repetir only while podeRepetir is true, and the last run
    // allowed gets false. If the limit were 3, runs 1 and 2 could ask for another and run 3 would
    // return its error.
    for (int execucao = 1;; ++execucao) {
        // Each run starts from a new object, so counts, receipts and queued lines of a failed run
        // do not reach the next one.
        Execucao e(opcoes);
        e.podeRepetir = execucao < kExecucoesConflito;
        ResultadoProcessamento r = e.executa();
        if (e.repetir) {
            opcoes.aplicaPendentes = nullptr;
            continue;
        }
        if (r.situacao == ResultadoProcessamento::Situacao::Concluido)
            AcompanhaRetorno(opcoes_.sequencialRetorno);
        return r;
    }
}

// Makes one attempt and reports its outcome through termina. A failed line does not stop the loop:
// the others are still tried, so that one run collects the failures of the whole return. Errors
// that are not a line's own go to the outer handler, which undoes everything.
ResultadoProcessamento ProcessamentoRetorno::Execucao::executa() {
    auto* sessao = TGlobal_Library::instancia();
    try {
        if (caixa(kPerguntaProcessar, kTituloConfirmarProcessamento, QMessageBox::Question,
                  QMessageBox::Yes | QMessageBox::No) != kRespostaSim)
            return termina(Situacao::Desistiu);
        if (opcoes.aplicaPendentes) opcoes.aplicaPendentes();

        Consulta qr(
            "SELECT CODIGO_EMPRESA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO"
            " FROM KORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = :RETORNO");
        qr.bind("RETORNO", retorno);
        const QSqlRecord reg = primeiraLinha(qr);
        // The outer handler turns this into an Erro outcome with its box, before any transaction
        // is open.
        if (reg.isEmpty()) throw Erro(QString("Retorno %1 não encontrado.").arg(retorno));
        empresa = reg.value("CODIGO_EMPRESA");
        banco = inteiro(reg.value("CODIGO_BANCO"));
        conta = chave(reg.value("SEQUENCIAL_CONTA_CORRENTE"));
        if (conta <= 0) {
            // The window takes the first line's account when the return has none.
            Consulta qc(
                "SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.ARQUIVO_RETORNO"
                " WHERE SEQUENCIAL_RETORNO = :RETORNO ORDER BY LINHA, ID_ARQUIVO_RETORNO");
            conta = chave(qc.bind("RETORNO", retorno).valorUnico());
        }

        Consulta qt(
            "SELECT TIPO_REMESSA FROM KORVA_FIN.CONTA_CORRENTE"
            " WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA");
        const QString tipoRemessa = qt.bind("CONTA", conta).valorUnico().toString().trimmed();
        // The variant decides the rest of the run: its own checks, how a processed return is
        // recognised and whether excluded lines are skipped. Without one nothing can be posted.
        variante = varianteDaConta(tipoRemessa, banco, regras);
        if (!variante)
            return termina(Situacao::SemVariante,
                           "A conta corrente do retorno não tem tipo de remessa de arquivo nem de "
                           "web service.");
        r.webService = variante->webService();

        if (inteiro(reg.value("EXCLUIDO")) > 0) {
            const QString m =
                QString("O retorno %1 foi ignorado e não pode ser processado.").arg(retorno);
            advertencia(m);
            return termina(Situacao::SemItemAtivo, m);
        }
        // Checked before asking anything, and again under the run's lock.
        auto recusaProcessado = [&] {
            const QString m =
                QString("O retorno %1 já foi processado. Nenhum lançamento foi feito.")
                    .arg(retorno);
            advertencia(m);
            return termina(Situacao::JaProcessado, m);
        };
        if (processado()) return recusaProcessado();

        Consulta qn(
            "SELECT COUNT(*) FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :RETORNO");
        // Counted before the lock, so it serves the progress bar, the log and the reserved space;
        // the loop goes by the lines read again under the lock.
        const int total = qn.bind("RETORNO", retorno).valorUnico().toInt();
        if (total == 0) {
            const QString m =
                "Não existe nenhum título importado para processar o retorno.\n\n"
                "Importe algum \"arquivo retorno\" para poder processá-lo !";
            advertencia(m);
            return termina(Situacao::SemLinhas, m);
        }
        progresso(0, total);
        // The log's statement writes the return's row, which another clerk's run holds.
        etapa = Etapa::Retorno;
        preparaLog(total);
        // The variant may stop the run with an outcome of its own, still before the posting
        // transaction begins.
        if (const std::optional<Parada> parada = variante->confere(retorno, *this))
            return termina(parada->situacao, parada->mensagem);

        sessao->iniciaTransacao();
        // The return's row is the run's lock: a second run (or an import) waits here until
        // this one ends, then finds the return processed.
        if (TravaRetorno(retorno) || variante->processadoNoRetorno(retorno)) {
            // The rollback comes before the message, so the return's row is not held locked while
            // the box waits for the user.
            sessao->desfazTransacao();
            return recusaProcessado();
        }
        // Checked once the lock is held, so an import that was waited for is seen here.
        if (const std::optional<QString> m = confereArquivo()) {
            sessao->desfazTransacao();
            advertencia(*m);
            return termina(Situacao::ArquivoAlterado, *m);
        }
        // Set before the wait, so that a lock timeout here is reported as titles held by another
        // run.
        etapa = Etapa::Titulos;
        travaTitulos();
        etapa = Etapa::Linhas;

        Consulta qp(
            "SELECT INSTRUCAO_ABATIMENTO_COBRANCA, TIPO_ACRESCIMO_COBRANCA,"
            " TIPO_DESCONTO_COBRANCA FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA");
        qp.bind("EMPRESA", empresa);
        const QSqlRecord par = primeiraLinha(qp);
        // Without a parameters row the rebate instruction and both types keep their initial
        // values.
        if (!par.isEmpty()) {
            instrucaoAbatimento = nuloSeVazio(par.value(0));
            tipoAcrescimo = par.value(1).toString();
            tipoDesconto = par.value(2).toString();
        }

        std::vector<Linha> linhas;
        linhas.reserve(total);
        {
            // The inner block ends the reader before the commands are prepared. From then on the
            // lines stay in linhas, which no longer changes, so the indexes kept in emVoo remain
            // good.
            LeituraEmMassa ql(
                QString("SELECT %1 FROM KORVA_FIN.ARQUIVO_RETORNO"
                        " WHERE SEQUENCIAL_RETORNO = :RETORNO ORDER BY LINHA, ID_ARQUIVO_RETORNO")
                    .arg(kColunasLinha),
                {{"RETORNO", retorno}});
            while (ql.proxima()) linhas.push_back(leLinha(ql));
        }
        preparaComandos();

        QList<ResultadoProcessamento::Rejeicao> falhas;
        const int n = static_cast<int>(linhas.size());
        int avisadas = 0;
        // Only notes the failure in memory; the transaction is still open and will be rolled back,
        // so rejeita receives the list after the loop.
        auto falhou = [&](const Linha& l, const std::exception& erro) {
            ++r.rejeitadas;
            falhas.append({l.id, l.linha,
                           l.obsImportacao.trimmed() + " Chave Tit(" + textoChave(l.titulo) +
                               "): " + QString::fromUtf8(erro.what()).trimmed()});
        };
        for (int i = 0; i < n; ++i) {
            const Linha& l = linhas[i];
            restantes = n - i;
            try {
                if (variante->excluiLinhas() && l.excluido != 0) {
                    // Outside any line's savepoint, as it always was: the lines before go first.
                    confirma();
                    // Counted after confirma, because an error there may send the loop back, and
                    // this line would then be met a second time.
                    ++r.ignoradas;
                    if (l.titulo > 0) {
                        gravaItem(l, QStringLiteral("Linha Ignorada"), 0);
                        confirma();
                    }
                } else {
                    // Each line in a savepoint: a failed statement must not spoil the lines
                    // after it.
                    const qint64 inicio = lote ? lote->proximoItem() : 0;
                    // The receipts listed before this line; cutting the list back to this size
                    // removes whatever the line added.
                    const qsizetype recebimentos = r.recebimentos.size();
                    abreSavepoint();
                    try {
                        processaLinha(l);
                        fechaSavepoint();
                        // With a batch the line is only queued, so it is not yet counted as
                        // processed; without one its statements have already run.
                        if (lote)
                            emVoo.push_back({i, inicio, recebimentos});
                        else
                            ++r.processadas;
                    } catch (const RunInterrompida&) {
                        // Caught ahead of the general handler, which would otherwise take the end
                        // of the whole run for one failed line.
                        throw;
                    } catch (const ErroLote& erro) {
                        // Failed before this line: that line is undone and the batch redone.
                        if (erro.item() < inicio || falhaDaTransacao(erro)) throw;
                        // Everything sent before this line's statements went through.
                        r.processadas += static_cast<int>(emVoo.size());
                        // These lines are settled and counted, so they must leave the list before
                        // the next error is matched against it.
                        emVoo.clear();
                        desfazLinha(inicio, recebimentos);
                        falhou(l, erro);
                    } catch (const std::exception& erro) {
                        // A conflict, a lock or time limit, a lost connection: not the line's.
                        if (falhaDaTransacao(erro)) throw;
                        // emVoo is kept here: this error did not come from the batch and says
                        // nothing about the lines still queued.
                        desfazLinha(inicio, recebimentos);
                        falhou(l, erro);
                    }
                }
                // The last line also sends the batch, even when that line failed or was excluded,
                // so no queued line is left unsettled when the outcome is decided.
                if (emVoo.size() >= kLinhasPorLote || i == n - 1) confirma();
            } catch (const RunInterrompida& erro) {
                // The queue is dropped and the transaction undone before the box opens, so no
                // locks are held while the user reads it.
                if (lote) lote->descarta();
                sessao->desfazTransacao();
                caixa(erro.mensagem(), kTituloErro, QMessageBox::Critical, QMessageBox::Ok);
                r.processadas = 0;
                r.recebimentos.clear();
                return termina(Situacao::Interrompido, erro.mensagem());
            } catch (const ErroLote& erro) {
                // A line of the batch failed on the server: the lines before it went through,
                // it is undone, and the lines after it (which did not run) are done again.
                if (falhaDaTransacao(erro)) throw;
                // An error older than the first queued line belongs to none of them. It is thrown
                // again with its text and code, and ends the run instead of blaming a line.
                if (emVoo.empty() || erro.item() < emVoo.front().inicio)
                    throw ErroBanco(erro.mensagem(), erro.codigo());
                // Finds the last line that starts at or before the failed item. With lines
                // starting at items 100, 104 and 109 and an error at 106, k becomes 1: the second
                // line failed and the one before it counts as processed.
                std::size_t k = 0;
                while (k + 1 < emVoo.size() && emVoo[k + 1].inicio <= erro.item()) ++k;
                // Copied, because emVoo is cleared before the values are used.
                const LinhaEmVoo falha = emVoo[k];
                r.processadas += static_cast<int>(k);
                emVoo.clear();
                // Drops the receipts of the failed line and of those after it; the later lines add
                // theirs again when they are redone.
                r.recebimentos.resize(falha.recebimentos);
                lote->descarta();
                voltaSavepoint();
                falhou(linhas[falha.indice], erro);
                // The loop's own increment then moves to the line after the failed one.
                i = falha.indice;
                continue;
            }
            if (i + 1 > avisadas) progresso(avisadas = i + 1, n);
        }

        // Both calls are inside the try, so an error while confirming or rejecting also reaches
        // the handler below.
        if (falhas.isEmpty()) return conclui();
        return rejeita(falhas);
    } catch (const std::exception& erro) {
        if (lote) lote->descarta();
        // Errors from the checks arrive here as well, when no transaction has been started.
        if (sessao && sessao->emTransacao()) sessao->desfazTransacao();
        r.processadas = 0;
        r.recebimentos.clear();
        // A conflict that can be repeated shows no box; processa discards this result and starts
        // the next run.
        if (podeRepetir && tipoFalhaBanco(erro) == TipoFalhaBanco::Conflito) {
            repetir = true;
            return termina(Situacao::Erro);
        }
        const QString m = mensagemFalha(erro);
        caixa(m, kTituloErro, QMessageBox::Critical, QMessageBox::Ok);
        return termina(Situacao::Erro, m);
    }
}

// Chooses the text by the kind of database failure and, for a lost connection or a busy lock, by
// the stage reached. It changes nothing, so etapa must be set before each step that may wait or
// fail.
QString ProcessamentoRetorno::Execucao::mensagemFalha(const std::exception& erro) const {
    switch (tipoFalhaBanco(erro)) {
        case TipoFalhaBanco::ConexaoPerdida:
            // If the connection drops during the commit, the client cannot know whether the server
            // finished it, so the text does not say that nothing was posted. A new run settles it:
            // if the commit went through, the processed check refuses the return.
            if (etapa == Etapa::Confirmacao)
                return QString(
                           "A conexão com o servidor caiu enquanto o processamento do retorno %1 "
                           "era confirmado: ele pode ter sido lançado. Processe-o de novo; se já "
                           "foi, nada é lançado outra vez.")
                    .arg(retorno);
            return QStringLiteral(
                "A conexão com o servidor caiu durante o processamento; nada foi lançado.");
        case TipoFalhaBanco::TravaOcupada:
            // Each stage waits for something different: the return's row, its titles, or other
            // records, the last with its own time limit in the text.
            if (etapa == Etapa::Retorno)
                return QString(
                           "O retorno %1 está sendo processado ou importado por outro usuário; "
                           "nada foi lançado. Tente de novo quando ele terminar.")
                    .arg(retorno);
            if (etapa == Etapa::Titulos)
                return QString(
                           "Outro processamento ainda prende títulos do retorno %1 depois de %2 "
                           "s; nada foi lançado. Tente de novo quando ele terminar.")
                    .arg(retorno)
                    .arg(esperaTitulos());
            return QString(
                       "Outro usuário prendeu por mais de %1 s registros de que o processamento "
                       "precisa; nada foi lançado. Tente de novo.")
                .arg(esperaTrava());
        case TipoFalhaBanco::TempoEsgotado:
            return QString(
                       "Um comando do processamento passou do limite de %1 s "
                       "(banco/limite_comando); nada foi lançado.")
                .arg(limiteComando());
        case TipoFalhaBanco::Conflito:
            // Shown only when the last run allowed also met a conflict; the earlier ones were
            // repeated without a message.
            return QString(
                       "O processamento do retorno %1 esbarrou %2 vezes seguidas no de outro "
                       "usuário; nada foi lançado. Tente de novo.")
                .arg(retorno)
                .arg(kExecucoesConflito);
        case TipoFalhaBanco::Outra:
            break;
    }
    // Other failures, including those that do not come from the database, show their own text
    // followed by general advice.
    return QString::fromUtf8(erro.what()) +
           "\nProblemas ao executar processo.\n"
           "Verifique os erros e tente processar novamente!";
}

}  // namespace cobranca
