#!/usr/bin/env bash
# Cold starts of the desktop window, many of them, to count the rare start-ups whose core traps
# or judges the carried bundle wrongly. Each start has an empty home of its own (no cache, no
# saved content, no shader cache) and no network, and ends a second after the room is first
# drawn. The builds named are started in turn, round after round, by several workers side by
# side, each with its own display, so every build meets the same load; the summary then gives
# each build's counts, the chance that a difference to the first build is luck (Fisher's exact
# test) and the start-up figures under that load. It prints, never judges.
#   bash tools/bench/cold_starts.sh [--rounds n] [--jobs j] [--out dir] label=nook-probe[,NAME=value...] ...
# A label's nook-probe is any build's (cmake --build build/native --target nook-probe); the
# executable holds its page, so a copy of it is a frozen build to compare against. The pairs after
# it are environment settings for that build's starts only (JSC_... for the web process's engine,
# which it inherits), e.g. o1=build/native/shell/nook-probe,JSC_useWasmOSR=false.
#   node tools/bench/cold_starts.mjs summary <dir> ...   the summary again, of one or more runs
# A file named stop in the run's directory ends it after the starts under way.
set -euo pipefail
cd "$(dirname "$0")/../.."
here=tools/bench

if [[ ${1:-} == --worker ]]; then
  # One worker, inside its own network namespace: a display, then its share of the starts.
  worker=$2 jobs=$3 out=$4 settle=$5
  # The socket files of displays are shared with everyone outside this namespace too, so the
  # display is one that no socket or lock names yet; each worker counts from its own number.
  display=$((3700 + worker))
  while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + jobs)); done
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:$display
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  home=$(mktemp -d)
  while read -r index label probe round settings; do
    [[ -e $out/stop ]] && break
    rm -rf "$home" && mkdir -m 700 "$home"
    log=$out/starts/$index.out
    set +e
    IFS=, read -r -a extra <<<"${settings:-}"
    env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR "${extra[@]}" HOME="$home" XDG_DATA_HOME="$home/data" \
      XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
      timeout -k 5 60 "$probe" "$here/cold-start-probe.js" settleMs="$settle" >"$log" 2>"$log.err"
    status=$?
    set -e
    echo "$(node "$here/cold_starts.mjs" classify "$log") label=$label round=$round worker=$worker exit=$status" \
      >>"$out/results-$worker"
    # Only a start that went wrong keeps its output, to be read.
    if grep -q 'outcome=ok' <(tail -1 "$out/results-$worker") && ((status == 0)); then rm -f "$log" "$log.err"; fi
  done < <(awk -v w="$worker" -v j="$jobs" '(NR - 1) % j == w' "$out/jobs")
  rm -rf "$home"
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null || true
  exit 0
fi

rounds=100 jobs=6 out="" settle=1000
builds=()
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --out) out=$2; shift ;;
    --settle) settle=$2; shift ;;
    *=*) builds+=("$1") ;;
    *) echo "usage: bash tools/bench/cold_starts.sh [--rounds n] [--jobs j] [--out dir] label=nook-probe[,NAME=value...] ..." >&2; exit 2 ;;
  esac
  shift
done
((${#builds[@]})) || { echo "cold_starts.sh: name at least one label=nook-probe" >&2; exit 2; }
for build in "${builds[@]}"; do
  probe=${build#*=} probe=${probe%%,*}
  [[ -x $probe ]] || { echo "cold_starts.sh: $probe is not an executable" >&2; exit 2; }
done
out=${out:-build/cold-starts/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out/starts"
out=$(cd "$out" && pwd)

# The builds take turns, and the first of each round moves on by one, so no build always starts
# first or last in its round.
count=${#builds[@]}
for round in $(seq "$rounds"); do
  for k in $(seq 0 $((count - 1))); do
    build=${builds[$(((round + k) % count))]}
    rest=${build#*=} probe=${rest%%,*} settings=""
    [[ $rest == *,* ]] && settings=${rest#*,}
    echo "$(((round - 1) * count + k)) ${build%%=*} $(realpath "$probe") $round $settings"
  done
done >"$out/jobs"
printf '%s\n' "${builds[@]%%=*}" >"$out/builds"

export NO_AT_BRIDGE=1
unset APP_SANDBOX_CONTAINER_ID
workers=()
for worker in $(seq 0 $((jobs - 1))); do
  nice -n 10 unshare --net --map-root-user -- bash "$0" --worker "$worker" "$jobs" "$out" "$settle" &
  workers+=($!)
done
wait "${workers[@]}"
node "$here/cold_starts.mjs" summary "$out"
