#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder (build-fuzz) and runs each
# for SEGUNDOS (default 600) from seed corpora made from the tests' synthetic files and the
# demo titles. Crashes and sanitizer reports land in fuzz-achados/TARGET/; exit 1 when any.
# Not part of CI: run it by hand.
#   scripts/fuzz.sh [SEGUNDOS]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD_FUZZ:-$raiz/build-fuzz}"
segundos="${1:-600}"
"$raiz/scripts/preparar.sh" cobranca_host >/dev/null  # the packages the project needs
if ! command -v clang++ >/dev/null; then
  sudo_=""; [ "$(id -u)" -ne 0 ] && sudo_="sudo"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq clang >/dev/null
fi
CC=clang CXX=clang++ cmake -S "$raiz" -B "$build" -G Ninja -DCOBRANCA_FUZZ=ON -DCOBRANCA_BENCH=OFF >/dev/null
alvos=(fuzz_retorno fuzz_verificacao fuzz_titulos_csv fuzz_titulos_json)
cmake --build "$build" -j"$(nproc)" --target "${alvos[@]}" fuzz_sementes

sementes="$build/sementes"
rm -rf "$sementes"
QT_QPA_PLATFORM=offscreen "$build/bin/fuzz_sementes" "$sementes" "$raiz/schema/demo/titulos.csv"
achados="$raiz/fuzz-achados"
falhas=0
for alvo in "${alvos[@]}"; do
  nome="${alvo#fuzz_}"
  corpus="$build/corpus/$nome"
  mkdir -p "$corpus" "$achados/$nome"
  echo "== $alvo, ${segundos}s"
  # -rss_limit_mb: a reader must not balloon on any input; -timeout: nor stall on one.
  if ! QT_QPA_PLATFORM=offscreen "$build/bin/$alvo" "$corpus" "$sementes/$nome" \
      -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$achados/$nome/" -print_final_stats=1 2>"$build/$alvo.log"; then
    falhas=1
    grep -E "ERROR|SUMMARY|runtime error" "$build/$alvo.log" | head -5
  fi
  tail -n 3 "$build/$alvo.log" | grep -E "stat::number_of_executed_units|Done" || true
done
if [ "$falhas" -ne 0 ]; then
  echo "achados em $achados (cada um vira um caso pequeno dos testes comuns)" >&2
  exit 1
fi
echo "fuzz: nenhum achado em ${#alvos[@]} alvos, ${segundos}s cada"
