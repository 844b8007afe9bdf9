#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/importacao_retorno.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// Itaú (341) CNAB 400 return, and the UBS Pactual (208) file told as its differences.
const TabelaMotivos& MotivosItau();
const LeiauteRetorno& LeiauteItau();
const LeiauteRetorno& LeiauteUbsPactual();

// The error row of a rejected instruction whose title the bank does not know.
inline constexpr const char* kInstrucaoRejeitadaItau =
    "Instrução Rejeitada! Verifique se ela foi registrada no Banco e em caso afirmativo, "
    "corrija antes de Processar! ";

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_itau_jan00(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_ubspactual(
    cobranca::ContratoImportador& importacao);
