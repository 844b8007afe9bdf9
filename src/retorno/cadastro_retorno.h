#pragma once

#include <QtGlobal>

namespace cobranca {

class ConjuntoDados;

// The registration row of one return (KORVA_FIN.RETORNO with the bank name, the account
// number and the counts of its log), for driving the import without the registry window.
// Key SEQUENCIAL_RETORNO; the joined and summed columns are not written back.
void AbreCadastroRetorno(ConjuntoDados& cadastro, qint64 sequencialRetorno);

// Registers a return of the current company for the bank and, when numeroConta is not 0,
// for that active account of the bank (of the company or one of its branches). Refusals
// raise Erro with the registry's texts. Returns SEQUENCIAL_RETORNO.
qint64 NovoRetorno(int banco, qint64 numeroConta);

// Locks the registration's row for the rest of the current transaction, so that a second
// import or processing run of the return waits here; true when the return is processed.
bool TravaRetorno(qint64 sequencialRetorno);

}  // namespace cobranca
