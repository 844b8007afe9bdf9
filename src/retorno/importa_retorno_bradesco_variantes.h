#pragma once

#include "cobranca/exportacoes.h"
#include "retorno/campos_retorno.h"
#include "retorno/leiaute_retorno.h"

// Returns of funds, factoring companies and small banks whose files are Bradesco's CNAB 400
// with a few changes, and the factoring layouts that read their own positions.
namespace cobranca {

const TabelaMotivos& MotivosFactoringNa();
const TabelaMotivos& MotivosFinaxis();
const TabelaMotivos& MotivosCreditPartners();
// Votorantim reads its reason field twice: in pairs, then in groups of four.
QString MotivosVotorantim(int ocorrencia, QStringView campo);
// One four-character code, whatever the occurrence (Kobold); Trend Bank only for the
// occurrences that carry a reason.
QString MotivoKobold(QStringView codigo);
QString MotivoTrendBank(QStringView ocorrencia, QStringView codigo);

}  // namespace cobranca
