#!/usr/bin/env bash
# Time and peak memory of `cobranca remessa` over a large titles file, beside a trivial
# fixed-width formatter reading the same file. Not a test: run it by hand on a quiet machine.
#   scripts/bench-remessa.sh [ROWS] [PROGRAM ...]
# ROWS defaults to 1000000; each PROGRAM (default build/bin/cobranca) is a cobranca binary
# with its library in ../lib, e.g. an older build to compare with.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD:-$raiz/build}"
linhas="${1:-1000000}"
shift || true
programas=("$@")
[ ${#programas[@]} -gt 0 ] || programas=("$build/bin/cobranca")
formatador="$build/bin/formatador_fixo"
[ -x "$formatador" ] || { echo "falta $formatador (configure com -DCOBRANCA_BENCH=ON)" >&2; exit 2; }
pasta="$(mktemp -d "${TMPDIR:-/tmp}/bench-remessa.XXXXXX")"
trap 'rm -rf "$pasta"' EXIT
titulos="$pasta/titulos.csv"

python3 "$raiz/scripts/titulos-grandes.py" "$raiz/schema/demo/titulos.csv" "$titulos" "$linhas"
echo "titulos: $linhas linhas, $(stat -c %s "$titulos") bytes"

# Wall seconds and peak resident kilobytes of one run, from GNU time.
mede() {
  local rotulo="$1"; shift
  local log="$pasta/time.log"
  local estado=0
  /usr/bin/time -v -o "$log" "$@" >"$pasta/saida.log" 2>&1 || estado=$?
  if ! grep -q 'Maximum resident' "$log"; then
    echo "$rotulo: não rodou"; tail -3 "$pasta/saida.log"; return 1
  fi
  local parede rss
  parede=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log" |
           awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  printf '%-40s %8.2f s %10.1f MB  (saída %d)\n' "$rotulo" "$parede" "$(echo "$rss / 1024" | bc -l)" \
    "$estado"
  [ "$estado" -eq 0 ] || tail -2 "$pasta/saida.log" | cut -c1-200
  echo "$parede" >"$pasta/ultimo"
}

mede "formatador de largura fixa" "$formatador" "$titulos" "$pasta/fixo.txt"
base=$(cat "$pasta/ultimo")
for p in "${programas[@]}"; do
  mede "remessa bradesco ($p)" "$p" remessa --layout bradesco --titulos "$titulos" \
    --saida "$pasta/remessa.rem" || continue
  printf '%-40s %8.2f x\n' "  em relação ao formatador" "$(echo "$(cat "$pasta/ultimo") / $base" | bc -l)"
  rm -f "$pasta/remessa.rem"
done
