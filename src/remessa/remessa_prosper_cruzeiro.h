#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"

// Prosper (638) and Cruzeiro do Sul (229) CNAB 400: one layout, the second told as changes.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_prosper(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_cruzeirodosul(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
