#pragma once

#include "remessa/gerador.h"
#include "remessa/registro.h"

// Pieces shared by the layouts that write Bradesco's CNAB 400 for funds, factoring companies
// and small banks: their own record numbering, the drawer-guarantor block and the guarantor's
// address record 7.
namespace cobranca {

// The record's number when the layout counts its records itself: the header is 1, every
// record after it the next number, so the trailer carries the records in the file.
Montagem NumeroProprio();
QString NumeroDoRegistro(Geracao& g);

// Bradesco's trailer carrying its own record number.
const Registro& TrailerNumerado();

// Customer's address alone at 275-314, guarantor's CPF/CNPJ and filled-in name at 335-394.
QList<Campo> BlocoSacadorAvalista();

// Record 7: the guarantor's address (found once per file by the first row's guarantor), the
// company identification and the title number of the detail before it.
const Registro& Registro7Bradesco();
// Once per file, before the header, with the cursor on the first row.
void PreparaRegistro7(Geracao& g);
// After a detail: record 7 when the guarantor has an address.
void EscreveRegistro7(Geracao& g, const Registro& detalhe);

}  // namespace cobranca
