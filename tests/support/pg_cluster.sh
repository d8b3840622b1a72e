#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and the demo.
#
#   pg_cluster.sh start STATE SQLDIR [--demo] [--keep]
#       Creates (or, with --keep, reuses) a cluster under STATE, listening only on the socket
#       directory STATE/sock, with scram-sha-256 password authentication for every login.
#       Loads SQLDIR/schema/*.sql (in name order) into the template database
#       "station_template"; with --demo also creates "station_demo" from it and loads
#       SQLDIR/demo/*.sql. With --keep the databases are rebuilt only when the SQL changed.
#   pg_cluster.sh ready STATE SQLDIR [--demo]
#       Succeeds when a kept cluster under STATE already holds the databases of SQLDIR (a
#       start with --keep will then only start the server).
#       With --durable (implied by --demo) the server writes every commit to disk before it
#       answers (fsync, synchronous_commit, full_page_writes on), also when a kept cluster was
#       created fast; otherwise those are off, for speed.
#   pg_cluster.sh stop STATE
#   pg_cluster.sh halt STATE     stops the server at once, as a crash would (pg_ctl -m immediate);
#                                the cluster stays for a restart
#   pg_cluster.sh restart STATE  starts the server of a halted or stopped cluster again
#   pg_cluster.sh standby STATE PRIMARY
#       A synchronous streaming standby of the running cluster under PRIMARY (pg_basebackup -R,
#       cluster_name standby1, the primary's synchronous_standby_names set to it); returns once
#       the primary reports it synchronous. Removed by stop like a throw-away cluster.
#   pg_cluster.sh promote STATE  makes a standby the primary (pg_ctl promote)
#   pg_cluster.sh freeze STATE   stops the server's processes where they are (SIGSTOP of the
#                                postmaster named in postmaster.pid and of its children, by
#                                process id, never by name): sockets stay open, nothing answers
#   pg_cluster.sh thaw STATE     lets the processes of a frozen server run again (SIGCONT)
#   pg_cluster.sh env STATE      prints PGHOST/PGPORT/PGUSER/PGPASSFILE exports
#
# The server runs as an unprivileged account: "postgres" when called as root, the caller
# otherwise. Called as root, the cluster lives in a folder of its own under /tmp
# (/tmp/station-pg.XXXXXXXX, owned by postgres, mode 0700, named in STATE/rundir) so that the
# server account reaches it without any change to the folders above STATE; STATE/sock then
# links to its socket folder. Nothing outside STATE and that folder is changed. The
# administrator role is "station_admin"; its password is generated at creation and kept in
# STATE/admin.pass and STATE/pgpass (mode 0600). A cluster started without --keep is removed
# by stop (its server log is kept as STATE/server.log).
set -euo pipefail

cmd=${1:?usage: pg_cluster.sh start|stop|env STATE [SQLDIR]}
state=${2:?state directory}
# Absolute from here on: every path below is derived from it.
state=$(realpath -m -- "$state")
port=5432

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "pg_cluster: PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
  # From "/": the server account may not enter the caller's current folder.
  if [ "$(id -u)" = 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

is_root() { [ "$(id -u)" = 0 ]; }

sock=$state/sock

# The cluster's folder: STATE itself, or as root the folder named in STATE/rundir (only a
# folder of the expected form is ever used or removed).
locate() {
  run=$state
  if is_root; then
    run=$(cat "$state/rundir" 2>/dev/null || true)
    case $run in
      /tmp/station-pg.*) [ -d "$run" ] && [ ! -L "$run" ] || run=$state/no-cluster ;;
      *) run=$state/no-cluster ;;
    esac
  fi
  data=$run/data
  log=$run/server.log
}
locate

client_env() {
  export PGHOST=$sock PGPORT=$port PGUSER=station_admin PGPASSFILE=$state/pgpass
  export PGDATABASE=postgres PGCONNECT_TIMEOUT=10
  # Only warnings and errors: rebuilding prints no notices of what it drops.
  export PGOPTIONS='-c client_min_messages=warning'
}

server_running() {
  [ -f "$data/postmaster.pid" ] && as_owner "$pgbin/pg_ctl" -D "$data" status >/dev/null 2>&1
}

stop_server() {
  if server_running; then
    as_owner "$pgbin/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
  fi
}

remove_rundir() {
  if is_root && [ "$run" != "$state/no-cluster" ]; then
    rm -rf -- "$run"
  fi
  rm -f -- "$state/rundir"
  locate
}

create_cluster() {
  stop_server || true
  remove_rundir
  rm -rf "$state"
  mkdir -p "$state"
  local pass pwfile socketdir
  pass=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  umask 077
  printf '%s\n' "$pass" > "$state/admin.pass"
  printf '*:*:*:station_admin:%s\n' "$pass" > "$state/pgpass"
  if is_root; then
    # A folder of the cluster's own that the server account can reach.
    run=$(mktemp -d /tmp/station-pg.XXXXXXXX)
    echo "$run" > "$state/rundir"
    mkdir "$run/sock"
    install -m 0600 "$state/admin.pass" "$run/pwfile"
    chown -R postgres: "$run"
    ln -s "$run/sock" "$sock"
    locate
    pwfile=$run/pwfile socketdir=$run/sock
  else
    mkdir -p "$sock"
    pwfile=$state/admin.pass socketdir=$sock
  fi
  umask 022
  as_owner "$pgbin/initdb" -D "$data" -U station_admin --pwfile="$pwfile" \
    --auth=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >"$state/initdb.log" 2>&1 \
    || { cat "$state/initdb.log" >&2; exit 1; }
  if is_root; then rm -f -- "$pwfile"; fi
  cat >> "$data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$socketdir'
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 100
log_min_messages = warning
CONF
}

# Commits reach the disk before the server answers (later settings in the file win).
durable_marker='# durable: every commit on disk before it is answered'
make_durable() {
  grep -qxF "$durable_marker" "$data/postgresql.conf" && return 0
  cat >> "$data/postgresql.conf" <<CONF
$durable_marker
fsync = on
synchronous_commit = on
full_page_writes = on
CONF
  if server_running; then as_owner "$pgbin/pg_ctl" -D "$data" reload >/dev/null; fi
}

start_server() {
  if ! server_running; then
    as_owner "$pgbin/pg_ctl" -D "$data" -l "$log" -w -t 60 start >/dev/null \
      || { tail -n 30 "$log" >&2; exit 1; }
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
  ready)
    sqldir=${3:?sql directory}
    demo=0
    for a in "${@:4}"; do [ "$a" = --demo ] && demo=1; done
    [ -f "$data/PG_VERSION" ] && [ "$(cat "$state/loaded" 2>/dev/null)" = "$(sql_hash "$sqldir")-$demo" ]
    ;;
  start)
    sqldir=${3:?sql directory}
    demo=0 keep=0 durable=0
    for a in "${@:4}"; do
      case $a in --demo) demo=1 durable=1 ;; --keep) keep=1 ;; --durable) durable=1 ;; esac
    done
    if [ $keep = 0 ] || [ ! -f "$data/PG_VERSION" ]; then create_cluster; fi
    echo $keep > "$state/keep"
    if [ $durable = 1 ]; then make_durable; fi
    start_server
    want=$(sql_hash "$sqldir")-$demo
    if [ "$(cat "$state/loaded" 2>/dev/null)" != "$want" ]; then
      build_databases "$sqldir" $demo
      echo "$want" > "$state/loaded"
    fi
    ;;
  stop)
    if [ -d "$data" ]; then stop_server; fi
    # A throw-away cluster goes with its server; its log stays for reading.
    if is_root && [ "$(cat "$state/keep" 2>/dev/null)" = 0 ] && [ "$run" != "$state/no-cluster" ]; then
      cp -f -- "$log" "$state/server.log" 2>/dev/null || true
      rm -f -- "$sock"
      remove_rundir
    fi
    ;;
  halt)
    if server_running; then
      as_owner "$pgbin/pg_ctl" -D "$data" -m immediate -w -t 60 stop >/dev/null
    fi
    ;;
  restart)
    [ -f "$data/PG_VERSION" ] || { echo "pg_cluster: no cluster under $state" >&2; exit 1; }
    start_server
    ;;
  standby)
    primary=$(realpath -m -- "${3:?primary state}")
    psock=$(readlink -f -- "$primary/sock")
    stop_server || true
    remove_rundir
    rm -rf "$state"
    mkdir -p "$state"
    umask 077
    cp -- "$primary/admin.pass" "$primary/pgpass" "$state/"
    if is_root; then
      run=$(mktemp -d /tmp/station-pg.XXXXXXXX)
      echo "$run" > "$state/rundir"
      mkdir "$run/sock"
      cp -- "$primary/pgpass" "$run/pgpass"
      chown -R postgres: "$run"
      ln -s "$run/sock" "$sock"
      locate
      socketdir=$run/sock passfile=$run/pgpass
    else
      mkdir -p "$sock"
      socketdir=$sock passfile=$state/pgpass
    fi
    umask 022
    as_owner env PGPASSFILE="$passfile" "$pgbin/pg_basebackup" -D "$data" -R -X stream -c fast \
      -h "$psock" -p $port -U station_admin >"$state/basebackup.log" 2>&1 \
      || { cat "$state/basebackup.log" >&2; exit 1; }
    cat >> "$data/postgresql.conf" <<CONF
unix_socket_directories = '$socketdir'
cluster_name = 'standby1'
hot_standby = on
CONF
    cat >> "$data/postgresql.auto.conf" <<CONF
primary_conninfo = 'host=$psock port=$port user=station_admin passfile=$passfile application_name=standby1'
CONF
    echo 0 > "$state/keep"
    start_server
    (
      export PGHOST=$primary/sock PGPORT=$port PGUSER=station_admin PGPASSFILE=$primary/pgpass PGDATABASE=postgres
      psql -X -q -v ON_ERROR_STOP=1 -c "ALTER SYSTEM SET synchronous_standby_names = 'standby1'" -c "SELECT pg_reload_conf()" >/dev/null
      for _ in $(seq 1 120); do
        [ "$(psql -X -tA -c "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'")" = 1 ] && exit 0
        sleep 0.5
      done
      echo "pg_cluster: the standby did not become synchronous" >&2
      exit 1
    )
    ;;
  promote)
    as_owner "$pgbin/pg_ctl" -D "$data" -w -t 60 promote >/dev/null
    ;;
  freeze)
    server_running || { echo "pg_cluster: no server running under $state" >&2; exit 1; }
    postmaster=$(head -n 1 "$data/postmaster.pid")
    case $postmaster in ''|*[!0-9]*) echo "pg_cluster: no postmaster process id in $data/postmaster.pid" >&2; exit 1 ;; esac
    # The postmaster first: once it is stopped it starts no new children.
    kill -STOP "$postmaster"
    children=$(ps -o pid= --ppid "$postmaster" | tr -d ' ' || true)
    for child in $children; do kill -STOP "$child" 2>/dev/null || true; done
    printf '%s\n' "$postmaster" $children > "$state/frozen"
    ;;
  thaw)
    [ -f "$state/frozen" ] || exit 0
    postmaster=$(head -n 1 "$state/frozen")
    # Only processes that are still the postmaster's children (a process id is not reused
    # while its parent is stopped, but the list may be older than a restart).
    for child in $(tail -n +2 "$state/frozen"); do
      [ "$(ps -o ppid= -p "$child" 2>/dev/null | tr -d ' ')" = "$postmaster" ] && kill -CONT "$child" 2>/dev/null || true
    done
    if [ "$(head -n 1 "$data/postmaster.pid" 2>/dev/null)" = "$postmaster" ]; then
      kill -CONT "$postmaster" 2>/dev/null || true
    fi
    rm -f -- "$state/frozen"
    ;;
  env)
    echo "export PGHOST='$sock' PGPORT=$port PGUSER=station_admin PGPASSFILE='$state/pgpass'"
    ;;
  *) echo "pg_cluster: unknown command $cmd" >&2; exit 2 ;;
esac
