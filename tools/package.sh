#!/usr/bin/env bash
# Builds the Debian package build/package/mossmellow_<version>_<arch>.deb from the install rules
# and puts it among the website's downloads (build/web/download/, which the executable leaves out).
# Its file dates are the commit's (SOURCE_DATE_EPOCH, unless the caller sets one), so two builds of
# one commit give the same bytes. --no-build skips the build, for callers that just ran it.
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE_DATE_EPOCH=$(bash tools/source-date.sh)
export SOURCE_DATE_EPOCH
[[ "${1:-}" == "--no-build" ]] || bash tools/build.sh
rm -rf build/package
cmake --build build/native --target nook nook-package-docs >/dev/null
log=build/native/cpack.log
cpack --config build/native/CPackConfig.cmake >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
deb=$(ls build/package/*.deb)
rm -rf build/web/download
mkdir -p build/web/download
cp "$deb" build/web/download/
echo "$deb"
