#!/usr/bin/env bash
# Installs everything the build and the tests need: Debian packages once, then the page's npm
# packages from the committed lock. Quick when everything is already present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  clang libclang-rt-dev lld
  libgtest-dev
  nlohmann-json3-dev libstb-dev libbrotli-dev libssl-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth jq libxtst-dev
  vorbis-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  pulseaudio gstreamer1.0-pulseaudio
  emscripten
  chromium
  desktop-file-utils appstream dpkg-dev file x11-utils lintian
  libjavascriptcoregtk-4.0-bin
)
# Node.js may come from elsewhere with npm inside it; Debian's own npm would then conflict.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # Another install may hold dpkg's lock (a second checkout setting up at the same time): wait.
  lock=(-o DPkg::Lock::Timeout=600)
  "${sudo_cmd[@]}" apt-get "${lock[@]}" update -q
  "${sudo_cmd[@]}" apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock changed since the last install.
stamp=node_modules/.lock-stamp
if [[ ! -f "$stamp" ]] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
