#!/usr/bin/env bash
# Runs every test: C++ unit tests, a bounded fuzzing run, page unit tests, the end-to-end
# tests in Chromium and of the desktop executable, and the installed files and Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh

# Every test case is its own process with its own temporary files, so they run side by side.
ctest --test-dir build/native --output-on-failure -j "$(nproc)"
bash tools/fuzz.sh
npm run --silent test:unit
npm run --silent test:e2e
bash tests/shell/run.sh
bash tests/shell/input.sh
bash tests/shell/two_instances.sh
bash tests/package/run.sh
