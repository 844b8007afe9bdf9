#!/usr/bin/env bash
# Throw-away PostgreSQL cluster on 127.0.0.1 for the tests.
#   source scripts/postgres.sh; pg_inicia; ...; pg_para
# pg_inicia exports COBRANCA_TESTE_PG. Runs the server as an unprivileged user.

pg_inicia() {
  local bin
  bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  [ -x "$bin/pg_ctl" ] || { echo "PostgreSQL não instalado" >&2; return 1; }
  PG_DIR="$(mktemp -d /tmp/cobranca-pg.XXXXXX)"
  PG_USUARIO_SO="$(id -un)"
  if [ "$(id -u)" -eq 0 ]; then
    PG_USUARIO_SO=postgres
    id postgres >/dev/null 2>&1 || useradd --system --no-create-home postgres
    chown "$PG_USUARIO_SO" "$PG_DIR"
  fi
  PG_PORTA="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')"
  pg_como() { if [ "$(id -u)" -eq 0 ]; then runuser -u "$PG_USUARIO_SO" -- "$@"; else "$@"; fi; }
  pg_como "$bin/initdb" -D "$PG_DIR/dados" -U cobranca -A trust -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log" 2>&1 \
    || { cat "$PG_DIR/initdb.log" >&2; return 1; }
  pg_como "$bin/pg_ctl" -D "$PG_DIR/dados" -l "$PG_DIR/servidor.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $PG_PORTA -k $PG_DIR -c fsync=off" start >/dev/null \
    || { cat "$PG_DIR/servidor.log" >&2; return 1; }
  PG_BIN="$bin"
  export COBRANCA_TESTE_PG="postgresql://cobranca@127.0.0.1:$PG_PORTA/postgres"
  echo "PostgreSQL de teste em 127.0.0.1:$PG_PORTA"
}

pg_para() {
  [ -n "${PG_DIR:-}" ] || return 0
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$PG_USUARIO_SO" -- "$PG_BIN/pg_ctl" -D "$PG_DIR/dados" -m immediate stop >/dev/null 2>&1 || true
  else
    "$PG_BIN/pg_ctl" -D "$PG_DIR/dados" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$PG_DIR"
  PG_DIR=""
}
