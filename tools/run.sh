#!/usr/bin/env bash
# Builds what is needed and serves the static site on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
exec node tools/serve.mjs --root build/web --port "${PORT:-8080}"
