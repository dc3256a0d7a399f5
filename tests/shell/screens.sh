#!/usr/bin/env bash
# Pictures of the desktop window (1600 × 900, its size at creation) with each sheet open, for
# looking at: bash tests/shell/screens.sh [out-dir] (build/screens/desktop by default). Runs the
# shell with tests/shell/screens.js in its page on its own X display and grabs the screen with
# GStreamer each time the page says a sheet is open. Not a test.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/screens/desktop}
mkdir -p "$out"

if [[ "${2:-}" == --on-display ]]; then
  build/native/shell/nook-probe tests/shell/screens.js | while read -r line; do
    name=$(jq -r '.shot // empty' <<<"$line" 2>/dev/null || true)
    [[ -n "$name" ]] || continue
    gst-launch-1.0 -q ximagesrc num-buffers=1 use-damage=false ! videoconvert ! pngenc \
      ! filesink location="$out/$name.png"
    echo "$out/$name.png"
  done
  exit 0
fi

cmake --build build/native --target nook-probe >/dev/null
xvfb-run -a -s "-screen 0 1600x900x24" timeout 120 bash "$0" "$out" --on-display
