#!/usr/bin/env bash
# Builds what is needed and starts the desktop executable on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: nook opens a window and needs a display (DISPLAY or WAYLAND_DISPLAY is not set)" >&2
  exit 1
fi
exec build/bin/nook
