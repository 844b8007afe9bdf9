#pragma once

#include "retorno/leiaute_retorno.h"
#include "verificacao/verificacao_arquivo.h"

namespace cobranca {

// A return layout as the file checker reads it.
DescricaoLeiaute DescreveLeiauteRetorno(const LeiauteRetorno& leiaute);

}  // namespace cobranca
