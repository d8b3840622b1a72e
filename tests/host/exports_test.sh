#!/usr/bin/env bash
# The library exports exactly its three entry points.
set -euo pipefail
lib=${1:?library}
exports=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBVWiu]$/ {print $3}' | sort | tr '\n' ' ')
expected="DBSync Ex_F_ImpressaoEtiquetasLogin LibExit "
if [ "$exports" != "$expected" ]; then
  echo "unexpected exports: $exports" >&2
  exit 1
fi
echo "exports: $exports"
