#!/usr/bin/env bash
# The embedded demo environment: a private PostgreSQL cluster with the demo plant (kept under
# .demo/, created and loaded on first use, reloaded when sql/ changed), the scale simulator,
# label printing to files under out/, and the demo host opening the station login.
# Without a display the session runs offscreen with a scripted operator and leaves
# screenshots under out/screenshots/. Every process started here is stopped at the end.
# Delete .demo/ to start again from a fresh demo plant.
set -euo pipefail
build=${1:?build directory}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

state=$root/.demo
pg=$state/pg
cluster=$root/tests/support/pg_cluster.sh
mkdir -p "$state" out/screenshots out/labels
mkdir -p -m 0700 "$state/tmp" "$state/runtime"
chmod 0700 "$state/tmp" "$state/runtime"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # A session ended in its frozen-server step leaves the server stopped where it was.
  "$cluster" thaw "$pg" >/dev/null 2>&1 || true
  "$cluster" stop "$pg" || true
}
trap cleanup EXIT INT TERM

if "$cluster" ready "$pg" "$root/sql" --demo; then
  echo "demo: database under .demo/ (reused)"
else
  echo "demo: creating the demo database under .demo/ and loading the demo plant (a minute or so)"
fi
"$cluster" start "$pg" "$root/sql" --demo --keep

# The demo logins (their passwords are the demo plant's, see README) reach the server through
# a password file, never through the command line.
umask 077
{
  printf '*:*:station_demo:operador:operador123\n'
  printf '*:*:station_demo:supervisor:supervisor123\n'
} > "$state/pgpass"
umask 022

# The station's sounds: two short tones written here (8 kHz, 8-bit mono WAV).
le() { # value bytes -> little-endian escapes
  local v=$1 n=$2 i out=
  for ((i = 0; i < n; i++)); do out+=$(printf '\\x%02x' $(((v >> (8 * i)) & 255))); done
  printf '%s' "$out"
}
tone() { # file half-period(samples) periods
  local half=$2 periods=$3 high= low= period= data= i
  for ((i = 0; i < half; i++)); do high+='\xc0'; low+='\x40'; done
  period=$high$low
  for ((i = 0; i < periods; i++)); do data+=$period; done
  local n=$((2 * half * periods))
  printf '%b' "RIFF$(le $((36 + n)) 4)WAVEfmt $(le 16 4)$(le 1 2)$(le 1 2)$(le 8000 4)$(le 8000 4)$(le 1 2)$(le 8 2)data$(le $n 4)$data" > "$1"
}
mkdir -p "$state/data"
[ -s "$state/data/Erro.wav" ] || tone "$state/data/Erro.wav" 10 160   # 400 Hz, 0.4 s
[ -s "$state/data/Ok.wav" ] || tone "$state/data/Ok.wav" 4 200       # 1 kHz, 0.2 s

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
data=$state/data

[sounds]
error=$state/data/Erro.wav
ok=$state/data/Ok.wav
INI

export STATION_CONFIG=$state/station.ini PGPASSFILE=$state/pgpass ClientName=TERMINAL01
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

# The scale simulator on 127.0.0.1:9100, or on the next free port when 9100 is taken (the
# demo terminal's scale item is pointed at the port in use).
sim=$build/tools/scale-sim/scale-sim
[ -x "$sim" ] || { echo "demo: the scale simulator is not built ($sim)" >&2; exit 1; }
# Without a display the scale plays a box put on it, settling, staying a few seconds and taken
# off again, over and over. With a display the scale shows 0 and a person weighs boxes by
# typing weights into this terminal (e.g. "23.455 stable" and Enter; "0" takes the box off).
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  sim_args=(--script "0 x8, 23.410 unstable x4, 23.455 stable x15, 0 x8" --loop)
  exec 3</dev/null
else
  sim_args=(--script "0" --stdin)
  exec 3<&0
fi
start_sim() { # port; true when it listens
  local log=$state/scale-sim.log pid
  : > "$log"
  "$sim" --tcp "$1" --model generic "${sim_args[@]}" <&3 \
    >"$log.out" 2>"$log" &
  pid=$!
  # Its first output line is the address it listens on; it exits when it cannot listen.
  while kill -0 "$pid" 2>/dev/null && ! grep -q "^127.0.0.1:$1\$" "$log.out" 2>/dev/null; do sleep 0.1; done
  if grep -q "^127.0.0.1:$1\$" "$log.out" 2>/dev/null; then
    pids+=("$pid")
    return 0
  fi
  wait "$pid" 2>/dev/null || true
  return 1
}
scale_port=
for port in 9100 $(seq 9101 9199); do
  if start_sim "$port"; then scale_port=$port; break; fi
  [ "$port" = 9100 ] && echo "demo: 127.0.0.1:9100 is in use; looking for a free port for the scale simulator"
done
[ -n "$scale_port" ] || { echo "demo: no free port between 9100 and 9199 for the scale simulator" >&2; cat "$state/scale-sim.log" >&2; exit 1; }
(
  eval "$("$cluster" env "$pg")"
  psql -X -q -v ON_ERROR_STOP=1 -d station_demo -v port="$scale_port" >/dev/null <<'SQL'
UPDATE vorda_pcp.parametro_balanca_item SET ip_porta = :port
 WHERE id_parametro_balanca_item = 1 AND ip_porta IS DISTINCT FROM :port;
SQL
)
echo "demo: scale simulator on 127.0.0.1:$scale_port"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: weigh a box by typing its weight here, e.g. \"23.410 unstable\" then \"23.455 stable\" (Enter after each); \"0\" takes it off"
fi

args=(--conninfo "host=$pg/sock port=5432 dbname=station_demo user=operador")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display; running the scripted session offscreen"
  export QT_QPA_PLATFORM=offscreen
  args+=(--script "$root/out/screenshots")
fi
rm -f out/labels/caixa-*.prn out/labels/TERMINAL01.prn
rm -f out/labels/pallet-*.zpl out/labels/pallet-*.png
last_box=$(eval "$("$cluster" env "$pg")"; psql -X -tA -d station_demo -c "SELECT COALESCE(max(id_lote_entrada), 0) FROM vorda_pcp.lote_entrada") || last_box=0
last_copy=$(eval "$("$cluster" env "$pg")"; psql -X -tA -d station_demo -c "SELECT COALESCE(max(id_segunda_via), 0) FROM vorda_pcp.segunda_via") || last_copy=0
last_audit=$(eval "$("$cluster" env "$pg")"; psql -X -tA -d station_demo -c "SELECT COALESCE(max(id_lote_entrada_exclusao), 0) FROM vorda_pcp.lote_entrada_exclusao") || last_audit=0
# The scripted operator reads a pre-label and three internal labels that no live box uses yet.
demo_codes=$(eval "$("$cluster" env "$pg")"; psql -X -tA -F '|' -d station_demo <<'SQL'
SELECT (SELECT lpad(p.codigo_produto::text, 9, '0') || lpad(e.id_pre_etiqueta::text, 10, '0')
          FROM vorda_pcp.pre_etiqueta e JOIN vorda_ven.produto p ON p.sequencial_produto = e.sequencial_produto
         WHERE e.id_linha_producao = 6
           AND NOT EXISTS (SELECT 1 FROM vorda_pcp.producao_automatica a
                            WHERE a.id_pre_etiqueta = e.id_pre_etiqueta AND a.id_lote_entrada IS NOT NULL)
         ORDER BY e.id_pre_etiqueta LIMIT 1),
       (SELECT string_agg(codigo_barra, ' ' ORDER BY id_etiqueta_interna)
          FROM (SELECT codigo_barra, id_etiqueta_interna FROM vorda_pcp.etiqueta_interna
                 WHERE id_item_tabela_pcp = 10072 AND id_lote_entrada IS NULL
                 ORDER BY id_etiqueta_interna LIMIT 3) t)
SQL
) || demo_codes=
export STATION_DEMO_PRE_ETIQUETA="${demo_codes%%|*}"
export STATION_DEMO_ETIQUETAS_INTERNAS="${demo_codes#*|}"
# The frozen-server step stops and resumes the demo's server (pg_cluster.sh freeze / thaw).
export STATION_DEMO_PG_SCRIPT="$cluster" STATION_DEMO_PG_STATE="$pg"
last_stop=$(eval "$("$cluster" env "$pg")"; psql -X -tA -d station_demo -c "SELECT COALESCE(max(id_controle_parada_producao), 0) FROM vorda_pcp.controle_parada_producao") || last_stop=0
rc=0
"$build/tools/host/station-host" "${args[@]}" || rc=$?

# What the session produced: the boxes recorded since it started and the labels printed.
echo "demo: boxes recorded in this session (vorda_pcp.lote_entrada):"
(
  eval "$("$cluster" env "$pg")"
  psql -X -q -v ON_ERROR_STOP=1 -d station_demo -v desde="$last_box" -P footer=off <<'SQL'
SELECT le.numero_caixa AS "caixa", p.codigo_produto AS "produto", to_char(le.peso, 'FM990.000') AS "peso kg",
       to_char(le.tara_total, 'FM990.000') AS "tara kg", le.quantidade AS "peças", le.id_tabela_pcp AS "OP",
       le.nome_terminal AS "terminal",
       CASE WHEN le.estorno = 1 THEN 'ESTORNADA' ELSE '' END AS "estorno",
       CASE WHEN le.segunda_via = 1 THEN '2ª via' ELSE '' END AS "cópia"
  FROM vorda_pcp.lote_entrada le
  JOIN vorda_ven.produto p ON p.sequencial_produto = le.sequencial_produto
 WHERE le.id_lote_entrada > :desde
 ORDER BY le.id_lote_entrada;
SQL
) || echo "demo: the session's boxes could not be listed"
echo "demo: reversals, audit rows and second copies of this session:"
(
  eval "$("$cluster" env "$pg")"
  psql -X -q -v ON_ERROR_STOP=1 -d station_demo -v desde="$last_box" -v copia="$last_copy" -v auditoria="$last_audit" -P footer=off <<'SQL'
\echo 'reversed boxes (vorda_pcp.lote_entrada):'
SELECT le.numero_caixa AS "caixa", to_char(le.data_estorno, 'DD/MM/YYYY HH24:MI:SS') AS "estornada em",
       le.usuario_estorno AS "usuário", m.descricao AS "motivo"
  FROM vorda_pcp.lote_entrada le
  LEFT JOIN vorda_pcp.motivo_estorno_producao m ON m.id_motivo_estorno = le.id_motivo_estorno
 WHERE le.id_lote_entrada > :desde AND le.estorno = 1
 ORDER BY le.data_estorno, le.id_lote_entrada;
\echo 'reversals waiting for approval (vorda_pcp.estorno_lote_entrada):'
SELECT le.numero_caixa AS "caixa", e.situacao AS "situação", e.usuario_solicitacao AS "usuário"
  FROM vorda_pcp.estorno_lote_entrada e JOIN vorda_pcp.lote_entrada le ON le.id_lote_entrada = e.id_lote_entrada
 WHERE le.id_lote_entrada > :desde ORDER BY e.id_estorno_lote_entrada;
\echo 'deleted boxes (audit, vorda_pcp.lote_entrada_exclusao):'
SELECT numero_caixa AS "caixa", motivo AS "motivo", usuario AS "usuário"
  FROM vorda_pcp.lote_entrada_exclusao WHERE id_lote_entrada_exclusao > :auditoria ORDER BY id_lote_entrada_exclusao;
\echo 'second copies (vorda_pcp.segunda_via):'
SELECT le.numero_caixa AS "caixa", m.descricao AS "motivo", s.estacao AS "estação", s.usuario AS "usuário"
  FROM vorda_pcp.segunda_via s
  LEFT JOIN vorda_pcp.lote_entrada le ON le.id_lote_entrada = s.id_lote_entrada
  LEFT JOIN vorda_pcp.motivo_segunda_via m ON m.id_motivo_segunda_via = s.id_motivo_segunda_via
 WHERE s.id_segunda_via > :copia ORDER BY s.id_segunda_via;
SQL
) || echo "demo: the session's reversals and copies could not be listed"
echo "demo: automatic production, internal labels and stops of this session:"
(
  eval "$("$cluster" env "$pg")"
  psql -X -q -v ON_ERROR_STOP=1 -d station_demo -v desde="$last_box" -v desde_parada="$last_stop" -P footer=off <<'SQL'
\echo 'vorda_pcp.producao_automatica (boxes tied to pre-labels):'
SELECT a.id_pre_etiqueta AS "pré-etiqueta", le.numero_caixa AS "caixa", a.string_plc AS "leitura",
       a.mensagem_erro AS "mensagem", a.id_tabela_pcp AS "OP"
  FROM vorda_pcp.producao_automatica a
  JOIN vorda_pcp.lote_entrada le ON le.id_lote_entrada = a.id_lote_entrada
 WHERE a.id_lote_entrada > :desde
 ORDER BY a.id_producao_automatica;
\echo 'vorda_pcp.etiqueta_interna (internal labels per box):'
SELECT le.numero_caixa AS "caixa", le.quantidade AS "peças", count(*) AS "etiquetas internas",
       string_agg(e.codigo_barra, ' ' ORDER BY e.id_etiqueta_interna) AS "códigos"
  FROM vorda_pcp.etiqueta_interna e
  JOIN vorda_pcp.lote_entrada le ON le.id_lote_entrada = e.id_lote_entrada
 WHERE le.id_lote_entrada > :desde
 GROUP BY le.id_lote_entrada, le.numero_caixa, le.quantidade
 ORDER BY le.id_lote_entrada;
\echo 'vorda_pcp.controle_parada_producao (stops):'
SELECT c.estacao_trabalho AS "estação", c.operador AS "operador", c.id_tabela_pcp AS "OP",
       to_char(c.data_hora_inicio, 'DD/MM/YYYY HH24:MI:SS') AS "início",
       to_char(c.data_hora_final, 'DD/MM/YYYY HH24:MI:SS') AS "fim",
       cp.descricao AS "categoria", m.descricao AS "motivo"
  FROM vorda_pcp.controle_parada_producao c
  LEFT JOIN vorda_pcp.categoria_parada_motivo m ON m.id_categoria_parada_motivo = c.id_categoria_parada_motivo
  LEFT JOIN vorda_pcp.categoria_parada cp ON cp.id_categoria_parada = m.id_categoria_parada
 WHERE c.id_controle_parada_producao > :desde_parada
 ORDER BY c.id_controle_parada_producao;
SQL
) || echo "demo: the session's automatic production, internal labels and stops could not be listed"
labels=(out/labels/caixa-*.prn)
if [ -e "${labels[0]}" ]; then
  echo "demo: labels received by the printer port (out/labels/TERMINAL01.prn), one file each:"
  for f in "${labels[@]}"; do printf '  %s (%s bytes)\n' "$f" "$(wc -c < "$f")"; done
else
  echo "demo: no label reached the printer port"
fi
# The pallet labels the session printed, with their PNG previews when the renderer is installed.
pallets=(out/labels/pallet-*.zpl)
if [ -e "${pallets[0]}" ]; then
  if [ -d "$state/label-preview/node_modules" ] && command -v node >/dev/null; then
    NODE_PATH=$state/label-preview/node_modules node tools/label-preview/preview.js "${pallets[@]}" || true
  fi
  echo "demo: pallet labels printed in this session:"
  for f in out/labels/pallet-*; do printf '  %s (%s bytes)\n' "$f" "$(wc -c < "$f")"; done
fi
exit "$rc"
