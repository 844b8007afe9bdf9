#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"

// Sofisa CNAB 400 (bank 637), with the electronic invoice key appended for the 444 form.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_sofisa(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_sofisav2(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_sofisav2_sacador(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_sofisav3_sacador(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
