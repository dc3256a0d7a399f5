#!/usr/bin/env bash
# Builds the Debian package build/package/mossmellow_<version>_<arch>.deb from the install rules
# and draws the software centre's screenshots into build/package/screenshots/ (published with the
# website, where the metainfo points). --no-build skips the build, for callers that just ran it.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ "${1:-}" == "--no-build" ]] || bash tools/build.sh
rm -rf build/package
cmake --build build/native --target nook nook-screenshots >/dev/null
log=build/native/cpack.log
cpack --config build/native/CPackConfig.cmake >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
ls build/package/*.deb
