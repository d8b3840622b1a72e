#!/usr/bin/env bash
# The demo host end to end: its own libpq session with session rows, dlopen of the library,
# the three exports in order, the scripted operator's screenshot of the login window.
set -euo pipefail
host=${1:?station-host} state=${2:?cluster state} out=${3:?output folder}
eval "$("$(dirname "$0")/../support/pg_cluster.sh" env "$state")"
db=t_host_$$
psql -X -q -v ON_ERROR_STOP=1 -d postgres -c "CREATE DATABASE $db TEMPLATE station_template" >/dev/null
trap 'psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true' EXIT
psql -X -q -d "$db" -c "DO \$\$ BEGIN CREATE ROLE teste_host_sh LOGIN PASSWORD 'hs' IN ROLE vorda_user;
  EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END \$\$" >/dev/null
rm -rf "$out" && mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
PGPASSWORD=hs "$host" --conninfo "host=$PGHOST port=$PGPORT dbname=$db user=teste_host_sh" --language 2 --script "$out"
ls "$out"/*F_ImpressaoEtiquetasLogin.png >/dev/null
# The session rows were consumed by the library (rows live only in that closed session,
# so a new session sees none).
n=$(psql -X -At -d "$db" -c "select count(*) from vorda.vorda_session")
[ "$n" = 0 ]
