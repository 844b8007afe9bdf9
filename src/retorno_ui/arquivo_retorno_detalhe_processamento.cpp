// The return detail window's processing command.
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include "forms/controles.h"
#include "forms/dialogo_arquivo.h"
#include "forms/kv_data_control.h"
#include "forms/pesquisa.h"
#include "forms/rotinas_janela.h"
#include "frame/consulta.h"
#include "frame/erro.h"
#include "frame/formatacao.h"
#include "frame/global_library.h"
#include "frame/mensagem.h"
#include "frame/rotinas_banco.h"
#include "lancamento/processamento_retorno.h"
#include "retorno/campos_retorno.h"
#include "retorno/cobrebemx.h"
#include "retorno_ui/arquivo_retorno.h"
#include "retorno_ui/arquivo_retorno_detalhe.h"
#include "retorno_ui/arquivo_retorno_detalhe_apoio.h"
#include "retorno_ui/grade_retorno.h"

namespace cobranca {

using namespace janela_detalhe;

// Processes the current return and then reloads the window from the database, whether the run ends
// well or throws. The work is done by ProcessamentoRetorno, which calls back to save pending edits
// and to report progress. processou is set first, which stops coresLinha from painting pending
// lines of bank 341 red. Without a current record nothing happens.
void TF_ArquivoRetornoDetalhe::B_ProcessarRetornoClick() {
    if (!temRegistro(CadastroRetorno)) return;
    processou = 1;
    if (codigo_banco == 341) {
        cdsErros.fecha();
        cdsErros.abre();
    }
    // The line is remembered by key and not by position, because the reload afterwards may put it
    // in another row.
    const qint64 linhaAtual =
        cdsRetorno.vazio() ? 0 : chave(cdsRetorno.valor("ID_ARQUIVO_RETORNO"));
    const bool webService = pnlPaineis->currentWidget() == PNL_RetornoPlugBoleto;
    OpcoesProcessamento opcoes;
    opcoes.sequencialRetorno = SequencialRetorno();
    opcoes.arquivoImportado = ArquivoImportado;
    opcoes.aplicaPendentes = [this] {
        postaRegistro();
        for (ConjuntoDados* c : {&cdsLog, &cdsRetorno, &cdsErros}) {
            if (!c->ativo()) continue;
            c->posta();
            if (c->alteracoesPendentes() > 0 && c->aplicaAtualizacoes() > 0)
                throw ErroBanco(c->ultimoErro());
        }
    };
    opcoes.progresso = [this, webService](int feitas, int total) {
        // A count of 0 starts the bar over. Otherwise avanca takes a step, not a total: with the
        // bar at 7 and 10 done, it moves by 3.
        if (feitas == 0)
            ProgressaoImportacao.reinicia(total);
        else
            ProgressaoImportacao.avanca(feitas - ProgressaoImportacao.posicao());
        (webService ? PGB_RetornoPlugBoleto : pgbImportacao)->show();
        QCoreApplication::processEvents();
    };
    ResultadoProcessamento resultado;
    // The destructor does the reload, so it also runs when processa throws. It holds resultado by
    // reference, so resultado must be declared before final_ to outlive it.
    struct Final {
        TF_ArquivoRetornoDetalhe& j;
        qint64 linha;
        const ResultadoProcessamento& r;
        ~Final() {
            j.pgbImportacao->hide();
            j.PGB_RetornoPlugBoleto->hide();
            // An exception leaving a destructor would end the program, so a failed reload is
            // caught here.
            try {
                j.AbreRetorno();
                j.abrePlugBoleto();
                j.cdsLogItem.fecha();
                j.cdsLogItem.abre();
                for (int i = 0; i < j.cdsRetorno.quantidade(); ++i)
                    if (chave(j.cdsRetorno.valorEm(
                            i, j.cdsRetorno.indiceCampo("ID_ARQUIVO_RETORNO"))) == linha)
                        j.cdsRetorno.vaiPara(i);
                j.atualizaContagensRegistro();
            } catch (const std::exception&) {
                // The run's own outcome is what the user hears of.
            }
            // The log keeps the name it was imported under; the file now has another.
            if (!r.arquivoBak.isEmpty()) j.DBText2->setText(r.arquivoBak);
            j.DtvRetorno->viewport()->update();
        }
    } final_{*this, linhaAtual, resultado};
    resultado = ProcessamentoRetorno(opcoes).processa();
    // These states are set before final_ reloads the window, since its destructor runs on leaving
    // the method.
    if (resultado.situacao == ResultadoProcessamento::Situacao::Concluido) {
        B_ProcessarRetorno->setEnabled(false);
        if (resultado.webService)
            LBL_SituacaoPB->setText(QStringLiteral("Processado"));
        else
            btnExcluir->setEnabled(false);
        B_ImportarArquivo->setEnabled(false);
    }
}

}  // namespace cobranca
