#!/usr/bin/env bash
# End-to-end tests of the desktop executable: the real WebKitGTK shell under Xvfb, inside a
# network namespace with no network at all, with a temporary XDG_DATA_HOME.
#
#  - nook-probe (the shell with a test script in its page) checks the page, the policy, the
#    command channel, the store, the opener's refusals and orrin-shell, and, with real X drags
#    as the gesture and a real sound server (PulseAudio with a null sink), that the music's clock
#    keeps to the wall clock and its sound reaches the sink without a gap; a second run checks the
#    stored value survived the restart and that the sandbox variable switches the channel, then
#    quits with large saves queued: the window goes before they are written, and none is lost
#  - a page whose web process keeps dying is reloaded, then replaced by the failure text; kills
#    from outside leave Mesa's shader cache on, a crash at start-up turns it off
#  - nook itself: the window's first frame after it maps is #121214, never white
#  - nook without a display, or without a data directory, fails with its start-up text and
#    status 101
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target nook nook-probe nook-window-grab nook-window-watch nook-x-drag >/dev/null

tmp=$(mktemp -d)
pulse_pid= recorder_pid=
stop_sound() {
  [[ -n "$recorder_pid" ]] && kill "$recorder_pid" 2>/dev/null && wait "$recorder_pid" 2>/dev/null
  [[ -n "$pulse_pid" ]] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  recorder_pid= pulse_pid=
}
trap 'stop_sound || true; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache NO_AT_BRIDGE=1
export NOOK_WINDOW_GRAB=build/native/shell/nook-window-grab
export NOOK_WINDOW_WATCH=build/native/shell/nook-window-watch
unset APP_SANDBOX_CONTAINER_ID
failures=0

pass() { echo "ok - $1"; }
fail() {
  echo "not ok - $1"
  failures=$((failures + 1))
}

# No network: a fresh network namespace has only a loopback device, and it is down.
if ! unshare --net --map-root-user true 2>/dev/null; then
  echo "not ok - the shell tests need a network namespace (unshare --net --map-root-user)"
  exit 1
fi
# A command on its own X display (xvfb-run stops the server afterwards), with no network.
offline_display() { unshare --net --map-root-user -- xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }

# Runs the probe and turns its JSON lines into test results. With PROBE_WATCH=<file> set, the
# probe runs under watched.sh, which writes there when its window mapped and went; with
# PROBE_DRAGS=1 set, beside nook-x-drag, whose real pointer presses count as gestures.
probe() {
  local name=$1
  shift
  local log=$tmp/probe-$name.txt
  local status=0
  local wrap=()
  [[ -n "${PROBE_WATCH:-}" ]] && wrap=(bash tests/shell/watched.sh "$PROBE_WATCH")
  [[ -n "${PROBE_DRAGS:-}" ]] && wrap=(bash tests/shell/with_drags.sh)
  offline_display timeout 120 "${wrap[@]}" build/native/shell/nook-probe tests/shell/probe.js "$@" >"$log" 2>&1 ||
    status=$?
  local checks
  checks=$(grep '^{' "$log" | jq -r 'select(.check) | (if .ok then "ok" else "not ok" end) + " - " + .check +
    (if .ok then "" else ": " + (.detail | tojson) end)' || true)
  [[ -n "$checks" ]] && echo "$checks"
  failures=$((failures + $(grep -c '^not ok' <<<"$checks" || true)))
  if grep -q '^{"done":true}' "$log" && ((status == 0)); then pass "probe $name ran to the end and exited 0"; else
    fail "probe $name ran to the end and exited 0 (status $status, log: $(tail -5 "$log" | tr '\n' ' '))"
  fi
}

# A real sound server for the web view: PulseAudio with a null sink at the track's rate, reached
# only through its socket (no network, no D-Bus), and a recording of what reaches the sink.
sound=$tmp/sound
mkdir -p "$sound"
HOME=$sound XDG_RUNTIME_DIR=$sound pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-null-sink sink_name=nook rate=44100 channels=2" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$sound/native" >"$sound/server.txt" 2>&1 &
pulse_pid=$!
export PULSE_SERVER=unix:$sound/native
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
parec -d nook.monitor --rate=44100 --channels=2 --format=s16le --raw --latency-msec=20 >"$sound/heard.raw" &
recorder_pid=$!

# The write run plays the music: real drags across the window are the gesture that starts it.
value="kept across restarts $$"
PROBE_DRAGS=1 probe write phase=write channel=direct "value=$value"
kill "$recorder_pid" && wait "$recorder_pid" 2>/dev/null || true
# The loop run plays a 2 s stand-in loop (a cosine at 441 Hz, half of full scale, at its peak
# where it wraps) for five wraps: heard without a gap, and with no step larger than its own.
parec -d nook.monitor --rate=44100 --channels=2 --format=s16le --raw --latency-msec=20 >"$sound/loop.raw" &
recorder_pid=$!
PROBE_DRAGS=1 probe loop phase=loop
stop_sound
unset PULSE_SERVER
loop_heard=$(node tests/shell/heard.mjs "$sound/loop.raw")
# Its own largest step at the default volume's gain of 0.25, with a margin for rounding.
own_step=$(node -e 'console.log(0.5 * 0.25 * 2 * Math.sin(Math.PI / 100) * 1.05)')
if jq -e --argjson own "$own_step" '.soundingSeconds >= 8 and .longestSilenceMs < 1 and .largestStep < $own' \
  <<<"$loop_heard" >/dev/null; then
  pass "the music loops without a gap or a click at the wrap"
else
  fail "the music loops without a gap or a click at the wrap ($loop_heard; own step $own_step)"
fi

# While the music played, the sink heard it without a gap: as long as the probe measured the
# clock for, with no silence in it longer than a few frames and no quiet 100 ms.
heard=$(node tests/shell/heard.mjs "$sound/heard.raw")
if jq -e '.soundingSeconds >= 4 and .quietestRms > 0.002 and .longestSilenceMs < 10' <<<"$heard" >/dev/null; then
  pass "the music reaches the sound server without a gap while it plays"
else
  fail "the music reaches the sound server without a gap while it plays ($heard; server: $(tail -2 "$sound/server.txt" | tr '\n' ' '))"
fi

store=$XDG_DATA_HOME/example.mossmellow.nook/game.json
if jq -e --arg v "$value" '.["nook.probe"] == $v' "$store" >/dev/null 2>&1 &&
  grep -q '^  "nook.probe": ' "$store"; then
  pass "game.json holds the value with two-space indentation"
else
  fail "game.json holds the value with two-space indentation ($(cat "$store" 2>&1))"
fi

# What the application creates is the user's alone (mode 0700, as the XDG base directory rules
# ask), XDG_DATA_HOME itself included since it did not exist; WebKit's IndexedDB files lie inside.
# The cache directory is there before the web view starts, so Mesa makes its own below it.
modes=$(stat -c %a "$XDG_DATA_HOME" "$XDG_DATA_HOME/example.mossmellow.nook" "$XDG_CACHE_HOME/example.mossmellow.nook" \
  "$XDG_CACHE_HOME/example.mossmellow.nook/mesa-shaders" 2>&1 | tr '\n' ' ')
idb=$(find "$XDG_DATA_HOME/example.mossmellow.nook" -name 'IndexedDB.sqlite3' | head -1)
if [[ "$modes" == "700 700 700 700 " && -n "$idb" ]]; then
  pass "the data and cache directories are 0700, and the IndexedDB files lie inside"
else
  fail "the data and cache directories are 0700, and the IndexedDB files lie inside (modes: $modes; IndexedDB: ${idb:-none})"
fi
if ! grep -q "Failed to create .*mesa-shaders" "$tmp/probe-write.txt"; then
  pass "on a fresh home Mesa finds the application's cache directory"
else
  fail "on a fresh home Mesa finds the application's cache directory ($(grep -m1 "Failed to create" "$tmp/probe-write.txt"))"
fi

quit_stores=10
APP_SANDBOX_CONTAINER_ID= PROBE_WATCH=$tmp/watch.txt probe read phase=read channel=mac-app-store "value=$value" \
  quitStores=$quit_stores

# The read run quit with five saves of each large store queued. The window must have gone
# while they were still being written (some file is newer than the moment it unmapped), and
# every file must hold the last round.
data=$XDG_DATA_HOME/example.mossmellow.nook
nanoseconds() { tr -d . <<<"$1"; }
unmapped=$(awk '$1 == "unmapped" { print $2 }' "$tmp/watch.txt")
newest=0
final=0
for ((i = 0; i < quit_stores; i++)); do
  file=$data/quit-$i.json
  [[ -f "$file" ]] || continue
  written=$(nanoseconds "$(stat -c %.9Y "$file")")
  ((written > newest)) && newest=$written
  jq -e '.round == 5 and (.bulk | length) == 1000000' "$file" >/dev/null 2>&1 && final=$((final + 1))
done
if [[ -n "$unmapped" ]] && ((newest > $(nanoseconds "$unmapped"))); then
  pass "on quit the window goes before the queued saves are written"
else
  fail "on quit the window goes before the queued saves are written (watcher: $(tr '\n' ' ' <"$tmp/watch.txt"); newest file $newest)"
fi
if ((final == quit_stores)); then
  pass "every store queued for saving at quit holds its last value"
else
  fail "every store queued for saving at quit holds its last value ($final of $quit_stores do)"
fi

# The runs above drew the game: Mesa kept its compiled shaders in the application's cache.
cache=$XDG_CACHE_HOME/example.mossmellow.nook
if [[ -n "$(find "$cache/mesa-shaders" -type f 2>/dev/null | head -1)" ]] && [[ ! -e "$cache/mesa-shaders-off" ]]; then
  pass "Mesa keeps the page's compiled shaders in the application's cache directory"
else
  fail "Mesa keeps the page's compiled shaders in the application's cache directory ($(ls -R "$cache" 2>&1 | head -5 | tr '\n' ' '))"
fi

# The page's web process dies (killed from here): the page is loaded again, and once it has died
# four times in a row the window shows the plain failure text instead of looping. Kills from
# outside say nothing about Mesa's shader cache, which stays on; a crash of the web process itself
# during start-up turns it off for the web processes after it and for later starts.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}
named() { for p in $(descendants "$1"); do [[ "$(cat "/proc/$p/comm" 2>/dev/null)" == "$2" ]] && echo "$p"; done; }
# crash_run <log> <signal> <deaths>: sends the signal to the page's web process at each of the
# first <deaths> loads; after_crash is the shader cache's environment of the second web process.
crash_run() {
  local log=$1 signal=$2 deaths=$3 n p runner
  offline_display timeout 120 build/native/shell/nook-probe tests/shell/probe.js phase=crash >"$log" 2>&1 &
  runner=$!
  loads() { grep -c '^{"loaded"' "$log" || true; }
  await_loads() { for _ in $(seq 600); do (($(loads) >= $1)) && return 0; sleep 0.05; done; return 1; }
  after_crash=""
  for ((n = 1; n <= deaths; n++)); do
    await_loads "$n" || break
    for p in $(named "$runner" WebKitWebProces); do
      ((n == 2)) && after_crash=$(tr '\0' '\n' <"/proc/$p/environ" | grep '^MESA_SHADER_CACHE' | tr '\n' ' ')
      kill "-$signal" "$p"
    done
  done
  await_loads $((deaths + 1)) || true
  if ((deaths < 2)); then
    for p in $(named "$runner" WebKitWebProces); do
      after_crash=$(tr '\0' '\n' <"/proc/$p/environ" | grep '^MESA_SHADER_CACHE' | tr '\n' ' ')
    done
  fi
  for p in $(named "$runner" nook-probe); do kill "$p"; done
  wait "$runner" 2>/dev/null || true
}

crash_log=$tmp/probe-crash.txt
crash_run "$crash_log" KILL 4
loads=$(grep -c '^{"loaded"' "$crash_log" || true)
pages=$(grep '^{"loaded"' "$crash_log" | jq -r '.text' | cut -c1-40 | tr '\n' '|')
if ((loads == 5)) && [[ "$(grep '^{"loaded"' "$crash_log" | tail -1 | jq -r .text)" == "Mossmellow stopped working. Please quit it and start it again." ]] &&
  (($(grep -c '^{"loaded":"nook://app/game/index.html"' "$crash_log") == 5)); then
  pass "a page whose web process dies is loaded again three times, then the window says it stopped working"
else
  fail "a page whose web process dies is loaded again, then the failure text shows (pages: $pages; $(grep -v '^{' "$crash_log" | tail -3 | tr '\n' ' '))"
fi
if [[ "${after_crash:-}" == *"MESA_SHADER_CACHE_DIR="* && "${after_crash:-}" != *"DISABLE"* && ! -e "$cache/mesa-shaders-off" ]] &&
  (($(grep -c "web process ended (killed or exited)" "$crash_log") == 4)); then
  pass "web processes killed from outside, even at start-up, leave Mesa's shader cache on"
else
  fail "web processes killed from outside leave Mesa's shader cache on (web process: ${after_crash:-}; marker: $(cat "$cache/mesa-shaders-off" 2>&1); $(grep "web process ended" "$crash_log" | sort | uniq -c | tr '\n' ' '))"
fi

abort_log=$tmp/probe-abort.txt
ulimit -c 0  # the aborted web process leaves no core file behind
crash_run "$abort_log" ABRT 1
version=$(jq -r .version config/product.json)
if [[ "${after_crash:-}" == *"MESA_SHADER_CACHE_DISABLE=true"* && "$(cat "$cache/mesa-shaders-off" 2>/dev/null)" == "$version" ]] &&
  grep -q "web process ended (crashed)" "$abort_log" && grep -q "shader disk cache is off from now on for this version" "$abort_log"; then
  pass "after the web process crashes at start-up it starts again without Mesa's shader cache, and later starts of this version too"
else
  fail "after a crash at start-up Mesa's shader cache is off (web process: ${after_crash:-}; marker: $(cat "$cache/mesa-shaders-off" 2>&1); $(grep "web process ended" "$abort_log" | tr '\n' ' '))"
fi

result=$(offline_display bash tests/shell/first_frame.sh "$tmp")
if [[ "$result" == "grab 0 alive 1" ]]; then
  pass "nook's window shows #121214 from the moment it maps, never white"
else
  fail "nook's first frames ($result): $(head -3 "$tmp/grab.txt" | tr '\n' ' ') $(head -3 "$tmp/nook.err")"
fi

# The room is scaled up without smoothing in the window too: every pixel of it is a colour of
# its colour table (four light levels of each palette colour).
unshare --net --map-root-user -- bash tests/shell/screens.sh "$tmp/screens" >/dev/null 2>&1 || true
table=$((4 * $(jq '.bases | length' build/content/palette.json)))
colours=$(node tests/shell/stage_colours.mjs "$tmp/screens/none.png" 2>&1)
if [[ "$colours" =~ ^[0-9]+$ ]] && ((colours <= table)); then
  pass "the window shows the room's pixels unsmoothed ($colours colours, the table has $table)"
else
  fail "the window shows the room's pixels unsmoothed ($colours colours where the table has $table)"
fi

status=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY build/bin/nook 2>&1 >/dev/null) || status=$?
if [[ $status -eq 101 && "$err" == "failed to start the game shell: cannot open the display" ]]; then
  pass "without a display nook fails with its start-up text and status 101"
else
  fail "without a display nook fails with its start-up text and status 101 (status $status: $err)"
fi

status=0
err=$(env -u HOME -u XDG_DATA_HOME build/bin/nook 2>&1 >/dev/null) || status=$?
if [[ $status -eq 101 && "$err" == "creating the application context failed: no data directory"* ]]; then
  pass "without a data directory nook fails building its description, status 101"
else
  fail "without a data directory nook fails building its description, status 101 (status $status: $err)"
fi

if ((failures)); then
  echo "shell tests: $failures failed"
  exit 1
fi
echo "shell tests: all passed"
