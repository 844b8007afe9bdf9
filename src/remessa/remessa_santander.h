#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"

// Santander CNAB 400 (bank 033): the current layout, the one with the 20-position transmission
// code, and the former Banespa portfolio's, each told as changes to the first.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_santander(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_santanderV2_0(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_banespa(cobranca::TF_ArquivoRemessaDetalhe& pedido);
