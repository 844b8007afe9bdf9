#!/usr/bin/env bash
# Many clerks at once on one throw-away PostgreSQL cluster: each clerk a series of `cobranca`
# processes that register, import and process its own returns, some titles settled by returns
# of two clerks. Prints per operation count, p50, p99 and lines per second, checks the ledger
# (nothing settled twice, no return half processed, no line lost) and exits 1 otherwise.
#   scripts/carga.sh [ESCRITURARIOS] [RETORNOS] [LINHAS] [--falhas]   (default 8 20 1000)
# --falhas: the server restarted at once in the middle of an import and of a processing run,
# a clerk's connection ended by the server; every interrupted command must end with one line
# and run again to completion. Then a return processed by two clerks at once, and a run that
# waits for another's titles.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD:-$raiz/build}"
[ -x "$build/bin/cobranca" ] || { echo "$build/bin/cobranca não existe (construa antes)" >&2; exit 1; }

source "$raiz/scripts/postgres.sh"
pasta="$(mktemp -d /tmp/cobranca-carga.XXXXXX)"
termina() { pg_para; rm -rf "$pasta"; }
trap termina EXIT INT TERM
pg_inicia >/dev/null

export CARGA_COBRANCA="$build/bin/cobranca" CARGA_PASTA="$pasta"
export PG_BIN PG_DIR PG_PORTA PG_USUARIO_SO
python3 -u "$raiz/scripts/carga.py" "$@"
