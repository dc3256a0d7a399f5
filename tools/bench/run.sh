#!/usr/bin/env bash
# The start-up and frame benchmark: the game against a bare baseline (a WebKitGTK window, and a
# Chromium page, that clear a 160 × 144 WebGL2 canvas every frame), runs interleaved, figures
# printed as medians with their ratio to the baseline. It prints, never judges: compare the
# ratios within one run. Offline under Xvfb with software GL.
#   bash tools/bench/run.sh [--runs n] [--minutes m] [--skip-desktop] [--skip-chromium] [--cores list]
# --minutes is how long the memory run keeps both windows open (PSS and private memory sampled
# every minute).
# --cores holds every process of each run (the display server, the window and its web processes,
# Chromium and its GPU process) to the CPUs `taskset -c` names, e.g. 0-2, the game and the
# baseline alike: how they fare on a machine they share.
# NOOK_BENCH_BEFORE names another checkout, built, whose game is measured in the same runs as a
# third column ("before"), to compare a change within one run.
set -euo pipefail
cd "$(dirname "$0")/../.."
RUNS=5 MINUTES=10 desktop=1 chromium=1 cores=
while (($#)); do
  case $1 in
    --runs) RUNS=$2; shift ;;
    --minutes) MINUTES=$2; shift ;;
    --skip-desktop) desktop=0 ;;
    --skip-chromium) chromium=0 ;;
    --cores) cores=$2; shift ;;
    *) echo "usage: bash tools/bench/run.sh [--runs n] [--minutes m] [--skip-desktop] [--skip-chromium] [--cores list]" >&2; exit 2 ;;
  esac
  shift
done
# The runs' processes, held to --cores when given.
held() { if [[ -n $cores ]]; then taskset -c "$cores" "$@"; else "$@"; fi; }
if [[ -n $cores ]]; then taskset -c "$cores" true || exit 2; echo "held to CPUs $cores"; fi
echo "load: $(uptime)"

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print NR ? a[int((NR + 1) / 2)] : "-"}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b}'; }
before=${NOOK_BENCH_BEFORE:-}
# The other checkout's build must hold what the runs start; its own build script leaves out the probe.
for file in ${before:+"$before/build/native/shell/nook-probe" "$before/build/web/game/index.html"}; do
  [[ -e $file ]] || { echo "NOOK_BENCH_BEFORE: $file is missing; build it there first" \
    "(bash tools/build.sh, then cmake --build build/native --target nook-probe)" >&2; exit 2; }
done
# A figure of the game (and of the build before), of the baseline, and the ratios.
row() {
  if [[ -n $before ]]; then
    printf '| %-52s | %10s | %10s | %10s | %6s | %6s |\n' "$1" "$2" "$3" "$4" "$(ratio "$2" "$3")" "$(ratio "$4" "$3")"
  else
    printf '| %-52s | %10s | %10s | %6s |\n' "$1" "$2" "$3" "$(ratio "$2" "$3")"
  fi
}
header() {
  if [[ -n $before ]]; then
    printf '| %-52s | %10s | %10s | %10s | %6s | %6s |\n' figure game baseline before ratio before
  else
    printf '| %-52s | %10s | %10s | %6s |\n' figure game baseline ratio
  fi
}

# Chromium first: it needs only build/web, which a build can then replace while the desktop
# runs go on.
if ((chromium)); then
  held node tools/bench/chromium.mjs --runs "$RUNS" ${before:+--before "$before/build/web"}
  echo
fi

if ((desktop)); then
  cmake --build build/native --target nook nook-probe nook-window-grab nook-baseline >/dev/null
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  export NO_AT_BRIDGE=1
  unset APP_SANDBOX_CONTAINER_ID
  offline_display() { held unshare --net --map-root-user -- xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }
  declare -A figures
  # One start of $what on the run's home: desktop_run.sh with its settle and window seconds.
  start_once() {
    XDG_DATA_HOME=$tmp/home/data XDG_CACHE_HOME=$tmp/home/cache \
      NOOK_BENCH_PROBE=${before:+$before/build/native/shell/nook-probe} \
      offline_display bash tools/bench/desktop_run.sh "$what" "$1" "$2" "$tmp/out"
  }
  for run in $(seq "$RUNS"); do
    for what in game baseline ${before:+before}; do
      rm -rf "$tmp/home"
      mkdir -p "$tmp/home" "$tmp/out"
      lines=$(start_once 3 10)
      while IFS='=' read -r key value; do
        [[ -z $key ]] && continue
        if [[ $key == steps ]]; then ((run == 1)) && echo "run 1 $what: $value"; continue; fi
        figures[$what.$key]+="$value "
      done <<<"$lines"
      # A second start with the same home, so Mesa's shader cache holds the first one's work.
      lines=$(start_once 0 1)
      while IFS='=' read -r key value; do
        [[ $key == paint || $key == room || $key == peak ]] && figures[$what.again.$key]+="$value "
      done <<<"$lines"
    done
    echo "desktop run $run of $RUNS done"
  done
  m() { median ${figures[$1]:-}; }
  echo
  echo "Desktop window (medians of $RUNS runs)"
  header
  row "start → first painted frame (ms)" "$(m game.paint)" "$(m baseline.paint)" "$(m before.paint)"
  row "start → the room drawn (vs. the first paint) (ms)" "$(m game.room)" "$(m baseline.paint)" "$(m before.room)"
  row "second start → first painted frame (ms)" "$(m game.again.paint)" "$(m baseline.again.paint)" "$(m before.again.paint)"
  row "second start → the room drawn (vs. its first paint) (ms)" "$(m game.again.room)" "$(m baseline.again.paint)" "$(m before.again.room)"
  row "page: bundle loaded, total (ms)" "$(m game.loaded)" - "$(m before.loaded)"
  row "page: of which loading the files (ms)" "$(m game.files)" - "$(m before.files)"
  row "frames per second while idle" "$(m game.fps)" "$(m baseline.fps)" "$(m before.fps)"
  row "CPU per frame, all processes (ms)" "$(m game.cpu)" "$(m baseline.cpu)" "$(m before.cpu)"
  row "web process main thread per frame (ms)" "$(m game.main)" "$(m baseline.main)" "$(m before.main)"
  row "web process, all its threads, per frame (ms)" "$(m game.webcpu)" "$(m baseline.webcpu)" "$(m before.webcpu)"
  row "window process per frame (ms)" "$(m game.uicpu)" "$(m baseline.uicpu)" "$(m before.uicpu)"
  row "PSS of all processes ~20 s after start (MiB)" "$(m game.pss)" "$(m baseline.pss)" "$(m before.pss)"
  row "  of which the web process (MiB)" "$(m game.webpss)" "$(m baseline.webpss)" "$(m before.webpss)"
  row "    its malloc heap (MiB)" "$(m game.webheap)" "$(m baseline.webheap)" "$(m before.webheap)"
  row "    its other anonymous memory (MiB)" "$(m game.webanon)" "$(m baseline.webanon)" "$(m before.webanon)"
  row "    its mapped files (MiB)" "$(m game.webfiles)" "$(m baseline.webfiles)" "$(m before.webfiles)"
  row "    its memory shared with the window (MiB)" "$(m game.webshared)" "$(m baseline.webshared)" "$(m before.webshared)"
  row "  of which the window and network processes (MiB)" "$(m game.otherpss)" "$(m baseline.otherpss)" "$(m before.otherpss)"
  row "peak PSS of all processes (MiB)" "$(m game.peak)" "$(m baseline.peak)" "$(m before.peak)"
  row "second start: peak PSS of all processes (MiB)" "$(m game.again.peak)" "$(m baseline.again.peak)" "$(m before.again.peak)"
  echo "first paint per run, game: ${figures[game.paint]:-}; baseline: ${figures[baseline.paint]:-}"
  echo "room drawn per run: ${figures[game.room]:-}${before:+; before: ${figures[before.room]:-}}"
  echo "nook-core.wasm: $(stat -c %s build/wasm/core/web/nook-core.wasm 2>/dev/null || echo -) bytes" \
    "${before:+(before: $(stat -c %s "$before/build/wasm/core/web/nook-core.wasm" 2>/dev/null || echo -))}"

  if ((MINUTES > 0)); then
    echo
    echo "Memory over $MINUTES minutes (both windows open side by side, all processes of each, MiB)"
    echo "PSS splits each shared page among the processes that map it, and private memory (USS) counts"
    echo "only pages no other process maps: any other WebKit process starting or ending moves both, so"
    echo "run this with no other web view open."
    rm -rf "$tmp/home"
    # Each app starts in its own display; both are sampled at the same moment from out here, and
    # stopped together after the last sample, so neither's exit moves the other's figures.
    cat >"$tmp/memory.sh" <<'INNER'
"$1" 2>/dev/null >/dev/null &
echo $! >"$2"
wait
INNER
    XDG_DATA_HOME=$tmp/home/g/data XDG_CACHE_HOME=$tmp/home/g/cache \
      offline_display bash "$tmp/memory.sh" build/bin/nook "$tmp/pid-game" &
    game=$!
    XDG_DATA_HOME=$tmp/home/b/data XDG_CACHE_HOME=$tmp/home/b/cache \
      offline_display bash "$tmp/memory.sh" build/native/tools/bench/nook-baseline "$tmp/pid-base" &
    base=$!
    for _ in $(seq 100); do [[ -s $tmp/pid-game && -s $tmp/pid-base ]] && break; sleep 0.1; done
    game_app=$(cat "$tmp/pid-game") base_app=$(cat "$tmp/pid-base")
    source tools/bench/process_tree.sh
    mib() { echo $(($(tree_kib "$1" "$2") / 1024)); }
    sleep 60
    for minute in $(seq "$MINUTES"); do
      echo "$minute $(mib "$game_app" Pss) $(mib "$base_app" Pss)" \
        "$(mib "$game_app" 'Private_Clean|Private_Dirty') $(mib "$base_app" 'Private_Clean|Private_Dirty')"
      if ((minute < MINUTES)); then sleep 60; fi
    done >"$tmp/memory"
    kill "$game_app" "$base_app" 2>/dev/null || true
    wait "$game" "$base" 2>/dev/null || true
    awk '{printf "minute %d: PSS game %d, baseline %d, ratio %.2f; private game %d, baseline %d, ratio %.2f\n", $1, $2, $3, $2 / $3, $4, $5, $4 / $5}' "$tmp/memory"
    awk 'NR == 1 {p = $2; u = $4; bp = $3; bu = $5} END {if (p) printf "growth from minute 1 to %d: game PSS %.1f %%, private %.1f %%; baseline PSS %.1f %%, private %.1f %%\n", $1, ($2 - p) * 100 / p, ($4 - u) * 100 / u, ($3 - bp) * 100 / bp, ($5 - bu) * 100 / bu}' "$tmp/memory"
  fi
fi
