#!/usr/bin/env bash
# The engine's fault in its smallest form: the core's JSON reader alone (core/content/json.cpp and
# tools/bench/engine-reader/reader_digest.cpp, compiled and linked as the core is), in
# JavaScriptCore's shell, a fresh instance per run reading the bundle's description files. Every
# build named runs in a loop of its own, all at the same time; the summary is
# tools/bench/cold_starts.mjs's.
#   bash tools/bench/engine_reader.sh [--runs n] [--out dir] label=wasm|js[,NAME=value...] ...
# wasm or js: the exceptions' form (-fwasm-exceptions, as the core is built, or -fexceptions);
# the pairs after it change that build or its engine:
#   cflags=FLAG   one more flag for compiling both units, after the core's -O2 -fno-rtti
#                 (so cflags=-O1 replaces the optimisation level); repeat it for more flags
#   ldflags=FLAG  one more flag for the link, after the core's -Oz (ldflags=-O1: the link
#                 leaves the module as the compiler made it)
#   wasm-opt=ARG  one argument for a run of the module optimiser over the linked module, to
#                 try its passes one by one (with ldflags=-O1, the link's own passes are
#                 --post-emscripten -Oz --low-memory-unused --zero-filled-memory)
#   json=FILE     the reader's source in place of core/content/json.cpp, e.g. an older one
#                 (git show REV:core/content/json.cpp >FILE) to run beside the current one
#   node          runs the same in Node (V8) instead, for comparison
#   JSC_...=value an engine setting for that loop only, over the ones the desktop shell gives
#                 the engine (four compiler threads, no inlining in the optimising tier)
# e.g. base=wasm o1=wasm,cflags=-O1 plain=wasm,cflags=-mno-sign-ext,ldflags=-mno-sign-ext
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/bench/engine_loops.sh
engine_args engine_reader.sh 'label=wasm|js' "$@"
[[ -d build/content && -d build/wasm/third-party-include ]] || { echo "engine_reader.sh: run tools/build.sh first" >&2; exit 2; }
export NODE_PATH=/usr/share/nodejs
# The flags of the core's load-time units and of its module's link, and the arm's own after them.
build_reader() {
  local dir=build/engine-reader/$1 flag=$2 cflags=() ldflags=() passes=() part json=core/content/json.cpp
  for part in "${@:3}"; do
    case $part in
      json=*) json=${part#json=} ;;
      cflags=*) cflags+=("${part#cflags=}") ;;
      ldflags=*) ldflags+=("${part#ldflags=}") ;;
      wasm-opt=*) passes+=("${part#wasm-opt=}") ;;
    esac
  done
  mkdir -p "$dir"
  em++ -std=c++20 -O2 -fno-rtti "$flag" "${cflags[@]}" -Icore -isystem build/wasm/third-party-include \
    -c tools/bench/engine-reader/reader_digest.cpp -o "$dir/reader_digest.o"
  em++ -std=c++20 -O2 -fno-rtti "$flag" "${cflags[@]}" -Icore -isystem build/wasm/third-party-include \
    -x c++ -c "$json" -o "$dir/json.o"
  em++ "$flag" -Oz "${ldflags[@]}" "$dir/reader_digest.o" "$dir/json.o" -o "$dir/reader.mjs" \
    -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createReader -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 \
    -sINITIAL_MEMORY=33554432 -sFILESYSTEM=0 -sEXPORTED_FUNCTIONS=_reader_digest,_malloc,_free
  if ((${#passes[@]})); then
    wasm-opt "${passes[@]}" --enable-exception-handling --enable-mutable-globals "$dir/reader.wasm" -o "$dir/reader.wasm"
  fi
}
# Each build once, all at the same time.
compiles=()
for build in "${builds[@]}"; do
  label=${build%%=*} rest=${build#*=}
  IFS=, read -r -a parts <<<"$rest"
  [[ ${parts[0]} == wasm || ${parts[0]} == js ]] || { echo "engine_reader.sh: $build: wasm or js" >&2; exit 2; }
  [[ ${parts[0]} == wasm ]] && flag=-fwasm-exceptions || flag=-fexceptions
  build_reader "$label" "$flag" "${parts[@]:1}" &
  compiles+=($!)
done
for compile in "${compiles[@]}"; do wait "$compile" || { echo "engine_reader.sh: a build failed" >&2; exit 1; }; done
out=${out:-build/engine-reader/runs-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
printf '%s\n' "${builds[@]%%=*}" >"$out/builds"
mapfile -t texts < <(find "$(realpath build/content)" -name '*.json' | sort)

loops=()
for build in "${builds[@]}"; do
  label=${build%%=*} rest=${build#*=}
  IFS=, read -r -a parts <<<"$rest"
  settings=("${engine_settings[@]}")
  engine=(jsc -m tools/bench/engine-reader/runs.mjs --)
  for part in "${parts[@]:1}"; do
    case $part in
      node) engine=(node tools/bench/engine-reader/in-node.mjs) ;;
      cflags=* | ldflags=* | wasm-opt=* | json=*) ;;
      *) settings+=("$part") ;;
    esac
  done
  env "${settings[@]}" nice -n 10 "${engine[@]}" "$label" \
    "$(realpath "build/engine-reader/$label/reader.mjs")" "$runs" "${texts[@]}" \
    >"$out/results-$label" 2>"$out/errors-$label" &
  loops+=($!)
done
wait "${loops[@]}"
node tools/bench/cold_starts.mjs summary "$out"
