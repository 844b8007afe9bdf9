#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "forms/global_form7.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace cobranca {

class CabecalhoBandas;
class TF_ArquivoRetornoDetalhe;
class TkvDataControl;
class TkvPesquisa;
class TNumEdit;

// The return registry: the returns of a company and a bank within a period, where returns
// are registered, opened in the detail window, ignored or deleted.
class TF_ArquivoRetorno : public TCF_EntryGrid7 {
    Q_OBJECT
  public:
    explicit TF_ArquivoRetorno(QWidget* pai = nullptr);
    ~TF_ArquivoRetorno() override;

    void FormShow() override;

    // The company chosen in comboEmpresas; 0 is "< Todas >" (every permitted company).
    int CodigoEmpresa() const;
    void SelecionaEmpresa(int codigo);
    int CodigoBanco() const;
    void DefineBanco(int codigo);
    // nedtCodBanco left: the search button resolves the code into lblBanco.
    void nedtCodBancoExit();

    // "&Localizar": checks the period, reloads the list with the four filters, refreshes the
    // attention box. False when the period was refused.
    bool B_LocalizaClick();
    // Reopens the list with the filters it was opened with, on the same return when it is
    // still listed.
    void ReabreLista();
    void AtualizaAtencao();
    // Ignore the current return, or delete it when it has no lines (btnIgnorado).
    void btnIgnoradoClick();
    void btnExportaExcelClick();
    // DIRETORIO_RETORNO of the company's parameters (empty when there is none).
    void CarregaDiretorioRetorno(int empresa);
    // The directory a file was chosen in becomes the company's return directory.
    void SalvaDiretorioRetorno(int empresa, const QString& diretorio);

    // The detail window of the current return (created on first use).
    TF_ArquivoRetornoDetalhe* Detalhe();

    QString DiretorioRetorno;

    QComboBox* comboEmpresas;
    ConjuntoDados* qryEmpresa;
    TNumEdit* nedtCodBanco;
    TkvPesquisa* kvPesquisa1;
    QLabel* lblBanco;
    QDateEdit* cxDataInicial;
    QDateEdit* cxDataFinal;
    QGroupBox* grpAtencao;
    QLabel* lblAtencao;
    QPushButton* btnVerAtencao;
    TSpeedButton* btnExportaExcel;
    QAction* Exclui2;
    TkvDataControl* kvDataControl;
    CabecalhoBandas* Bandas;

    // "Verificar Casos": the pending returns of the company, modally.
    void btnVerAtencaoClick();

    // The name of the bank the last new return was checked against.
    const QString& NomeBancoNovo() const { return nomeBancoNovo_; }

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void montaFiltros();
    void montaGrade();
    void preparaLista();
    void AtualizaBotoesRetorno();
    void B_NovoClick();
    bool antesInserir();
    void aposInserir(ConjuntoDados& c);
    void antesExcluir(ConjuntoDados& c);
    void carregaEmpresas();
    QVariant coresLinha(const ConjuntoDados& d, int linha, int campo, int papel) const;

    QString nomeBancoNovo_;
};

// Builds the detail window for the registry (defined with the detail window).
QDialog* CriaDetalheRetorno(TF_ArquivoRetorno& cadastro, QWidget* dono);

}  // namespace cobranca
