#pragma once

#include "cobranca/exportacoes.h"
#include "cobranca/remessa.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"

// FEBRABAN CNAB 240: one file, one lot, segments P, Q and R per title. The general tables
// serve every bank; Itaú (341), Sicoob (756) and Banco do Brasil (001) are told as their
// differences. Sicoob's own generator derives its CNAB 240 from the 756 tables.
namespace cobranca {

// The records of one bank's CNAB 240.
struct Tabelas240 {
    const Registro* cabecalhoArquivo;
    const Registro* cabecalhoLote;
    const Registro* segmentoP;
    const Registro* segmentoQ;
    const Registro* segmentoR;
    const Registro* trailerLote;
    const Registro* trailerArquivo;
};

const Tabelas240& Cnab240Geral();
const Tabelas240& Cnab240Itau();
const Tabelas240& Cnab240Sicoob();
const Tabelas240& Cnab240Brasil();

// Writes the file of the given tables: headers, P Q R per row, lot and file trailers.
void CabecalhosCnab240(Geracao& g, const Tabelas240& t);
void SegmentosCnab240(Geracao& g, const Tabelas240& t);
void TrailersCnab240(Geracao& g, const Tabelas240& t);

// Rules shared with Sicoob's CNAB 240.
QString SequencialLote240(Geracao& g);
QString RegistrosLote240(Geracao& g);
QString RegistrosArquivo240(Geracao& g);
// Branch, its digit, account and its digit: the first 19 positions of the account block.
QString AgenciaConta240(Geracao& g);

}  // namespace cobranca

COBRANCA_EXPORTA void ex_gera_remessa_cobranca_cnab240(cobranca::TF_ArquivoRemessaDetalhe& pedido);
