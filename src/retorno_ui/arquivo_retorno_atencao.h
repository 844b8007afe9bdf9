#pragma once

#include "forms/global_form7.h"

namespace cobranca {

class TF_ArquivoRetorno;

// "Arquivo de Retorno Atenção": the returns of the registry's company still pending
// processing. A double click takes the registry to that return's bank and day.
class TF_ArquivoRetornoAtencao : public TCF_EntryGrid7 {
    Q_OBJECT
  public:
    explicit TF_ArquivoRetornoAtencao(TF_ArquivoRetorno& cadastro, QWidget* pai = nullptr);

    // The base's start-up, then the list of the registry's company.
    void FormShow() override;
    // The current row's bank and day into the registry, its search run, this window closed.
    void EscolheRetorno();

  private:
    TF_ArquivoRetorno& cadastro_;
};

}  // namespace cobranca
