# Starts and stops a private PostgreSQL on loopback for the tests.
# Exports TOVIRA_PG_PORT, TOVIRA_PG_USER, TOVIRA_PG_DB and TOVIRA_PG_DIR.

start_test_postgres() {
  local bin=/usr/lib/postgresql/15/bin
  TOVIRA_PG_DIR="$(mktemp -d /tmp/tovira-pg.XXXXXX)"
  TOVIRA_PG_PORT="${TOVIRA_PG_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')}"
  TOVIRA_PG_USER=tovira
  TOVIRA_PG_DB=tovira
  local run=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$TOVIRA_PG_DIR"
    run=(runuser -u postgres --)
  fi
  "${run[@]}" "$bin/initdb" -D "$TOVIRA_PG_DIR/data" -A trust -U "$TOVIRA_PG_USER" -E UTF8 >/dev/null
  "${run[@]}" "$bin/pg_ctl" -D "$TOVIRA_PG_DIR/data" -l "$TOVIRA_PG_DIR/log" -w \
      -o "-p $TOVIRA_PG_PORT -k $TOVIRA_PG_DIR -c listen_addresses=127.0.0.1" start >/dev/null
  "$bin/createdb" -h 127.0.0.1 -p "$TOVIRA_PG_PORT" -U "$TOVIRA_PG_USER" "$TOVIRA_PG_DB"
  export TOVIRA_PG_DIR TOVIRA_PG_PORT TOVIRA_PG_USER TOVIRA_PG_DB
}

stop_test_postgres() {
  [ -n "${TOVIRA_PG_DIR:-}" ] || return 0
  local run=()
  [ "$(id -u)" -eq 0 ] && run=(runuser -u postgres --)
  "${run[@]}" /usr/lib/postgresql/15/bin/pg_ctl -D "$TOVIRA_PG_DIR/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$TOVIRA_PG_DIR"
}
