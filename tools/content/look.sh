#!/usr/bin/env bash
# Draws the pictures to look at after changing the content, into build/look (or the folder given):
# the starting view at the eight day stages, the night with each lamp alone and with none, every
# look-closer view, the viewer's shadow near a lamp, the view from each seat, a letter half
# written, the view through the window in each season and in rain, snow and fog, and the cat at
# each of its places and activities.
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
# The viewer's own shadow cast away from the floor lamp, the view from each seat, and a letter
# half written at the desk.
render --at "${day}T22:00:00Z" --lights floor --eye 22,-2 --yaw 69 --pitch -30 --out "$out/shadow-floor-lamp.png"
for seat in armchair chair bed; do
  render --at "${day}T17:45:00Z" --seat "$seat" --out "$out/seated-$seat.png"
done
render --at "${day}T17:45:00Z" --seat chair --write 6.6 --out "$out/writing-chair.png"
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
# The cat: every activity at a place where it happens, close up, and contact sheets of its motion
# (blinking while it stares, kneading, grooming), each from a seeded life.
declare -A near=(
  [catbed]="--eye -40,52 --height 30 --pitch -35" [rug]="--eye -10,38 --height 32 --pitch -20"
  [front]="--eye -2,40 --height 30 --pitch -20" [bed]="--eye 42,52 --height 10 --pitch -25"
  [desk]="--eye -8,66 --height 8 --pitch -20" [sill]="--eye -8,76 --height 2 --pitch -12")
for place_activity in catbed:sleep catbed:wake catbed:knead rug:sunbathe rug:groomFlank rug:stretch rug:hunt \
  rug:sniff rug:lookAround front:sitStare front:yawn front:scratchEar front:washFace bed:loaf bed:peek \
  desk:sit desk:loaf sill:sitStare; do
  place=${place_activity%:*}
  # shellcheck disable=SC2086  # the pose is several flags
  render --at "${day}T11:00:00Z" ${near[$place]} --cat "$place_activity" --cat-seconds 3 \
    --out "$out/cat-${place_activity/:/-}.png"
done
sheet() { build/bin/nook-cli render --bundle "$bundle" --room nook --scale 2 --at "${day}T11:00:00Z" "$@" >/dev/null; }
# shellcheck disable=SC2086
sheet ${near[front]} --cat front:sitStare --cat-seconds 2 --frames 16 --every 0.3 --out "$out/cat-sheet-blink.png"
# shellcheck disable=SC2086
sheet ${near[rug]} --cat rug:knead --cat-seconds 1 --frames 8 --every 0.12 --out "$out/cat-sheet-knead.png"
# shellcheck disable=SC2086
sheet ${near[front]} --cat front:washFace --cat-seconds 0.6 --frames 8 --every 0.35 --out "$out/cat-sheet-groom.png"
# Walking: out of the basket, round its rim and across the rug on the way to the desk.
sheet --eye -20,45 --height 30 --pitch -30 --cat catbed:wake --cat-request desk --frames 16 --every 0.4 \
  --out "$out/cat-sheet-walk.png"
# The cat's body where it used to go wrong: jumping off the bed seen from the side, lying in the
# sun on the rug, curled on the bed, in its basket and dozing on the desk (legs and tail out of
# what it lies on), sitting down (the hind paws step, not skate), scratching (the paw at the
# ear), and staring at the viewer seen whole from the home view in a wider window.
# The jump is seen from the front of the room, high enough to look over the bed's footboard.
sheet --eye 25,28 --height 8 --pitch -32 --yaw 0 --cat bed:sit --cat-request stare \
  --cat-until 'step:{"type":"jump"}' --frames 16 --every 0.1 --out "$out/cat-sheet-jump-off-bed.png"
# shellcheck disable=SC2086
sheet ${near[rug]} --cat rug:sunbathe --cat-seconds 5.5 --frames 8 --every 0.3 --out "$out/cat-sheet-sunbathe.png"
# shellcheck disable=SC2086
sheet ${near[bed]} --cat bed:sleep --frames 4 --every 1 --out "$out/cat-sheet-curled-bed.png"
# shellcheck disable=SC2086
sheet ${near[catbed]} --cat catbed:sleep --frames 4 --every 1 --out "$out/cat-sheet-basket.png"
# shellcheck disable=SC2086
sheet ${near[desk]} --cat desk:sleep --frames 4 --every 1 --out "$out/cat-sheet-desk-doze.png"
# shellcheck disable=SC2086
sheet ${near[rug]} --cat rug:sniff --cat-request groom --frames 8 --every 0.1 --out "$out/cat-sheet-sit-down.png"
# shellcheck disable=SC2086
sheet ${near[front]} --cat front:scratchEar --cat-seconds 0.5 --frames 8 --every 0.05 --out "$out/cat-sheet-scratch.png"
for size in 192x144 256x144; do
  sheet --size "$size" --cat front:sitStare --frames 4 --every 1 --out "$out/cat-sheet-stare-$size.png"
done
echo "wrote $(ls "$out" | wc -l) pictures to $out"
