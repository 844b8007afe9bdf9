#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// Safra (422) CNAB 400 return: one three-digit reason code per line, described whatever the
// occurrence. The second version also sets the operation date.
const TabelaMotivos& MotivosSafra();
const LeiauteRetorno& LeiauteSafra();
const LeiauteRetorno& LeiauteSafraV1();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_safra(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_safrav1(cobranca::ContratoImportador& importacao);
