#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"

// Safra CNAB 400 (bank 422): four versions, each a few fields changed from the one before.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_safra(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_safrav1(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_safrav2(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_safrav3(cobranca::TF_ArquivoRemessaDetalhe& pedido);
