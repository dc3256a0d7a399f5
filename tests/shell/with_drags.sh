#!/usr/bin/env bash
# Runs a command on the current X display while nook-x-drag drags across the game window every
# 2 s: real pointer presses, the gesture the web view asks for before it starts sound.
#
#   with_drags.sh <command> [args...]
build/native/shell/nook-x-drag Mossmellow 120 >/dev/null 2>&1 &
drag=$!
status=0
"$@" || status=$?
wait "$drag" || true
exit "$status"
