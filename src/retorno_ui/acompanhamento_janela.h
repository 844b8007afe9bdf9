#pragma once

#include "forms/global_form7.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace cobranca {

class ModeloAcompanhamento;
class TSpeedButton;

// "Acompanhamento de Remessas": for a company and a bank, every title sent with the bank's
// answers and its situation; opened from the return registry.
class TF_Acompanhamento : public TCF_Single_Form7 {
    Q_OBJECT
  public:
    TF_Acompanhamento(int empresa, int banco, QWidget* pai = nullptr);

    void FormShow() override;
    // Reads the report again with the filters on screen.
    void B_LocalizaClick();
    // The grid to an .xls workbook, through the shared export.
    void btnExportaExcelClick();
    // The title detail window for the current row's title.
    void DetalheTitulo();

    QLineEdit* edtConta;
    QDateEdit* cxDataInicial;
    QDateEdit* cxDataFinal;
    QComboBox* comboSituacao;
    QSpinBox* spinDias;
    TSpeedButton* B_Localiza;
    TSpeedButton* btnExportaExcel;
    QTableView* gridAcompanhamento;
    QLabel* lblTotais;
    ModeloAcompanhamento* modelo;

  private:
    int empresa_;
    int banco_;
};

}  // namespace cobranca
