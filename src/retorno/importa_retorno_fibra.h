#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/importacao_retorno.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// Banco Fibra (224) CNAB 400 return: the first version and versions 3 and 4, which read the
// same file (a 20-position identification, the wallet, four reason codes, the credit date
// moved to 386-391).
const TabelaMotivos& MotivosFibra();
const TabelaMotivos& MotivosFibraV3();
const LeiauteRetorno& LeiauteFibra();
const LeiauteRetorno& LeiauteFibraV3();
const LeiauteRetorno& LeiauteFibraV4();

// Records every CNAB 400 return of these banks has: a header ("0") and a trailer ("9") that
// give nothing.
const TipoRegistro& CabecalhoRetorno400();
const TipoRegistro& TrailerRetorno400();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_fibra(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_fibrav3(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_fibrav4(
    cobranca::ContratoImportador& importacao);
