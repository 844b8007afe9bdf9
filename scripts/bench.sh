#!/usr/bin/env bash
# Every speed figure the project holds itself to, in one table: ours, the yardstick, the ratio,
# the goal. Exits 1 when a goal is missed, so a change that slows anything shows at once.
# Not a test: run it by hand on a quiet machine (it takes several minutes).
#   scripts/bench.sh            the goals' own sizes
#   BENCH_RAPIDO=1 scripts/bench.sh   small sizes, to try the script (the goals then mean little)
#   BENCH_SEM_PRIMEIRA=1 scripts/bench.sh   without the first run (a build from nothing)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD:-$raiz/build}"
for b in cobranca formatador_fixo bench_remessa bench_importacao bench_processamento; do
  [ -x "$build/bin/$b" ] || { echo "falta $build/bin/$b (configure com -DCOBRANCA_BENCH=ON e construa)" >&2; exit 2; }
done
if [ "${BENCH_RAPIDO:-}" = 1 ]; then
  remessas=(2000 20000); linhas_importacao=2000; titulos_sqlite=20000; linhas_pg=1000
  titulos_pg=10000; linhas_remessa_bench=2000
else
  remessas=(100000 1000000); linhas_importacao=50000; titulos_sqlite=1000000; linhas_pg=10000
  titulos_pg=100000; linhas_remessa_bench=100000
fi
pasta="$(mktemp -d "${TMPDIR:-/tmp}/bench.XXXXXX")"
source "$raiz/scripts/postgres.sh"
trap 'pg_para; rm -rf "$pasta"' EXIT INT TERM
resultados="$pasta/resultados.tsv"
: >"$resultados"
# medida, nosso, referência ("-" without one), unidade, meta ("razão <= 2", "s < 4", "MB < 64")
linha() { printf '%s\t%s\t%s\t%s\t%s\n' "$@" >>"$resultados"; }

# Wall seconds and peak megabytes of one command, from GNU time; its exit code is ignored (a
# million-row CNAB 400 file overflows the trailer's count and is refused after all the work).
mede() {
  /usr/bin/time -f '%e %M' -o "$pasta/tempo" "$@" >"$pasta/saida.log" 2>&1 || true
  # The last line: before it, GNU time says when the command exited non-zero.
  tail -n 1 "$pasta/tempo" | awk '{ printf "%s %.1f\n", $1, $2 / 1024 }'
}

echo "== remessa: cobranca remessa --layout bradesco contra um formatador trivial" >&2
for n in "${remessas[@]}"; do
  python3 "$raiz/scripts/titulos-grandes.py" "$raiz/schema/demo/titulos.csv" "$pasta/titulos.csv" "$n"
  read -r t_fixo _ < <(mede "$build/bin/formatador_fixo" "$pasta/titulos.csv" "$pasta/fixo.txt")
  read -r t_nosso mb < <(mede "$build/bin/cobranca" remessa --layout bradesco \
    --titulos "$pasta/titulos.csv" --saida "$pasta/remessa.rem")
  linha "remessa bradesco, $n títulos (s)" "$t_nosso" "$t_fixo" s "razão <= 2"
  linha "remessa bradesco, $n títulos (memória)" "$mb" - MB "MB < 64"
  rm -f "$pasta/titulos.csv" "$pasta/fixo.txt" "$pasta/remessa.rem"
done

echo "== remessa: cada gerador contra o Bradesco" >&2
# Each generator writes 100,000 titles (the benchmark's own size); the quick run takes a few.
filtro=/100000/
[ "$linhas_remessa_bench" = 100000 ] || filtro='Remessa/(bradesco|santander|cnab240|sicredi)/'
"$build/bin/bench_remessa" --benchmark_out="$pasta/remessa.json" --benchmark_out_format=json \
  --benchmark_filter="$filtro" >/dev/null 2>&1 || true
python3 - "$pasta/remessa.json" >>"$resultados" <<'PY'
import json, sys
dados = json.load(open(sys.argv[1]))['benchmarks']
# Processor time: each generator runs in one thread, and on a shared machine the wall clock of a
# single iteration says more about the neighbours than about the generator.
tempos = {b['name'].split('/')[1] + ' ' + b['name'].split('/')[2]: b['cpu_time'] for b in dados
          if 'error_occurred' not in b}
base = min(v for k, v in tempos.items() if k.startswith('bradesco '))
pior = max(tempos, key=tempos.get)
print(f"pior gerador ({pior}) contra bradesco (ms de processador)\t{tempos[pior]:.0f}\t{base:.0f}\tms\trazão <= 2")
falhas = [b['name'] for b in dados if 'error_occurred' in b]
print(f"geradores que falharam no benchmark\t{len(falhas)}\t-\tgeradores\tn = 0")
PY

echo "== importação e processamento (SQLite e PostgreSQL)" >&2
pg_inicia >/dev/null
COBRANCA_BENCH_LINHAS="$linhas_importacao" COBRANCA_BENCH_TITULOS="$titulos_sqlite" COBRANCA_TESTE_PG= \
  "$build/bin/bench_importacao" --benchmark_out="$pasta/imp_sqlite.json" --benchmark_out_format=json \
  >/dev/null 2>&1 || true
COBRANCA_BENCH_LINHAS="$linhas_pg" COBRANCA_BENCH_TITULOS="$titulos_pg" \
  "$build/bin/bench_importacao" --benchmark_out="$pasta/imp_pg.json" --benchmark_out_format=json \
  --benchmark_filter='postgresql' >/dev/null 2>&1 || true
COBRANCA_BENCH_LINHAS="$linhas_pg" COBRANCA_BENCH_ITERACOES=1 "$build/bin/bench_processamento" \
  --benchmark_out="$pasta/proc.json" --benchmark_out_format=json >/dev/null 2>&1 || true
python3 - "$pasta/imp_sqlite.json" "$pasta/imp_pg.json" "$pasta/proc.json" >>"$resultados" <<'PY'
import json, sys
for arquivo in sys.argv[1:]:
    try:
        dados = json.load(open(arquivo))['benchmarks']
    except Exception:
        continue
    for b in dados:
        nome = b['name'].replace('/real_time', '').replace('/iterations:1', '').replace('/iterations:2', '')
        if 'error_occurred' in b:
            print(f"{nome} (s)\tfalhou\t-\ts\ts < 0")
            continue
        meta = 's < 3' if nome.endswith('postgresql') else 's < 4'
        if nome.startswith('processamento') and nome.endswith('sqlite'):
            meta = 's < 3'
        print(f"{nome} (s)\t{b['real_time'] / 1000:.2f}\t-\ts\t{meta}")
PY

# The first run on a fresh machine: the main job built from nothing (no ccache, a folder of its
# own) and run. The set-up before it (apt-get) is not measured here: about a minute (README).
if [ "${BENCH_RAPIDO:-}" != 1 ] && [ "${BENCH_SEM_PRIMEIRA:-}" != 1 ]; then
  echo "== primeira execução: o trabalho principal construído do zero, sem ccache, e rodado" >&2
  read -r t_primeira _ < <(mede env CCACHE_DISABLE=1 COBRANCA_BUILD="$pasta/primeira" \
    COBRANCA_DB="$pasta/primeira-dados" COBRANCA_RECRIAR=1 bash "$raiz/scripts/principal.sh")
  grep -q '^== Acompanhamento' "$pasta/saida.log" || t_primeira=falhou
  linha "primeira execução sem a instalação (s)" "$t_primeira" - s "s < 420"
  rm -rf "$pasta/primeira" "$pasta/primeira-dados"
fi

python3 - "$resultados" <<'PY'
import sys
falhou = 0
print(f"{'medida':<58} {'nosso':>10} {'referência':>11} {'razão':>7}  {'meta':<11} ok")
for l in open(sys.argv[1], encoding='utf-8'):
    medida, nosso, ref, unidade, meta = l.rstrip('\n').split('\t')
    razao = '-'
    try:
        v = float(nosso)
    except ValueError:
        print(f"{medida:<58} {nosso:>10} {ref:>11} {razao:>7}  {meta:<11} NÃO")
        falhou = 1
        continue
    tipo, op, alvo = meta.split()
    alvo = float(alvo)
    if tipo == 'razão':
        razao_v = v / float(ref) if float(ref) > 0 else float('inf')
        razao = f"{razao_v:.2f}x"
        ok = razao_v <= alvo
    else:
        ok = v < alvo if op == '<' else v <= alvo
        if tipo == 'n':
            ok = v == alvo
    falhou |= not ok
    print(f"{medida:<58} {nosso:>10} {ref:>11} {razao:>7}  {meta:<11} {'sim' if ok else 'NÃO'}")
sys.exit(1 if falhou else 0)
PY
