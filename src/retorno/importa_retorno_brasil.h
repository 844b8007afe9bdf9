#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/importacao_retorno.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// The Banco do Brasil CNAB 400 return (7-digit agreement), and the FIDCS EXODUS fund's file
// on the same layout. The Sicoob CNAB 400 return follows the same rules.
const TipoRegistro& CabecalhoRetornoBrasil();
const TipoRegistro& TrailerRetornoBrasil();
const TabelaMotivos& MotivosBrasil();
// DATA_CREDITO as read; for secured billing the occurrence date, else the header date.
void CreditoBrasil(PreparoLinha& linha);
const LeiauteRetorno& LeiauteBrasil();
const LeiauteRetorno& LeiauteFidcsExodus();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_brasil(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_fidcs_exodus(
    cobranca::ContratoImportador& importacao);
