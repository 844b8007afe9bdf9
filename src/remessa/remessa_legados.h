#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"

// Older banks' CNAB 400 layouts: Unibanco (409), Citibank (745), HSBC (399), the legacy Banco
// Real layout (356) over its own dataset, and Banco Rural (453), which takes the company name
// and the bank code from the host's parameter and bank datasets.
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_unibanco(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_citibank(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_hsbc(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_real(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_rural(cobranca::TF_ArquivoRemessaDetalhe& pedido);
