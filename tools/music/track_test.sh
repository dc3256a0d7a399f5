#!/usr/bin/env bash
# The built music track: the same score gives the same WAV and the same Ogg file, the build's
# copy is that file, and both Debian's decoder and GStreamer's (the one WebKitGTK plays through)
# give back exactly the loop's samples, so the loop keeps its length when it repeats.
#   track_test.sh NOOK-MUSIC SCORE.json BUILT.ogg
set -euo pipefail
generator=$1 score=$2 built=$3
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$here/make_track.sh" "$generator" "$score" "$work/a/lofi.ogg"
bash "$here/make_track.sh" "$generator" "$score" "$work/b/lofi.ogg"
cmp "$work/a/lofi.wav" "$work/b/lofi.wav"
cmp "$work/a/lofi.ogg" "$work/b/lofi.ogg"
cmp "$work/a/lofi.ogg" "$built"

# Samples in a WAV file whose data chunk follows a 16-byte format chunk, as all three writers
# here lay it out.
frames() {
  if [[ $(od -An -c -j 36 -N 4 "$1" | tr -d ' ') != data ]]; then
    echo "track_test: $1 has no data chunk where one was expected" >&2
    exit 1
  fi
  echo $(($(od -An -t u4 -j 40 -N 4 "$1") / 4))
}
want=$(frames "$work/a/lofi.wav")
oggdec --quiet -o "$work/oggdec.wav" "$work/a/lofi.ogg"
gst-launch-1.0 -q uridecodebin uri="file://$work/a/lofi.ogg" ! audioconvert ! audio/x-raw,format=S16LE \
  ! wavenc ! filesink location="$work/gst.wav"
for decoded in oggdec gst; do
  got=$(frames "$work/$decoded.wav")
  if [[ "$got" != "$want" ]]; then
    echo "track_test: $decoded gives $got samples, the loop has $want" >&2
    exit 1
  fi
done
echo "track_test: $want samples, $(stat -c %s "$built") bytes"
