#!/usr/bin/env bash
# Runs one SQL test script against a fresh database cloned from station_template.
#   run_sql_test.sh STATE SCRIPT.sql
# The database is dropped afterwards, also when the script fails. Scripts may use the
# psql variables :testdb (the database's name) and :repo (the repository root), and
# \getenv dblink_conn SQLTEST_DBLINK_CONN for a second session through dblink. Query
# output is discarded; assertions raise errors, which psql prints.
set -euo pipefail
state=${1:?state directory}
script=${2:?sql script}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
eval "$("$repo/tests/support/pg_cluster.sh" env "$state")"
export PGDATABASE=postgres PGCONNECT_TIMEOUT=10

db="sqltest_$(basename "$script" .sql)_$$_$(date +%s%N | tail -c 7)"
db=$(printf '%s' "$db" | tr -c 'a-z0-9_' '_' | cut -c1-63)

cleanup() {
  psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true
}
trap cleanup EXIT

psql -X -q -v ON_ERROR_STOP=1 -d postgres -c "CREATE DATABASE $db TEMPLATE station_template" >/dev/null

# Connection string for second sessions opened with dblink (read with \getenv dblink_conn).
# The password comes from the state folder and never appears on a command line.
SQLTEST_DBLINK_CONN="host=$PGHOST port=$PGPORT dbname=$db user=$PGUSER password=$(cat "$state/admin.pass")"
export SQLTEST_DBLINK_CONN
psql -X -q -o /dev/null -v ON_ERROR_STOP=1 -v testdb="$db" -v repo="$repo" -d "$db" -f "$script"
