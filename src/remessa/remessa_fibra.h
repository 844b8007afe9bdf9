#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

// Banco Fibra CNAB 400 (bank 224) and its four versions. Its header and detail are the base
// the Industrial do Brasil, Pine, ABC Brasil, Votorantim, Nordeste and Rendimento layouts are
// told from; the invoice record (type 4) is shared with them too.
namespace cobranca {

const Registro& CabecalhoFibra();
const Registro& DetalheFibra();
const Registro& TrailerFibra();  // host's line total
// Type 4, the empty invoice slots in blanks; and the same with zero-filled slots.
const Registro& NotaFiscalFibra();
const Registro& NotaFiscalZerosFibra();
// A trailer that carries the record's own number (layouts that number their records).
const Registro& TrailerNumeradoFibra();

// Fine block 087-107 of the later versions: blanks 3, flag, rate, code, blanks 2.
QList<Campo> BlocoMultaFibra();
// "2" / "01" when PORCENTAGEM_MULTA is above zero, else "0" / "00".
QString FlagMulta(Geracao& g);
QString CodigoMulta(Geracao& g);
// Wallet 6 is collected through the correspondent: NOSSO_NUMERO first 11, upper, Z11; else
// eleven zeros.
QString NossoNumeroCarteira6(Geracao& g);
// The record's own number in the file: the header is 1, every record after it the next.
QString ProximoRegistro(Geracao& g);
// "A" when ACEITE_COBRANCA is "S", else "N".
QString AceiteFibra(Geracao& g);
// The guarantor's name when IMPRIME_SACADOR_AVALISTA is 1, else nothing.
QString SacadorFibra(Geracao& g);
// The wallet as the bank compares it (S1, the column's text whole).
QString CarteiraFibra(Geracao& g);
// The wallet in its one position: a longer code would push the record past its width.
QString CarteiraUmaPosicao(Geracao& g);
// NOTA_SAIDA holds a note: the invoice record follows the detail.
bool TemNotaFiscal(Geracao& g);
// A value the bank keeps in one position: its last character (a two-digit currency code).
Montagem UmaPosicao(const QString& coluna);

}  // namespace cobranca

COBRANCA_EXPORTA void ex_gera_remessa_cobranca_fibra(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_fibra_v3(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_fibra_v4(cobranca::TF_ArquivoRemessaDetalhe& pedido);
COBRANCA_EXPORTA void ex_gera_remessa_cobranca_fibra_v5(cobranca::TF_ArquivoRemessaDetalhe& pedido);
