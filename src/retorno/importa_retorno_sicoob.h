#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// Sicoob: CNAB 240 records (marked with the bank's code) and CNAB 400 records in one layout.
const LeiauteRetorno& LeiauteSicoob();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_sicoob(cobranca::ContratoImportador& importacao);
