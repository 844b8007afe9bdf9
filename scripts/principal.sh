#!/usr/bin/env bash
# The day's work on the embedded SQLite database: demo database, connection, what the library offers.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD:-$raiz/build}"
"$raiz/scripts/preparar.sh"

cobranca="$build/bin/cobranca"
dados="${COBRANCA_DB:-$raiz/cobranca-data}"
export COBRANCA_DB="$dados"

echo "== Banco de demonstração"
"$cobranca" demo "$dados"
echo
echo "== Conexão"
"$cobranca" info
