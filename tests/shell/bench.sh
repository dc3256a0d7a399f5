#!/usr/bin/env bash
# Figures of the desktop executable, printed, never judged: its size, its peak memory with the
# game page open (PSS summed over nook and every WebKit process it starts), and the time from
# start to the page's first paint (median of RUNS runs). Runs offline under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target nook nook-window-grab >/dev/null
RUNS=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache NO_AT_BRIDGE=1
unset APP_SANDBOX_CONTAINER_ID
offline_display() { unshare --net --map-root-user -- xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

size=$(stat -c %s build/bin/nook)
strip -o "$tmp/nook-stripped" build/bin/nook
stripped=$(stat -c %s "$tmp/nook-stripped")
blob=$(stat -c %s build/native/shell/embedded/embedded_files.bin)
echo "executable: $size bytes ($stripped stripped), of which the compressed site is $blob bytes"

# Memory: sample nook's process tree every 100 ms for 10 s with the game page open.
cat >"$tmp/memory.sh" <<'INNER'
tree() {
  local pid=$1 child
  echo "$pid"
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do tree "$child"; done
}
build/bin/nook 2>/dev/null &
nook=$!
peak=0 detail=""
for _ in $(seq 100); do
  sum=0 line=""
  for pid in $(tree "$nook"); do
    pss=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
    sum=$((sum + ${pss:-0}))
    line+=" $(cat /proc/"$pid"/comm 2>/dev/null)=${pss:-0}kB"
  done
  if ((sum > peak)); then peak=$sum detail=$line; fi
  sleep 0.1
done
kill "$nook"
wait "$nook" 2>/dev/null || true
echo "peak memory with the game page open: $((peak / 1024)) MiB PSS ($detail )"
INNER
offline_display bash "$tmp/memory.sh"

# First paint, on nook itself: the window sampler records when the window maps and every frame
# after; the first frame that is no longer plain #121214 is the page's first paint. The start is
# taken just before the process starts.
cat >"$tmp/paint.sh" <<'INNER'
grab=build/native/shell/nook-window-grab
"$grab" Mossmellow 4000 121214 >"$1" &
grabber=$!
until grep -q watching "$1"; do sleep 0.01; done
start=$(date +%s%3N)
build/bin/nook 2>/dev/null &
nook=$!
wait "$grabber"
kill "$nook"
wait "$nook" 2>/dev/null
echo "$start"
INNER
maps=() paints=()
for _ in $(seq "$RUNS"); do
  rm -rf "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
  start=$(offline_display bash "$tmp/paint.sh" "$tmp/frames.txt")
  mapped=$(awk '/^mapped/ {print $2}' "$tmp/frames.txt")
  painted=$(awk '/^frame/ && $3 < 0.999 {print $2; exit}' "$tmp/frames.txt")
  maps+=($((mapped - start)))
  paints+=($((mapped - start + ${painted:-999999})))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
echo "start to window mapped: median $(median "${maps[@]}") ms of $RUNS runs (${maps[*]})"
echo "start to the page's first paint: median $(median "${paints[@]}") ms of $RUNS runs (${paints[*]})"
