#!/usr/bin/env bash
# The day's work on the embedded SQLite database: demo database, connection, what the library offers.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD:-$raiz/build}"
# The library and the host program only: tests and benchmarks are built by scripts/testes.sh.
"$raiz/scripts/preparar.sh" cobranca_host

cobranca="$build/bin/cobranca"
dados="${COBRANCA_DB:-$raiz/cobranca-data}"
# The script's own folder starts every run from a new demo database; a database named by
# COBRANCA_DB is only replaced when COBRANCA_RECRIAR=1 says so (demo refuses one with data).
recriar=()
if [ -z "${COBRANCA_DB:-}" ] || [ "${COBRANCA_RECRIAR:-}" = 1 ]; then recriar=(--recriar); fi
export COBRANCA_DB="$dados"
# The demo's files: beside the SQLite database, or ./cobranca-data for a server's address.
arquivos="$dados"
case "$dados" in postgres://*|postgresql://*) arquivos="$PWD/cobranca-data" ;; esac

echo "== Banco de demonstração"
# Starting over: the previous run's remittance and stored return go with its database.
[ ${#recriar[@]} -eq 0 ] || rm -f "$arquivos/CB151201.REM" "$arquivos/CB151201.BAK" "$arquivos/CB151202.BAK"
"$cobranca" demo "${recriar[@]}" "$dados" --arquivos "$arquivos"
echo
echo "== Conexão"
"$cobranca" info
echo
echo "== Retorno Bradesco: registrar, importar o arquivo do banco e ver as linhas"
retorno=$("$cobranca" retorno novo --banco 237 --conta 12345)
echo "Retorno $retorno registrado"
"$cobranca" retorno importar --retorno "$retorno" --arquivo "$arquivos/CB151201.RET"
"$cobranca" retorno linhas --retorno "$retorno"
echo
echo "== Processar o retorno: um só lançamento no razão"
"$cobranca" retorno processar --retorno "$retorno" --detalhes
echo
echo "== Remessa Bradesco (CNAB 400) dos títulos de exemplo"
"$cobranca" remessa --layout bradesco --titulos "$raiz/schema/demo/titulos.csv" \
  --saida "$arquivos/CB151201.REM"
head -c 120 "$arquivos/CB151201.REM"; echo " ..."
echo
echo "== Retorno Bradesco que responde à remessa: importar e processar"
# The remittance's account (45120-7), where the ledger keeps the titles it sent.
retorno2=$("$cobranca" retorno novo --banco 237 --conta 45120)
echo "Retorno $retorno2 registrado"
"$cobranca" retorno importar --retorno "$retorno2" --arquivo "$arquivos/CB151202.RET"
"$cobranca" retorno processar --retorno "$retorno2" --detalhes
echo
echo "== Acompanhamento: o que foi enviado ao banco e o que ele respondeu"
"$cobranca" acompanhamento --dias 0
