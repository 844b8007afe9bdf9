#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// Santander (33) CNAB 400 return and the same bank's file in its former Banespa form. Neither
// reads reason codes.
const LeiauteRetorno& LeiauteSantander();
const LeiauteRetorno& LeiauteBanespa();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_santander(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_banespa(cobranca::ContratoImportador& importacao);
