#!/usr/bin/env bash
# Processing and import benchmarks on SQLite and on a throw-away PostgreSQL cluster.
# Needs a build configured with -DCOBRANCA_BENCH=ON. Sizes: COBRANCA_BENCH_LINHAS,
# COBRANCA_BENCH_ITERACOES (processing).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD:-$raiz/build}"
for b in bench_processamento bench_importacao; do
  [ -x "$build/bin/$b" ] || { echo "$build/bin/$b não existe (configure com -DCOBRANCA_BENCH=ON)" >&2; exit 1; }
done

source "$raiz/scripts/postgres.sh"
trap pg_para EXIT INT TERM
pg_inicia

"$build/bin/bench_processamento" "$@"
"$build/bin/bench_importacao" "$@"
