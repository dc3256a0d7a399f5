#!/usr/bin/env bash
# Runs inside Xvfb: runs a command while nook-window-watch waits for the Mossmellow window to map
# and then to go, and writes what the watcher saw to <out>. Exits with the command's status.
#
#   watched.sh <out> <command ...>
set -uo pipefail
out=$1
shift
watch=${NOOK_WINDOW_WATCH:?}
"$watch" Mossmellow 110 >"$out" &
watcher=$!
for _ in $(seq 200); do grep -q watching "$out" && break; sleep 0.02; done
status=0
"$@" || status=$?
wait "$watcher"
exit "$status"
