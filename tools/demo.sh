#!/usr/bin/env bash
# The embedded demo environment: a private PostgreSQL cluster with the demo plant (kept under
# .demo/, created and loaded on first use, reloaded when sql/ changed), the scale simulator,
# label printing to files under out/, and the demo host opening the station login.
# Without a display the session runs offscreen with a scripted operator and leaves
# screenshots under out/screenshots/. Every process started here is stopped at the end.
set -euo pipefail
build=${1:?build directory}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

state=$root/.demo
pg=$state/pg
mkdir -p "$state" out/screenshots out/labels "$state/tmp"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$root/tests/support/pg_cluster.sh" stop "$pg" || true
}
trap cleanup EXIT INT TERM

echo "demo: database (first use creates and loads it)"
"$root/tests/support/pg_cluster.sh" start "$pg" "$root/sql" --demo --keep

# The demo logins (their passwords are the demo plant's, see README) reach the server through
# a password file, never through the command line.
umask 077
{
  printf '*:*:station_demo:operador:operador123\n'
  printf '*:*:station_demo:supervisor:supervisor123\n'
} > "$state/pgpass"
umask 022

# Installation settings of the demo terminal.
cat > "$state/station.ini" <<INI
[database]
host=$pg/sock
port=5432
name=station_demo
user=operador
role=vorda_user

[paths]
temp=$state/tmp
data=$root/tools/demo-data

[sounds]
error=$root/tools/demo-data/Erro.wav
ok=$root/tools/demo-data/Ok.wav
INI

export STATION_CONFIG=$state/station.ini PGPASSFILE=$state/pgpass ClientName=TERMINAL01
mkdir -p -m 0700 "$state/runtime"
export XDG_RUNTIME_DIR=$state/runtime

# The printer text of every demo layout, for a sample box and pallet that are rolled back.
render=$build/tools/label-render/label-render
if [ -x "$render" ]; then
  echo "demo: label layouts -> out/labels/"
  conn="host=$pg/sock port=5432 dbname=station_demo user=operador"
  for job in "1 1 caixa_registros_campos.prn" "2 1 caixa_203dpi.zpl" "2 2 caixa_300dpi.zpl" "2 3 caixa_600dpi.zpl" \
             "3 1 pallet_203dpi.zpl" "4 1 caixa_unicode.zpl"; do
    set -- $job
    "$render" --conninfo "$conn" --layout "$1" --resolution "$2" --sample --output "out/labels/$3" || true
  done
  # PNG previews of the ZPL labels when Node.js is installed (the renderer's version is pinned
  # with its checksum in tools/label-preview/package-lock.json).
  if command -v node >/dev/null && command -v npm >/dev/null; then
    mkdir -p "$state/label-preview"
    cp tools/label-preview/package.json tools/label-preview/package-lock.json "$state/label-preview/"
    if npm ci --prefix "$state/label-preview" --ignore-scripts --no-audit --no-fund >/dev/null 2>&1; then
      NODE_PATH=$state/label-preview/node_modules node tools/label-preview/preview.js out/labels/*.zpl || true
    else
      echo "demo: the ZPL renderer could not be installed; no label previews"
    fi
  fi
fi

# The scale simulator on 127.0.0.1:9100 when it is built.
sim=$build/tools/scale-sim/scale-sim
if [ -x "$sim" ]; then
  "$sim" --tcp 9100 --model generic --script "0 x5, 12.340 unstable x3, 12.345 stable x10, 0 x5" --loop \
    >"$state/scale-sim.log" 2>&1 &
  pids+=($!)
fi

args=(--conninfo "host=$pg/sock port=5432 dbname=station_demo user=operador")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display; running the scripted session offscreen"
  export QT_QPA_PLATFORM=offscreen
  args+=(--script "$root/out/screenshots")
fi
"$build/tools/host/station-host" "${args[@]}"
