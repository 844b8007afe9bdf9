#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"

// Daycoval CNAB 400 (bank 707), with titles collected through a correspondent bank and an
// invoice record after the detail of a title with an electronic invoice.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_daycoval(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_daycovalv1(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_daycoval_102018(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_daycovalv2(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
