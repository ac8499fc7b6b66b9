# The demo's PostgreSQL: created once in a folder of the demo's own, started
# on loopback at each run, stopped at the end. Source it, then call
#   demo_db_start <folder>   exports DEMO_DB_PORT, DEMO_DB_NAME, DEMO_DB_SOCKET,
#                            DEMO_DB_ADMIN and writes <folder>/connection-text
#   demo_db_stop
# The launcher connects over TCP as b2b_giris with a password drawn when the
# database was created; the admin role is reached only through the socket in
# the folder, which only its owner can open.

DEMO_PG_BIN=/usr/lib/postgresql/15/bin
DEMO_DB_NAME=tovira_demo
DEMO_DB_ADMIN=tovira

_demo_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

_demo_psql() {
  psql -X -q -v ON_ERROR_STOP=1 -h "$DEMO_DB_SOCKET" -p "$DEMO_DB_PORT" -U "$DEMO_DB_ADMIN" "$@"
}

_demo_free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

demo_db_start() {
  local dir="$1" sql
  sql="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/sql"
  DEMO_DB_DIR="$dir"
  DEMO_DB_SOCKET="$dir/socket"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  chmod 700 "$dir"

  if [ ! -f "$dir/data/PG_VERSION" ]; then
    echo "[demo] creating the demo database in $dir"
    _demo_as_owner mkdir -p "$DEMO_DB_SOCKET"
    _demo_as_owner "$DEMO_PG_BIN/initdb" -D "$dir/data" -U "$DEMO_DB_ADMIN" -E UTF8 \
        --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log"
    /usr/bin/python3 -c 'import secrets; print(secrets.token_urlsafe(18))' >"$dir/b2b_giris.password"
    chmod 600 "$dir/b2b_giris.password"
  fi

  # A server left running by an earlier run that was killed: stop it, its
  # port is drawn anew.
  if _demo_as_owner "$DEMO_PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    _demo_as_owner "$DEMO_PG_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
  fi
  DEMO_DB_PORT="$(_demo_free_port)"
  _demo_as_owner "$DEMO_PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -w \
      -o "-p $DEMO_DB_PORT -k $DEMO_DB_SOCKET -c listen_addresses=127.0.0.1" start >/dev/null
  export DEMO_DB_DIR DEMO_DB_SOCKET DEMO_DB_PORT DEMO_DB_NAME DEMO_DB_ADMIN

  if ! _demo_psql -d postgres -At -c "SELECT 1 FROM pg_database WHERE datname = '$DEMO_DB_NAME'" | grep -q 1; then
    _demo_psql -d postgres -c "CREATE DATABASE $DEMO_DB_NAME"
  fi
  # The function and the demo users are put back at every start.
  _demo_psql -d "$DEMO_DB_NAME" -f "$sql/postgres-signin.sql" 2>&1 | grep -v NOTICE || true
  _demo_psql -d "$DEMO_DB_NAME" -f "$sql/postgres-demo-users.sql"
  # The password reaches psql on its standard input, never on a command line.
  local password
  password="$(cat "$dir/b2b_giris.password")"
  printf '\\set pw %s\nALTER ROLE b2b_giris PASSWORD :%s;\n' "$password" "'pw'" |
    _demo_psql -d "$DEMO_DB_NAME"

  (umask 077
   printf 'Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%s;Database=%s;Uid=b2b_giris;Pwd=%s;\n' \
       "$DEMO_DB_PORT" "$DEMO_DB_NAME" "$password" >"$dir/connection-text")
}

demo_db_stop() {
  [ -n "${DEMO_DB_DIR:-}" ] && [ -f "$DEMO_DB_DIR/data/postmaster.pid" ] || return 0
  _demo_as_owner "$DEMO_PG_BIN/pg_ctl" -D "$DEMO_DB_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
}
