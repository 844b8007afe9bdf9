#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"

// Banco do Brasil CBR641: the reference layout, its 40-character address variant and the
// FIDCS EXODUS fund's form of it.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_brasil(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_brasil_cbr641_7pos(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_fidcs_exodus(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
