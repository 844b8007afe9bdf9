#!/usr/bin/env bash
# teste_instalacao.sh BUILD CONSUMIDOR CMAKE
set -euo pipefail
build="$1"; consumidor="$2"; cmake="$3"
tmp="$(mktemp -d /tmp/cobranca-instalacao.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FALHOU: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/usr" >/dev/null
for f in bin/cobranca include/cobranca/exportacoes.h include/cobranca/remessa.h \
         share/cobranca/schema/tabelas.sql share/cobranca/schema/demo/titulos.csv; do
  [ -e "$tmp/usr/$f" ] || falha "$f não foi instalado"
done

# The installed program finds the installed library, never the build tree's.
unset COBRANCA_LIB
versao="$("$tmp/usr/bin/cobranca" --version)"
grep -qx "libcobranca [0-9.]*" <<<"$versao" || falha "versão: $versao"
"$tmp/usr/bin/cobranca" remessa --layout bradesco --titulos "$tmp/usr/share/cobranca/schema/demo/titulos.csv" \
  --saida "$tmp/CB.REM" >/dev/null 2>"$tmp/remessa.err" || { cat "$tmp/remessa.err" >&2; falha "remessa pelo programa instalado"; }
registros="$(tr -d '\r' <"$tmp/CB.REM" | awk 'length($0) != 400 && length($0) != 444 { ruim = 1 } END { print (ruim ? -1 : NR) }')"
linhas_titulos="$(($(wc -l <"$tmp/usr/share/cobranca/schema/demo/titulos.csv") - 1))"
[ "$registros" -eq $((linhas_titulos + 2)) ] || falha "remessa instalada com $registros registros de 400 ou 444 posições"

# pkg-config points into the prefix it was installed in.
if command -v pkg-config >/dev/null; then
  libs="$(PKG_CONFIG_PATH="$(dirname "$(find "$tmp/usr" -name cobranca.pc)")" pkg-config --libs cobranca)"
  grep -q -- "-L$tmp/usr/lib" <<<"$libs" || falha "pkg-config: $libs"
fi

# An ERP's build: find_package(cobranca), one export called.
"$cmake" -S "$consumidor" -B "$tmp/consumidor" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/usr" >/dev/null
"$cmake" --build "$tmp/consumidor" >/dev/null
"$tmp/consumidor/consumidor" "$tmp/usr/share/cobranca/schema/demo/titulos.csv" "$tmp/CONSUMIDOR.REM"
cmp -s "$tmp/CB.REM" "$tmp/CONSUMIDOR.REM" || falha "o consumidor escreveu outra remessa"
# The Debian package declares what the program needs at run time.
if command -v dpkg-shlibdeps >/dev/null; then
  (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pacote" >/dev/null 2>&1)
  deb="$(ls "$tmp"/pacote/cobranca_*.deb)"
  depende="$(dpkg-deb -f "$deb" Depends)"
  for p in libqt6sql6-sqlite qt6-translations-l10n libqt6core6 libsqlite3-0; do
    grep -q "$p" <<<"$depende" || falha "o pacote não depende de $p: $depende"
  done
  conteudo="$(dpkg-deb -c "$deb")"
  grep -q "usr/bin/cobranca$" <<<"$conteudo" || falha "o pacote não traz usr/bin/cobranca"
fi
echo "instalação: programa, dados, pkg-config e find_package(cobranca) conferem"
