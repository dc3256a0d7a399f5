#!/usr/bin/env bash
# Renders the music loop and encodes it: make_track.sh NOOK-MUSIC SCORE.json OUT.ogg
# Ogg Vorbis, because Chromium plays it and so does WebKitGTK through GStreamer's base plugins,
# and because its granule positions give the exact sample count, so the loop keeps its length.
# The stream serial is fixed and the encoder adds no date, so the same WAV gives the same bytes.
set -euo pipefail
generator=$1 score=$2 out=$3
if ! command -v oggenc >/dev/null; then
  echo "make_track: oggenc is missing (Debian's vorbis-tools); tools/setup.sh installs it" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
wav=${out%.*}.wav
"$generator" "$score" "$wav"
oggenc --quiet --quality 4 --serial 1207 -o "$out.part" "$wav"
mv "$out.part" "$out"
