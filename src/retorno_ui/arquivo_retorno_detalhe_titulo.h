#pragma once

#include "forms/global_form7.h"
#include "frame/conjunto_dados.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace cobranca {

// "Detalhes do Título": the title of a return line and its customer, read only. Only a title
// of the return's company is shown; a line without a title (key 0) shows none.
class TF_ArquivoRetornoDetalheTitulo : public TCF_Single_Form7 {
    Q_OBJECT
  public:
    TF_ArquivoRetornoDetalheTitulo(qint64 titulo, int empresa, QWidget* pai = nullptr);

    // Reopens the title with the key received.
    void FormShow() override;

    ConjuntoDados qryTitulo;
    QLabel* lblAviso;
    QLineEdit* DBEditNumeroTitulo;
    QLineEdit* DBEditVencimentoOriginal;
    QLineEdit* DBEditVencimento;
    QLineEdit* DBEditValor;
    QGroupBox* grpCliente;
    QLineEdit* DBEditRazaoSocial;
    QLineEdit* DBEditNomeFantasia;

  private:
    void mostra();
    qint64 titulo_;
    int empresa_;
};

}  // namespace cobranca
