#!/usr/bin/env bash
# The shell's input path with real X events, under Xvfb with no network, each with a probe in the
# page that watches what the events do:
#  - nook-x-drag drags across the game window with the XTest pointer: the view turns;
#  - nook-x-keys presses the keys the probe asks for (Shift+Tab, Escape) in an open sheet: the
#    focus stays inside the sheet and goes back to its opener.
# Part of the test command.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target nook-probe nook-x-drag nook-x-keys >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache NO_AT_BRIDGE=1
unset APP_SANDBOX_CONTAINER_ID
failures=0

# Both on one display: the helper waits for the window, the probe reports and closes it. The
# helper may read the probe's output ($1/probe.txt) to learn what to do next.
cat >"$tmp/both.sh" <<'INNER'
dir=$1
probe=$2
shift 2
"$@" >"$dir/helper.txt" 2>&1 &
helper=$!
status=0
timeout 120 build/native/shell/nook-probe "$probe" >"$dir/probe.txt" 2>&1 || status=$?
wait "$helper" || true
exit "$status"
INNER

# run <name> <probe script> <helper command...>
run() {
  local name=$1 probe=$2
  shift 2
  local dir=$tmp/$name
  mkdir -p "$dir"
  local status=0
  unshare --net --map-root-user -- xvfb-run -a -s "-screen 0 1280x800x24" \
    bash "$tmp/both.sh" "$dir" "$probe" "$@" || status=$?
  local checks
  checks=$(grep '^{' "$dir/probe.txt" | jq -r 'select(.check) | (if .ok then "ok" else "not ok" end) + " - " + .check +
    (if .ok then "" else ": " + (.detail | tojson) end)' || true)
  [[ -n "$checks" ]] && echo "$checks"
  failures=$((failures + $(grep -c '^not ok' <<<"$checks" || true)))
  if ! grep -q '^{"done":true}' "$dir/probe.txt" || ((status != 0)); then
    echo "not ok - the $name probe ran to the end (status $status: $(tail -5 "$dir/probe.txt" | tr '\n' ' '); $(cat "$dir/helper.txt"))"
    failures=$((failures + 1))
  fi
}

run drag tests/shell/drag_probe.js build/native/shell/nook-x-drag Mossmellow 100
run keys tests/shell/keys_probe.js build/native/shell/nook-x-keys Mossmellow 100 "$tmp/keys/probe.txt"
((failures == 0))
