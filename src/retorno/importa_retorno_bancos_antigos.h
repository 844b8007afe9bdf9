/*
 * Declares, for each of five banks, a function that gives a constant reference to its return
 * layout and an exported entry point that runs on the ContratoImportador passed to it.
 */
#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/importacao_retorno.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

// Only references to it appear below, so a forward declaration is enough here.
class ContratoImportador;

// CNAB 400 returns of HSBC, Banco do Nordeste, Citibank, Pine and Unibanco.
const LeiauteRetorno& LeiauteHsbc();
const LeiauteRetorno& LeiauteBancoNordeste();
const LeiauteRetorno& LeiauteCitibank();
const LeiauteRetorno& LeiautePine();
const LeiauteRetorno& LeiauteUnibanco();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_hsbc(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_banconordeste(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_citibank(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_pine(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_unibanco(
    cobranca::ContratoImportador& importacao);
