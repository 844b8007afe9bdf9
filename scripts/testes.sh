#!/usr/bin/env bash
# Every test: unit, database tests on SQLite and on a throw-away PostgreSQL, windows headless.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD:-$raiz/build}"
"$raiz/scripts/preparar.sh"

source "$raiz/scripts/postgres.sh"
trap pg_para EXIT INT TERM
pg_inicia

cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"

# Clerks at once on a cluster of their own, without and with the server's faults (small sizes).
COBRANCA_BUILD="$build" bash "$raiz/scripts/carga.sh" 2 3 200
COBRANCA_BUILD="$build" bash "$raiz/scripts/carga.sh" 2 3 200 --falhas
