#pragma once

#include <QDate>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

namespace cobranca {

// Outcome of "Processar Retorno".
struct ResultadoProcessamento {
    enum class Situacao {
        Desistiu,         // the user answered No to a question
        SemVariante,      // the account is neither file exchange nor web service: nothing done
        SemLinhas,        // nothing imported
        SemItemAtivo,     // every line excluded
        JaProcessado,     // processed before, or by a run that finished meanwhile: nothing booked
        Concluido,        // committed; the return is processed
        Inconsistente,    // lines failed: nothing booked, the failing lines are rejected
        Interrompido,     // an instruction complement of the wrong type: nothing booked
        ArquivoAlterado,  // the imported file changed or is gone since the import: nothing booked
        Erro,             // the run itself failed: nothing booked
    };
    struct Rejeicao {
        qlonglong idArquivoRetorno = 0;
        int linha = 0;
        QString mensagem;  // as written to KORVA_FIN.LOG_RETORNO_ERRO
    };
    struct Recebimento {
        int linha = 0;
        qlonglong titulo = 0;
        QString numeroTitulo;
        QDate data;
        double valorPago = 0, valorBruto = 0, desconto = 0, acrescimo = 0;
        qlonglong movimentoBancario = 0;  // 0 for an invoice receipt
        bool fatura = false;
    };

    Situacao situacao = Situacao::Erro;
    bool webService = false;
    int processadas = 0;   // lines executed without error
    int rejeitadas = 0;    // lines that failed
    int ignoradas = 0;     // excluded lines (file variant)
    QString mensagem;      // the text shown for every outcome but Concluido
    QString arquivoBak;    // the imported file's new name after a committed run
    QString falhaArquivo;  // why storing or renaming the file failed after the commit
    QList<Rejeicao> rejeicoes;
    QList<Recebimento> recebimentos;
};

// What the run needs from its caller. The run reads the return's lines from
// KORVA_FIN.ARQUIVO_RETORNO itself, inside its own transaction, by SEQUENCIAL_RETORNO; it
// never looks at a window. The detail window calls it from B_ProcessarRetornoClick like this:
//   - before: processou := 1 (and, bank 341, reload the error rows);
//   - aplicaPendentes: post and apply the registry row, the log row, the pending line and the
//     pending error rows (the run calls it after the first question, before reading anything);
//   - progresso: move ProgressaoImportacao / PGB_RetornoPlugBoleto and process pending events;
//     it is called with (0, total) before the first line and after every line;
//   - after: whatever the outcome, hide the progress bar, reload cdsRetorno, CDS_RetornoPlugBoleto,
//     cdsLog, cdsLogItem and cdsErros, go back to the remembered line when it still exists, and
//     when the outcome is Concluido disable B_ProcessarRetorno (file variant: btnExcluir too;
//     web service: LBL_SituacaoPB := "Processado").
// The run shows its questions and messages itself, through caixa.
struct OpcoesProcessamento {
    qlonglong sequencialRetorno = 0;
    // The window's ArquivoImportado; empty: the ARQUIVO of the return's log row.
    QString arquivoImportado;
    std::function<void()> aplicaPendentes;
    std::function<void(int feitas, int total)> progresso;
    // What the run tells while it waits for another (another run holds the same titles).
    std::function<void(const QString& texto)> aviso;
    // Every box of the run; CaixaMensagem when empty.
    std::function<int(const QString& texto, const QString& titulo, QMessageBox::Icon icone,
                      QMessageBox::StandardButtons botoes)>
        caixa;
};

// Processing of one return against the receivables ledger: one transaction for all lines,
// committed only when every line went through; otherwise rolled back, and only then the
// failing lines are marked rejected with their error rows.
class ProcessamentoRetorno {
  public:
    explicit ProcessamentoRetorno(OpcoesProcessamento opcoes);
    ~ProcessamentoRetorno();
    ProcessamentoRetorno(const ProcessamentoRetorno&) = delete;
    ProcessamentoRetorno& operator=(const ProcessamentoRetorno&) = delete;

    ResultadoProcessamento processa();

  private:
    struct Execucao;
    OpcoesProcessamento opcoes_;
};

// Captions and texts of the run, shared with the tests and the host.
inline const QString kTituloConfirmarProcessamento =
    QStringLiteral(".:: Confirmar Processamento do Retorno ::.");
inline const QString kPerguntaProcessar =
    QStringLiteral("Deseja realmente processar os títulos importados?");
// The log item's reason on a settlement of a title already settled: nothing is booked.
inline const QString kTituloJaLiquidado = QStringLiteral("Título já liquidado");
inline const QString kPerguntaLiquidados = QStringLiteral(
    "O arquivo de retorno contém títulos já liquidados (títulos destacados em vermelho)! "
    "Deseja continuar o processamento?");

// The name a processed return's file is given: same folder and base name, extension ".BAK".
QString NomeArquivoBak(const QString& arquivo);

}  // namespace cobranca
