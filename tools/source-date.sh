#!/usr/bin/env bash
# Prints the date of the sources for dates written into the build (SOURCE_DATE_EPOCH, seconds):
# the one the caller set, else the commit's. Fails outside a git checkout when none is set.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then echo "$SOURCE_DATE_EPOCH"; exit; fi
git log -1 --format=%ct 2>/dev/null || {
  echo "not a git checkout: set SOURCE_DATE_EPOCH to the sources' date" >&2
  exit 1
}
