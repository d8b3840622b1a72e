#!/usr/bin/env bash
# The private PostgreSQL cluster script, started the way a developer may call it: with a
# relative state path, below a folder that other accounts cannot enter. It must start and
# stop the cluster in bounded time, serve connections on STATE/sock, and leave the
# permissions of every folder outside its own unchanged.
#   pg_cluster_script_test.sh PG_CLUSTER_SCRIPT
set -euo pipefail
script=${1:?pg_cluster.sh path}

work=$(mktemp -d)
state_rel=state
cleanup() {
  (cd "$work/outer/inner" 2>/dev/null && "$script" thaw "$state_rel" >/dev/null 2>&1) || true
  (cd "$work/outer/inner" 2>/dev/null && "$script" stop "$state_rel" >/dev/null 2>&1) || true
  rm -rf -- "$work"
}
trap cleanup EXIT

mkdir -p "$work/outer/inner" "$work/sql/schema"
echo 'CREATE TABLE probe (x integer); INSERT INTO probe VALUES (42);' > "$work/sql/schema/001_probe.sql"
chmod 0700 "$work/outer"          # others cannot pass through this folder
chmod 0750 "$work/outer/inner"

modes() { stat -c '%n %a %U' "$work" "$work/outer" "$work/outer/inner" / /tmp; }
before=$(modes)

fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$work/outer/inner"
timeout 300 "$script" start "$state_rel" "$work/sql" || fail "start did not succeed within 300 s"

eval "$("$script" env "$state_rel")"
[ "$PGHOST" = "$work/outer/inner/state/sock" ] || fail "env names $PGHOST, not the state's socket folder"
got=$(psql -X -At -d station_template -c 'SELECT x FROM probe' 2>&1) || fail "query failed: $got"
[ "$got" = 42 ] || fail "query gave '$got'"

# freeze stops the server's processes where they are (nothing answers, the socket stays);
# thaw lets them run again.
"$script" freeze "$state_rel" || fail "freeze did not succeed"
postmaster=$(head -n 1 state/frozen)
case $(ps -o stat= -p "$postmaster") in T*) ;; *) fail "the postmaster $postmaster is not stopped" ;; esac
[ "$(wc -l < state/frozen)" -gt 1 ] || fail "no child of the postmaster was stopped"
[ -S "$PGHOST/.s.PGSQL.5432" ] || fail "the frozen server's socket is gone"
if timeout 3 psql -X -At -d station_template -c 'SELECT 1' >/dev/null 2>&1; then fail "a frozen server answered"; fi
"$script" thaw "$state_rel" || fail "thaw did not succeed"
[ ! -e state/frozen ] || fail "thaw left its list of stopped processes"
got=$(psql -X -At -d station_template -c 'SELECT x FROM probe' 2>&1) || fail "query after thaw failed: $got"
[ "$got" = 42 ] || fail "query after thaw gave '$got'"

timeout 120 "$script" stop "$state_rel" || fail "stop did not succeed"
after=$(modes)
[ "$before" = "$after" ] || fail "permissions outside the cluster changed:
before:
$before
after:
$after"

if [ "$(id -u)" = 0 ]; then
  # The cluster's own folder under /tmp went with the throw-away cluster.
  [ ! -e "$(cat state/rundir 2>/dev/null || echo /nonexistent)" ] || fail "the cluster folder was left behind"
fi
echo "PASS"
