#pragma once

#include <QStringView>

#include "cobranca/exportacoes.h"
#include "retorno/campos_retorno.h"
#include "retorno/importacao_retorno.h"

namespace cobranca {

class TF_ArquivoRetornoDetalhe;

// The Bradesco CNAB 400 return, in pieces that the Bradesco-based layouts put together again.
extern const CampoRetorno kCabecalhoBradesco[1];
extern const CampoRetorno kDetalheBradesco[14];
const TabelaMotivos& MotivosBradesco();
// VALOR_DESPESA: the tariff plus the other expenses.
void SomaDespesasBradesco(LinhaImportada& linha);
// DATA_CREDITO: positions 296-301, or the occurrence date for secured billing; the header's
// credit date when the detail has none.
void CreditoBradesco(LinhaImportada& linha);
void DetalheBradesco(LeituraRetorno& leitura, QStringView registro);
void RegistroBradesco(LeituraRetorno& leitura, QStringView registro);
const LeiauteRetorno& LeiauteBradesco();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_bradesco(
    cobranca::TF_ArquivoRetornoDetalhe& janela);
