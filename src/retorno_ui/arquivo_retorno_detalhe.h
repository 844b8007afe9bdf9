#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "forms/global_form7.h"
#include "frame/conjunto_dados.h"
#include "retorno/cobrebemx.h"
#include "retorno/contrato_importador.h"

class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace cobranca {

class TF_ArquivoRetorno;
class TkvPesquisa;

// The return detail window. Importers see only what it is as an importer contract; it also
// works without being shown.
class TF_ArquivoRetornoDetalhe : public TCF_DetailGrid7, public ContratoImportador {
    Q_OBJECT
  public:
    explicit TF_ArquivoRetornoDetalhe(QWidget* pai = nullptr);
    ~TF_ArquivoRetornoDetalhe() override;

    // The window ----------------------------------------------------------------------------
    // Controls, start-up and commands of the detail window (arquivo_retorno_detalhe_*.cpp).

    // The registry that opened the window; null when the window is driven without it.
    TF_ArquivoRetorno* JanelaCadastro = nullptr;

    void FormShow() override;
    // "&Importar Arquivo": checks, file choice, the reader, button states, offer to process.
    void B_ImportarArquivoClick();
    // The CobreBemX path of the import: the component reads the file, its occurrences
    // become lines, the log is written. False when the file name was refused.
    bool ImportaCobreBemX();
    void B_ProcessarRetornoClick();
    // Account typed into DBEContaCorrente (or picked by its search: chave is the account's key).
    void ResolveConta(qint64 chave = 0);
    void btnExcluirClick();
    enum class Selecao { Todos, Nenhum, Inverte };
    void SelecionaLinhas(Selecao s);
    void MarcaPlugBoleto(Selecao s);
    void B_ExcluirRegistroPlugBoletoClick();
    // Deletes the return's log rows with their error rows and items, one log row at a time.
    void ExcluiLogRetorno(qint64 retorno);
    // Itaú occurrence 16 "TÍTULO NÃO REGISTRADO NO SISTEMA" of a return not yet processed.
    bool PodeCorrigir() const;

    // Line corrections (arquivo_retorno_correcao.cpp) -----------------------------------------
    // The user may not change lines: neither their title nor their occurrence.
    bool NO_Update = false;
    // The current line's title may be chosen: the return has lines and is not processed, the
    // import found no title for the line, and the user may change lines.
    bool PodeAlterarTitulo() const;
    // F3 or the button of "Chave Título": the return's titles offered in the search dialog.
    void PesquisaTitulo();
    // A key typed into "Chave Título": taken only when it is one of the titles the search
    // offers; any other is refused with a message and the line stays as it was.
    bool DefineChaveTitulo(const QString& digitada);
    // "&Corrige": the Itaú rejection becomes occurrence 12.
    void B_CorrigeClick();
    // "&Detalhes" or a double click on a line.
    void DetalheTitulo();
    void DefineLayout(int item);
    // Which panel is in front: the web-service one for remittance types 'PM' and 'PA'.
    void MostraPainel(const QString& tipoRemessa);

    // What other parts of the library plug into the window.
    struct Ganchos {
        std::function<void(TF_ArquivoRetornoDetalhe&, const QString& texto)> enviaPlugBoleto;
        std::function<void(TF_ArquivoRetornoDetalhe&)> consultaPlugBoleto;
    };
    static Ganchos& ganchos();

    TSpeedButton* B_ImportarArquivo = nullptr;
    TSpeedButton* B_ProcessarRetorno = nullptr;
    QWidget* pnlTopo = nullptr;
    QDateTimeEdit* cxDBDateEditDATA = nullptr;
    QLabel* DBText1 = nullptr;
    QLabel* DBText2 = nullptr;
    QWidget* pnlConta = nullptr;
    TkvDBEdit* DBEContaCorrente = nullptr;
    TkvPesquisa* kvPesquisa1 = nullptr;
    QLabel* Label6 = nullptr;
    QGroupBox* rgLayoutGrupo = nullptr;  // objectName "rgLayout"; rgLayout keeps the item
    QWidget* pnlEspecieCobranca = nullptr;
    QLineEdit* Edit2 = nullptr;
    TkvPesquisa* kvPesquisa2 = nullptr;
    QLabel* Label8 = nullptr;
    QStackedWidget* pnlPaineis = nullptr;
    QWidget* pnlTitulos = nullptr;
    QWidget* pnlSelecao = nullptr;
    QLineEdit* edtFiltro = nullptr;
    GradeDados* DtvRetorno = nullptr;
    ModeloConjunto* dsRetorno = nullptr;
    QPushButton* b_SelecionarTodos = nullptr;
    QPushButton* b_DesmarcarTodos = nullptr;
    QPushButton* b_InverterSelecao = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnDetalhes = nullptr;
    QPushButton* B_Corrige = nullptr;
    QPushButton* btnExportar = nullptr;
    QProgressBar* pgbImportacao = nullptr;
    GradeDados* grdErros = nullptr;
    QWidget* PNL_RetornoPlugBoleto = nullptr;
    GradeDados* CXG_RetornoPlugBoletoDBTV = nullptr;
    GradeDados* grdErrosPlugBoleto = nullptr;  // the error list again, under the service's grid
    QPushButton* B_ConsultaRetornoPlugBoleto = nullptr;
    QPushButton* B_ExcluirRegistroPlugBoleto = nullptr;
    QPushButton* B_MarcarTodosPlugBoleto = nullptr;
    QPushButton* B_DesmarcarTodosPlugBoleto = nullptr;
    QPushButton* B_InverterPlugBoleto = nullptr;
    QLabel* LBL_SituacaoPB = nullptr;
    QLabel* LBL_SituacaoProcessamento = nullptr;
    QProgressBar* PGB_RetornoPlugBoleto = nullptr;
    ConjuntoDados CDS_RetornoPlugBoleto;
    ConjuntoDados cdsLogItem;
    ConjuntoDados qryContaCorrente;

    int processou = 0;
    int utiliza_cobrebemx = 0;
    qint64 FSequencialContaCorrente = 0;
    bool validandoColunaGrid = false;
    int codigo_banco = 0;
    // The component of the last import through CobreBemX.
    std::unique_ptr<ContaCorrenteCobreBemX> CobreBemX;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void montaJanela();
    QWidget* montaCabecalho();
    QWidget* montaPainelLinhas();
    QWidget* montaPainelServico();
    void ligaAcoesLinhas();
    void ligaAcoesServico();
    void AtualizaBotoesLinhas();
    void pintaConta();
    QVariant coresLinha(const ConjuntoDados& d, int linha, int campo, int papel) const;
    bool somenteLeitura() const;
    void abreContaCorrente(qint64 numero, qint64 chave);
    void abrePlugBoleto();
    void postaRegistro();
    void atualizaContagensRegistro();
    void aplicaFiltroLinhas();
    QString diretorioRetorno() const;
    void salvaDiretorio(const QString& arquivo);
    QString tipoRemessaDoRetorno();
    void limpaConta();
    void botoesAposImportar();
    // The line's title becomes nova, audited when it changed.
    void trocaTitulo(qint64 nova);
    // The return's errors, shown under either panel's grid.
    ModeloConjunto* dsErros_ = nullptr;
    bool aplicaAoPostar_ = false;
    bool editavel_ = true;
};

}  // namespace cobranca
