#pragma once
// What the demo data set holds, for the host program's help texts and the tests.

namespace cobranca::esquema::demo {

inline constexpr int kEmpresa = 1;
inline constexpr int kFilial = 2;
// The demo's Bradesco billing account (agency 1234-3, account 0012345-5, wallet 09).
inline constexpr int kContaBradesco = 1;
inline constexpr int kAgenciaBradesco = 1234;
inline constexpr int kNumeroContaBradesco = 12345;
// Open titles 1 .. kTitulosAbertos; the demo adds a few settled ones after them.
inline constexpr int kTitulosAbertos = 300;
// The Bradesco account that schema/demo/titulos.csv sends from (agency 3381-0, account
// 45120-7, wallet 09): the control numbers of that file carry its key.
inline constexpr int kContaRemessaExemplo = 3;
inline constexpr int kNumeroContaRemessaExemplo = 45120;
// The open titles that file sends, keys 4100 .. 4109, on that account.
inline constexpr int kPrimeiroTituloRemessaExemplo = 4100;
inline constexpr int kTitulosRemessaExemplo = 10;
// The Bradesco CNAB 400 return file written into the files folder.
inline constexpr const char* kArquivoRetornoBradesco = "CB151201.RET";
// The Bradesco return that answers the remittance written from schema/demo/titulos.csv.
inline constexpr const char* kArquivoRetornoAcompanhamento = "CB151202.RET";

}  // namespace cobranca::esquema::demo
