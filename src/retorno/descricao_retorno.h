#pragma once

#include "frame/verificacao_arquivo.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

// A return layout as the file checker reads it.
DescricaoLeiaute DescreveLeiauteRetorno(const LeiauteRetorno& leiaute);

}  // namespace cobranca
