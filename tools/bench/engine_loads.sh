#!/usr/bin/env bash
# The core's bundle loading alone in JavaScriptCore's shell (the engine of the desktop window),
# many times over: a fresh core per run, no page, no display. It shows whether the rare trap or
# wrong verdict of the window's start-ups comes without the page, and screens builds and engine
# settings far faster than cold starts do. Every build named runs in a loop of its own, all at
# the same time, so they meet the same load; the summary is tools/bench/cold_starts.mjs's.
#   bash tools/bench/engine_loads.sh [--runs n] [--out dir] label=nook-core.mjs[,NAME=value...] ...
# A label's nook-core.mjs has its nook-core.wasm beside it (build/wasm/core/web, or a copy); the
# pairs after it are engine settings (JSC_...) for that loop only. Each loop has the settings the
# desktop shell gives the engine unless it names them itself.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/bench/engine_loops.sh
engine_args engine_loads.sh 'label=nook-core.mjs' "$@"
[[ -f build/web/bundle/manifest.json ]] || { echo "engine_loads.sh: build/web/bundle is missing; run tools/build.sh" >&2; exit 2; }
out=${out:-build/engine-loads/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
printf '%s\n' "${builds[@]%%=*}" >"$out/builds"
bundle=$(realpath build/web/bundle)

loops=()
for build in "${builds[@]}"; do
  label=${build%%=*} rest=${build#*=}
  IFS=, read -r -a parts <<<"$rest"
  module=$(realpath "${parts[0]}")
  [[ -f $module && -f ${module%.mjs}.wasm ]] || { echo "engine_loads.sh: ${parts[0]} or its .wasm is missing" >&2; exit 2; }
  settings=("${engine_settings[@]}" "${parts[@]:1}")
  env "${settings[@]}" nice -n 10 jsc -m tools/bench/engine-loads.mjs -- "$label" "$module" "$bundle" "$runs" \
    >"$out/results-$label" 2>"$out/errors-$label" &
  loops+=($!)
done
wait "${loops[@]}"
node tools/bench/cold_starts.mjs summary "$out"
