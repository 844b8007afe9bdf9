#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/importacao_retorno.h"
#include "retorno/leiaute_retorno.h"

// CNAB 400 returns of the smaller banks: the correspondent-style files (Banestes, Industrial
// do Brasil, Paulista, Rendimento, Sofisa) and Prosper, Cruzeiro do Sul, BIC, Voiter,
// Indusval and Rural. Each reads one detail table; only their reasons differ much.
namespace cobranca {

class ContratoImportador;

// The CNAB 400 return header ("02") and trailer ("9") of these banks: read for the file's
// shape only.
const TipoRegistro& CabecalhoRetornoCnab400();
const TipoRegistro& TrailerRetornoCnab400();

// The correspondent reason table in the editions the banks use.
const TabelaMotivos& MotivosCorrespondente();         // Banestes, Industrial do Brasil
const TabelaMotivos& MotivosCorrespondenteRendimento();
const TabelaMotivos& MotivosCorrespondenteSofisa();
// Codes of Paulista, BIC and Indusval answer whatever the occurrence: kept under occurrence 0.
const TabelaMotivos& MotivosPaulista();
const TabelaMotivos& MotivosBic();
const TabelaMotivos& MotivosIndusval();
const TabelaMotivos& MotivosVoiter();
// Rural's flag row: the description of each flag position from 1 (null: none).
QString MotivoRural(int posicao);

const LeiauteRetorno& LeiauteBanestes();
const LeiauteRetorno& LeiauteIndustrialBrasil();
const LeiauteRetorno& LeiautePaulista();
const LeiauteRetorno& LeiauteRendimento();
const LeiauteRetorno& LeiauteSofisa();
const LeiauteRetorno& LeiauteSofisaV2();
const LeiauteRetorno& LeiauteProsper();
const LeiauteRetorno& LeiauteCruzeiroDoSul();
const LeiauteRetorno& LeiauteBic();
const LeiauteRetorno& LeiauteVoiter();
const LeiauteRetorno& LeiauteIndusval();
const LeiauteRetorno& LeiauteRural();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_banestes(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_industrial_brasil(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_paulista(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_rendimento(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_sofisa(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_sofisa_v2(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_prosper(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_cruzeirodosul(
    cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_bic(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_voiter(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_indusval(cobranca::ContratoImportador& importacao);
COBRANCA_EXPORTA void ex_importa_retorno_cobranca_rural(cobranca::ContratoImportador& importacao);
