#!/usr/bin/env bash
# Runs inside Xvfb: starts nook and samples its window from the moment it maps. Passes when the
# first frame is the window background #121214 and no frame is white, and nook is still running
# afterwards (it started and kept the page open). Stops nook itself.
set -uo pipefail
out=$1
grab=${NOOK_WINDOW_GRAB:?}
"$grab" Mossmellow 1500 121214 >"$out/grab.txt" &
grabber=$!
for _ in $(seq 200); do grep -q watching "$out/grab.txt" && break; sleep 0.02; done
build/bin/nook 2>"$out/nook.err" &
nook=$!
wait "$grabber"
grabbed=$?
alive=0
kill -0 "$nook" 2>/dev/null && alive=1
kill "$nook" 2>/dev/null
wait "$nook" 2>/dev/null
echo "grab $grabbed alive $alive"
