#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and the demo.
#
#   pg_cluster.sh start STATE SQLDIR [--demo] [--keep]
#       Creates (or, with --keep, reuses) a cluster under STATE, listening only on the socket
#       directory STATE/sock, with scram-sha-256 password authentication for every login.
#       Loads SQLDIR/schema/*.sql (in name order) into the template database
#       "station_template"; with --demo also creates "station_demo" from it and loads
#       SQLDIR/demo/*.sql. With --keep the databases are rebuilt only when the SQL changed.
#   pg_cluster.sh stop STATE
#   pg_cluster.sh env STATE      prints PGHOST/PGPORT/PGUSER/PGPASSFILE exports
#
# The server runs as an unprivileged account: "postgres" when called as root, the caller
# otherwise. The administrator role is "station_admin"; its password is generated at
# creation and kept in STATE/admin.pass and STATE/pgpass (mode 0600).
set -euo pipefail

cmd=${1:?usage: pg_cluster.sh start|stop|env STATE [SQLDIR]}
state=${2:?state directory}
port=5432

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "pg_cluster: PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

data=$state/data
sock=$state/sock

client_env() {
  export PGHOST=$sock PGPORT=$port PGUSER=station_admin PGPASSFILE=$state/pgpass
  export PGDATABASE=postgres PGCONNECT_TIMEOUT=10
}

server_running() {
  [ -f "$data/postmaster.pid" ] && as_owner "$pgbin/pg_ctl" -D "$data" status >/dev/null 2>&1
}

stop_server() {
  if server_running; then
    as_owner "$pgbin/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
  fi
}

create_cluster() {
  stop_server || true
  rm -rf "$state"
  mkdir -p "$state" "$sock"
  local pass
  pass=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  umask 077
  printf '%s\n' "$pass" > "$state/admin.pass"
  printf '*:*:*:station_admin:%s\n' "$pass" > "$state/pgpass"
  umask 022
  if [ "$(id -u)" = 0 ]; then
    chown -R postgres: "$state"
    chown root: "$state/pgpass"
    # The server account must be able to reach the state directory.
    local d=$state
    while [ "$d" != / ]; do chmod o+x "$d" 2>/dev/null || true; d=$(dirname "$d"); done
  fi
  as_owner "$pgbin/initdb" -D "$data" -U station_admin --pwfile="$state/admin.pass" \
    --auth=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >"$state/initdb.log" 2>&1 \
    || { cat "$state/initdb.log" >&2; exit 1; }
  cat >> "$data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$sock'
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 100
log_min_messages = warning
CONF
}

start_server() {
  if ! server_running; then
    as_owner "$pgbin/pg_ctl" -D "$data" -l "$state/server.log" -w -t 60 start >/dev/null \
      || { tail -n 30 "$state/server.log" >&2; exit 1; }
  fi
}

sql_hash() {
  # The loaded databases are rebuilt when any SQL file changed (an empty folder is fine).
  { cat "$1"/schema/*.sql "$1"/demo/*.sql 2>/dev/null || true; } | sha256sum | cut -d' ' -f1
}

load_dir() { # database, folder
  local f
  for f in "$2"/*.sql; do
    [ -e "$f" ] || continue
    psql -X -q -v ON_ERROR_STOP=1 -d "$1" -f "$f" >/dev/null \
      || { echo "pg_cluster: loading $f failed" >&2; exit 1; }
  done
}

build_databases() { # sqldir demo
  client_env
  psql -X -q -v ON_ERROR_STOP=1 <<SQL >/dev/null
DROP DATABASE IF EXISTS station_demo;
UPDATE pg_database SET datistemplate = false WHERE datname = 'station_template';
DROP DATABASE IF EXISTS station_template;
CREATE DATABASE station_template;
SQL
  load_dir station_template "$1/schema"
  psql -X -q -v ON_ERROR_STOP=1 \
    -c "UPDATE pg_database SET datistemplate = true, datallowconn = true WHERE datname = 'station_template'" >/dev/null
  if [ "$2" = 1 ]; then
    psql -X -q -v ON_ERROR_STOP=1 -c "CREATE DATABASE station_demo TEMPLATE station_template" >/dev/null
    load_dir station_demo "$1/demo"
  fi
}

case $cmd in
  start)
    sqldir=${3:?sql directory}
    demo=0 keep=0
    for a in "${@:4}"; do
      case $a in --demo) demo=1 ;; --keep) keep=1 ;; esac
    done
    if [ $keep = 0 ] || [ ! -f "$data/PG_VERSION" ]; then create_cluster; fi
    start_server
    want=$(sql_hash "$sqldir")-$demo
    if [ "$(cat "$state/loaded" 2>/dev/null)" != "$want" ]; then
      build_databases "$sqldir" $demo
      echo "$want" > "$state/loaded"
    fi
    ;;
  stop)
    [ -d "$data" ] && stop_server
    ;;
  env)
    echo "export PGHOST='$sock' PGPORT=$port PGUSER=station_admin PGPASSFILE='$state/pgpass'"
    ;;
  *) echo "pg_cluster: unknown command $cmd" >&2; exit 2 ;;
esac
