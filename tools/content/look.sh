#!/usr/bin/env bash
# Draws the pictures to look at after changing the content, into build/look (or the folder given):
# the starting view at the eight day stages, the night with each lamp alone and with none, every
# look-closer view, and the view through the window in each season and in rain, snow and fog.
# Needs the build (tools/build.sh): build/bin/nook-cli, build/bin/nook-content, build/content and
# the bundle, build/web/bundle (or the one NOOK_BUNDLE names).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/look}
mkdir -p "$out"
export TZ=UTC  # the clock's hands show the device's time of day

bundle=${NOOK_BUNDLE:-build/web/bundle}
render() { build/bin/nook-cli render --bundle "$bundle" --room nook --scale 4 "$@" >/dev/null; }
pose() { build/bin/nook-content pose build/content "$1"; }

# A day in Munich's late summer, the trees in full leaf, at a moment of each stage.
day=2024-09-01
for stage_at in night@22:00 dawn@04:00 sunrise@04:40 morning@06:00 day@11:00 afternoon@16:40 \
  sunset@17:45 dusk@18:30; do
  render --at "${day}T${stage_at#*@}:00Z" --out "$out/start-${stage_at%@*}.png"
done
for lamp in desk floor ceiling; do
  render --at "${day}T22:00:00Z" --lights "$lamp" --out "$out/night-$lamp.png"
done
render --at "${day}T22:00:00Z" --lights , --out "$out/night-dark.png"
for view in clock picture picture-meadow picture-portrait picture-sunset window-view; do
  # shellcheck disable=SC2046  # the pose is several flags
  render --at "${day}T11:00:00Z" $(pose "$view") --out "$out/focus-$view.png"
done
window=$(pose window-view)
for season in spring summer turning autumn late-autumn winter; do
  # shellcheck disable=SC2086
  render --at "${day}T11:00:00Z" $window --season "$season" --weather clear --seconds 4 \
    --out "$out/window-$season.png"
done
for weather in rainy snowy foggy; do
  # shellcheck disable=SC2086
  render --at "${day}T11:00:00Z" $window --weather "$weather" --seconds 4 --out "$out/window-$weather.png"
done
echo "wrote $(ls "$out" | wc -l) pictures to $out"
