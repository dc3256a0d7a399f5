#!/usr/bin/env bash
# One start of the game (nook-probe), the game of another build (the nook-probe NOOK_BENCH_PROBE
# names) or the baseline window under the display this runs in; prints key=value lines for
# tools/bench/run.sh.
#   desktop_run.sh game|before|baseline <settle-seconds> <window-seconds> <out-dir>
set -uo pipefail
what=$1 settle=$2 window=$3 out=$4
probe=tools/bench/frame-probe.js
grab=build/native/shell/nook-window-grab
if [[ $what == game ]]; then
  title=Mossmellow cmd=(build/native/shell/nook-probe "$probe")
elif [[ $what == before ]]; then
  title=Mossmellow cmd=("$NOOK_BENCH_PROBE" "$probe")
else
  title="Mossmellow baseline" cmd=(build/native/tools/bench/nook-baseline "$probe")
fi

source "$(dirname "$0")/process_tree.sh"
# CPU ticks of a process (all threads), or of one thread with a second argument.
ticks() { awk '{print $14 + $15}' "/proc/$1${2:+/task/$2}/stat" 2>/dev/null || echo 0; }
tree_ticks() {
  local sum=0 pid
  for pid in $(tree "$1"); do sum=$((sum + $(ticks "$pid"))); done
  echo "$sum"
}
web_process() {
  local pid
  for pid in $(tree "$1"); do
    [[ $(cat /proc/"$pid"/comm 2>/dev/null) == WebKitWebProces* ]] && { echo "$pid"; return; }
  done
}
frames_now() { grep -o '"bench":"frames","count":[0-9]*' "$out/stdout" | tail -1 | grep -o '[0-9]*$' || echo 0; }

"$grab" "$title" 8000 121214 >"$out/grab" &
grabber=$!
until grep -q watching "$out/grab" 2>/dev/null; do sleep 0.01; done
start=$(date +%s%3N)
"${cmd[@]}" >"$out/stdout" 2>/dev/null &
app=$!
peak=0
sample_peak() { local p; p=$(tree_kib "$app" Pss); ((p > peak)) && peak=$p; }
# Until the room is drawn (the baseline: its first counted frame), then settled.
for _ in $(seq 600); do
  sample_peak
  if [[ $what != baseline ]]; then grep -q 'first frame drawn' "$out/stdout" && break
  else grep -q '"bench":"frames"' "$out/stdout" && break; fi
  sleep 0.1
done
# The window sampler runs for its 8 s; frames are counted after it has stopped.
while kill -0 "$grabber" 2>/dev/null; do sample_peak; sleep 0.5; done
for _ in $(seq $((settle * 2))); do sample_peak; sleep 0.5; done
web=$(web_process "$app")
c0=$(tree_ticks "$app") w0=$(ticks "$web" "$web") a0=$(ticks "$web") u0=$(ticks "$app") f0=$(frames_now) t0=$(date +%s%3N)
for _ in $(seq $((window * 2))); do sample_peak; sleep 0.5; done
c1=$(tree_ticks "$app") w1=$(ticks "$web" "$web") a1=$(ticks "$web") u1=$(ticks "$app") f1=$(frames_now) t1=$(date +%s%3N)
pss=$(tree_kib "$app" Pss)
# The web process's PSS by kind of mapping (the malloc heap, other anonymous memory such as the
# JavaScript heap, the core's memory and compiled code, mapped files such as libraries, memory
# shared with the UI process), and the other processes' together.
web_split=$(awk '/^[0-9a-f]+-[0-9a-f]+ / {n = $6; k = n == "" ? "anon" : n == "[heap]" ? "heap" : n ~ /^\/(memfd:|SYSV|dev\/shm)/ ? "shared" : n ~ /^\[/ ? "anon" : "files"}
  /^Pss:/ {s[k] += $2} END {printf "heap=%d\nanon=%d\nfiles=%d\nshared=%d\n", s["heap"] / 1024, s["anon"] / 1024, s["files"] / 1024, s["shared"] / 1024}' \
  "/proc/$web/smaps" 2>/dev/null)
web_pss=$(awk '/^Pss:/ {print $2}' "/proc/$web/smaps_rollup" 2>/dev/null)
wait "$grabber" 2>/dev/null
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
hz=$(getconf CLK_TCK)
mapped=$(awk '/^mapped/ {print $2}' "$out/grab")
painted=$(awk '/^frame/ && $3 < 0.999 {print $2; exit}' "$out/grab")
[[ -n $mapped && -n $painted ]] && echo "paint=$((mapped - start + painted))"
nav=$(grep -o '"bench":"navigation","ms":[0-9.]*' "$out/stdout" | grep -o '[0-9.]*$')
drawn=$(grep -o 'first frame drawn [0-9.]*' "$out/stdout" | grep -o '[0-9.]*$')
[[ -n $nav && -n $drawn ]] && echo "room=$(awk -v a="$nav" -v b="$drawn" 'BEGIN {printf "%.0f", a + b}')"
loaded=$(grep -o 'bundle [^ ]* loaded: [0-9]* files in [0-9.]* ms' "$out/stdout" | grep -o '[0-9.]* ms' | grep -o '[0-9.]*')
[[ -n $loaded ]] && echo "loaded=$loaded"
files=$(grep -o 'loaded in [0-9.]* ms' "$out/stdout" | head -1 | grep -o '[0-9.]*')
[[ -n $files ]] && echo "files=$files"
frames=$((f1 - f0))
echo "fps=$(awk -v f=$frames -v t=$((t1 - t0)) 'BEGIN {printf "%.1f", f * 1000 / t}')"
echo "cpu=$(awk -v c=$((c1 - c0)) -v f=$frames -v hz="$hz" 'BEGIN {printf "%.2f", f ? c * 1000 / hz / f : 0}')"
echo "main=$(awk -v c=$((w1 - w0)) -v f=$frames -v hz="$hz" 'BEGIN {printf "%.2f", f ? c * 1000 / hz / f : 0}')"
echo "webcpu=$(awk -v c=$((a1 - a0)) -v f=$frames -v hz="$hz" 'BEGIN {printf "%.2f", f ? c * 1000 / hz / f : 0}')"
echo "uicpu=$(awk -v c=$((u1 - u0)) -v f=$frames -v hz="$hz" 'BEGIN {printf "%.2f", f ? c * 1000 / hz / f : 0}')"
echo "pss=$((pss / 1024))"
echo "webpss=$((${web_pss:-0} / 1024))"
echo "otherpss=$(((pss - ${web_pss:-0}) / 1024))"
sed 's/^/web/' <<<"$web_split"
echo "peak=$((peak / 1024))"
grep -o 'start-up: [^"]*' "$out/stdout" | sed 's/^/steps=/' | head -1
exit 0
