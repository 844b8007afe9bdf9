#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/importacao_retorno.h"
#include "retorno/leiaute_retorno.h"

namespace cobranca {

class ContratoImportador;

// The FEBRABAN CNAB 240 return, read by segments: T starts a title's line, U completes it.
// The Sicoob layout reuses the record kinds and the credit-date rule.
const TipoRegistro& CabecalhoArquivoCnab240();
const TipoRegistro& CabecalhoLoteCnab240();
const TipoRegistro& SegmentoTCnab240();
const TipoRegistro& SegmentoUCnab240();
const TipoRegistro& TrailerLoteCnab240();
const TipoRegistro& TrailerArquivoCnab240();
// DATA_CREDITO as read; for secured billing the occurrence date, else the lot's credit date.
// DATA_OPERACAO is not set.
void CreditoCnab240(PreparoLinha& linha);
// MOTIVO_REJEICAO empty: the layout reads no reason codes.
void SemMotivos(PreparoLinha& linha);
// LINHA: the number of the title's segment T among the file's T segments (1, 2, 3...).
void LinhaDoSegmentoT(PreparoLinha& linha);
const LeiauteRetorno& LeiauteCnab240();

}  // namespace cobranca

COBRANCA_EXPORTA void ex_importa_retorno_cobranca_cnab240(
    cobranca::ContratoImportador& importacao);
