#!/usr/bin/env bash
# The shell's input path with real X events: under Xvfb, with no network, nook-x-drag drags
# across the game window with the XTest pointer while the probe in the page watches the view
# turn. Part of the test command.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --build build/native --target nook-probe nook-x-drag >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache NO_AT_BRIDGE=1
unset APP_SANDBOX_CONTAINER_ID

# Both on one display: the drag helper waits for the window, the probe reports and closes it.
cat >"$tmp/both.sh" <<'INNER'
build/native/shell/nook-x-drag Mossmellow 100 >"$1/drag.txt" 2>&1 &
drag=$!
status=0
timeout 120 build/native/shell/nook-probe tests/shell/drag_probe.js >"$1/probe.txt" 2>&1 || status=$?
wait "$drag" || true
exit "$status"
INNER
status=0
unshare --net --map-root-user -- xvfb-run -a -s "-screen 0 1280x800x24" bash "$tmp/both.sh" "$tmp" || status=$?

checks=$(grep '^{' "$tmp/probe.txt" | jq -r 'select(.check) | (if .ok then "ok" else "not ok" end) + " - " + .check +
  (if .ok then "" else ": " + (.detail | tojson) end)' || true)
[[ -n "$checks" ]] && echo "$checks"
failures=$(grep -c '^not ok' <<<"$checks" || true)
if ! grep -q '^{"done":true}' "$tmp/probe.txt" || ((status != 0)); then
  echo "not ok - the drag probe ran to the end (status $status: $(tail -5 "$tmp/probe.txt" | tr '\n' ' '); $(cat "$tmp/drag.txt"))"
  failures=$((failures + 1))
fi
((failures == 0))
