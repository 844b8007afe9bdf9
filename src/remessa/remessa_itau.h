#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

// Itaú CNAB 400 (bank 341): the current layout with its 444-position tail for the invoice
// access key, the receivables-pledge portfolio told as its differences, and the legacy layout
// that reads its own dataset (Q_ArquivoItau) and no selector.
namespace cobranca {

const Registro& CabecalhoItau();
const Registro& DetalheItau();
const Registro& TrailerItau();
const Registro& CabecalhoItau444();
const Registro& DetalheItau444();
const Registro& TrailerItau444();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_gera_remessa_cobranca_itau_jan00(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_ubspactual(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_itau(cobranca::TF_ArquivoRemessaDetalhe& pedido);
