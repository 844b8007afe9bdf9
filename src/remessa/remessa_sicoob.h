#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"

// Sicoob (756): its CNAB 240 with selector 0, the Bancoob CNAB 400 with selector 1.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_sicoob(cobranca::TF_ArquivoRemessaDetalhe& pedido);
