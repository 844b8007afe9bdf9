#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "cobranca/remessa.h"
#include "forms/global_form7.h"
#include "frame/conjunto_dados.h"
#include "frame/erro.h"
#include "retorno/cobrebemx.h"
#include "retorno/contexto_importacao.h"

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

// Ends the action quietly: whoever raised it has already told the user.
class AbortoSilencioso : public Erro {
  public:
    using Erro::Erro;
};

// The import's progress bar: position and maximum; whoever draws it listens to mudou.
class Progressao : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    int posicao() const { return posicao_; }
    int maximo() const { return maximo_; }
    void reinicia(int maximo);
    void avanca(int passos = 1);

  Q_SIGNALS:
    void mudou(int posicao, int maximo);

  private:
    int posicao_ = 0;
    int maximo_ = 0;
};

// A line of the file that an importer could not stage.
struct LinhaDescartada {
    int linha;  // line of the file, from 1
    QString motivo;
};

// The return detail window. Importers and the import flow see only its datasets and lookups,
// and it works without being shown, so that the host program imports without a display.
class TF_ArquivoRetornoDetalhe : public TCF_DetailGrid7 {
    Q_OBJECT
  public:
    enum TipoAviso { alerta, erro, confirmacao, informacao };

    explicit TF_ArquivoRetornoDetalhe(QWidget* pai = nullptr);
    ~TF_ArquivoRetornoDetalhe() override;

    // The registry's current row (KORVA_FIN.RETORNO, positioned on the return being worked);
    // owned by the registry window, or by whoever drives this object headless.
    ConjuntoDados* RegistroRetorno = nullptr;

    QString ArquivoImportado;
    SeletorLayout rgLayout;
    Progressao ProgressaoImportacao;
    // Lines (KORVA_FIN.ARQUIVO_RETORNO), log (LOG_RETORNO) and error rows (LOG_RETORNO_ERRO)
    // of the return.
    ConjuntoDados cdsRetorno;
    ConjuntoDados cdsLog;
    ConjuntoDados cdsErros;

    // Opens the three datasets for the registry row's return.
    void AbreRetorno();
    qint64 SequencialRetorno() const;
    int CodigoBanco() const;

    int ExibeMensagem(TipoAviso tipo, const QString& texto);

    // Lookups of the importers.
    bool NomeArquivoPadraoBanco(int codigoBanco, const QString& arquivo);
    bool ValidarPadraoNomeArquivo(qint64 chaveConta);
    QString BuscaRetornoCobrancaConta(int codigoBanco, qint64 numeroConta, qint64& chaveConta);
    qint64 LocalizaSequencialTitulo(int codigoBanco, qint64 chaveTitulo, const QString& nossoNumero,
                                    qint64 chaveConta);
    qint64 LocalizaTituloFactoring(int codigoBanco, qint64 identificador);
    // chaveConta: the starting key on entry, the posting account on return.
    void LocalizaChaveConta(int codigoBanco, double numeroConta, const QString& identificacao,
                            qint64 chaveTitulo, const QVariant& carteira, qint64& chaveConta,
                            qint64& chaveOriginal, int& caucionada);
    // Fills the current staging row; true when both title and account were found.
    bool BuscaDadosTitulo(qint64 chaveConta, qint64 chaveOriginal, qint64 chaveTitulo,
                          bool dadosOcorrencia = true, bool parametros = true,
                          bool valoresPagamento = true, bool dadosConta = true,
                          bool dadosAgencia = true);
    int BuscaInstrucaoBanco(int ocorrencia, int codigoBanco);
    int BuscaInstrucaoBancoLiquida(int ocorrencia, int codigoBanco);

    // The headless core of "Importar Arquivo": the registration's lines are deleted and the
    // datasets reopened; then the importer named by the bank (or the account) runs, the lines
    // are stored, the log is written and lines of settled titles are marked. False when
    // nothing was imported (the reason was shown).
    void ExcluiLinhasRetorno();
    bool ImportaPeloNome();
    void GravaLog();
    void MarcaTitulosLiquidados();

    // Lines of the file dropped by the last import.
    const QList<LinhaDescartada>& LinhasDescartadas() const { return descartadas_; }
    void RegistraDescarte(int linha, const QString& motivo);

    // The lookups of one run (an import, a processing run) share one context: statements
    // prepared once, bank-number indexes built once. Outside a run each lookup has its own.
    class Lote {
      public:
        explicit Lote(TF_ArquivoRetornoDetalhe& janela);
        ~Lote();
        Lote(const Lote&) = delete;
        Lote& operator=(const Lote&) = delete;

      private:
        TF_ArquivoRetornoDetalhe& janela_;
        bool proprio_;
    };
    ContextoImportacao* contextoAtual() const { return contexto_.get(); }

    // The window ----------------------------------------------------------------------------
    // Controls, start-up and commands of the detail window (arquivo_retorno_detalhe_janela.cpp).

    // The registry that opened the window; null when the window is driven without it.
    TF_ArquivoRetorno* Registro = nullptr;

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
    void DefineLayout(int item);
    // Which panel is in front: the web-service one for remittance types 'PM' and 'PA'.
    void MostraPainel(const QString& tipoRemessa);
    void LimpaDescartes() { descartadas_.clear(); }

    // What other parts of the library plug into the window.
    struct Ganchos {
        std::function<void(TF_ArquivoRetornoDetalhe&, qint64 titulo)> detalheTitulo;
        std::function<void(TF_ArquivoRetornoDetalhe&)> corrige;
        std::function<void(TF_ArquivoRetornoDetalhe&)> pesquisaTitulo;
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
    void AtualizaBotoesLinhas();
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
    bool aplicaAoPostar_ = false;
    bool editavel_ = true;

    template <typename F>
    auto comContexto(F&& f);
    void preparaConjuntos();
    void copiaContagensParaRegistro();
    void processaEventos();

    std::unique_ptr<ContextoImportacao> contexto_;
    QList<LinhaDescartada> descartadas_;
    QElapsedTimer eventos_;
};

// Every ex_importa_retorno_* export.
using FnImportaRetorno = void (*)(TF_ArquivoRetornoDetalhe&);

// An importer of this library found by its exported name; null for any other name.
FnImportaRetorno LocalizaImportador(const QString& nome);

// The columns of KORVA_FIN.ARQUIVO_RETORNO, in table order.
const QStringList& ColunasArquivoRetorno();

}  // namespace cobranca
