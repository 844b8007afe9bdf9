#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

// Bradesco CNAB 400 (bank 237), with the 444 detail that carries the invoice access key.
// The fund and factoring variants are told as changes to these tables.
namespace cobranca {

// Functions, not globals, so that a variant in another file can derive its tables from these
// while statics are still being built.
const Registro& CabecalhoBradesco();
const Registro& DetalheBradesco();     // 400
const Registro& DetalheBradesco444();  // 400 + the access key
const Registro& TrailerBradesco();

// Twelve zeros when the number is blank, "." or "0"; else the number upper-cased as A 12.
QString NossoNumeroBradesco(const QString& valor);
// Rules of the detail, for the variants that keep them.
QString IdentificacaoEmpresaBradesco(Geracao& g);
QString FlagMultaBradesco(Geracao& g);
QString PercentualMultaBradesco(Geracao& g);
QString EspecieBradesco(Geracao& g);
QString DescontoBradesco(Geracao& g);
QString AbatimentoBradesco(Geracao& g);

}  // namespace cobranca

COBRANCA_EXPORTA void ex_gera_remessa_cobranca_bradesco(cobranca::TF_ArquivoRemessaDetalhe& pedido);
