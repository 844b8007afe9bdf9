#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// Daycoval (707) CNAB 400 returns, and the ABC Brasil (246) file with its twin for banks
// served through the AutBank correspondent: up to four reason codes, one table per family.
const TabelaMotivos& MotivosDaycoval();
const TabelaMotivos& MotivosAbcBrasil();
const LeiauteRetorno& LeiauteDaycoval();
const LeiauteRetorno& LeiauteDaycoval102018();
const LeiauteRetorno& LeiauteAbcBrasil();
const LeiauteRetorno& LeiauteCorrespondenteAutbank();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_daycoval(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_daycoval_102018(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_abc_brasil(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_correspondente_autbank(
    cobranca::ContratoImportador& importacao);
