#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/importacao_retorno.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// The Bradesco CNAB 400 return, in pieces that the Bradesco-based layouts put together again.
const TipoRegistro& CabecalhoRetornoBradesco();
const TipoRegistro& DetalheRetornoBradesco();
const TipoRegistro& TrailerRetornoBradesco();
const TabelaMotivos& MotivosBradesco();
// VALOR_DESPESA: the tariff plus the other expenses.
void SomaDespesasBradesco(PreparoLinha& linha);
// DATA_OPERACAO as the default; DATA_CREDITO: positions 296-301, or the occurrence date for
// secured billing; the header's credit date when that is blank.
void CreditoBradesco(PreparoLinha& linha);
const LeiauteRetorno& LeiauteBradesco();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_bradesco(
    cobranca::ContratoImportador& importacao);
