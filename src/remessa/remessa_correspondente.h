#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

// Portfolios collected through a correspondent bank: the Itaú 400 layout with the bank's own
// nosso-número and penalty block (Banco Original 212, bank 623, Itaú 341, Bradesco 237), and
// for Banco Original an assignment notice after each detail.
namespace cobranca {

// The bank whose variant applies: the titles query's parameter CODIGO_BANCO; a dataset
// without that parameter (a titles file) gives it in its column CODIGO_BANCO.
int BancoCorrespondente(Geracao& g);
// The records after the header count on from SEQUENCIAL_LINHA of the first row.
QString SequenciaCorrespondente(Geracao& g);

const Registro& CabecalhoCorrespondente();
const Registro& DetalheCorrespondente();        // Itaú, Bradesco and the rest
const Registro& DetalheCorrespondenteOriginal();  // banks 623 and 212
const Registro& AvisoCessaoOriginal();
const Registro& TrailerCorrespondente();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_gera_remessa_cobranca_correspondente_autbank(
    cobranca::TF_ArquivoRemessaDetalhe& pedido);
