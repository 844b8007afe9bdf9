#!/usr/bin/env bash
# Installs what is missing (Debian), configures and builds. Used by the other scripts.
#   preparar.sh [TARGET...]   builds only those targets (and what they link); all without any
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${COBRANCA_BUILD:-$raiz/build}"

# What the library and the host program need (GoogleTest too: the configuration asks for it);
# the server, the benchmark library and the tests' tools only when everything is built.
pacotes=(cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-base-dev-tools
         libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libgtest-dev libgmock-dev
         libpq-dev qt6-translations-l10n)
[ $# -gt 0 ] || pacotes+=(libbenchmark-dev postgresql python3-xlrd dpkg-dev)
faltando=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltando+=("$p")
done
if [ ${#faltando[@]} -gt 0 ]; then
  echo "Instalando: ${faltando[*]}"
  sudo_="" ; [ "$(id -u)" -ne 0 ] && sudo_="sudo"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq "${faltando[@]}" >/dev/null
fi

cmake -S "$raiz" -B "$build" -G Ninja ${COBRANCA_CMAKE_OPCOES:-} >/dev/null
alvos=()
[ $# -eq 0 ] || alvos=(--target "$@")
cmake --build "$build" -j"$(nproc)" "${alvos[@]}"
