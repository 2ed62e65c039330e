#!/usr/bin/env bash
# tankflow.exe under Wine as a user runs it, on the screen in DISPLAY (the
# test's own, own-screen.sh): its window appears with the program's title and a
# client area of 640 x 480 (an undecorated X window of exactly that size, as
# there is no window manager), takes keys (the feature keys, then Alt+F4, which
# Windows turns into the close box's message) and the program ends with exit
# code 0. Every wait has a deadline; none is a fixed sleep.
# Usage: window-test.sh WINE-COMMAND... PROGRAM.exe
set -euo pipefail
title='流体の対流シミュレーション tankflow'
deadline=$((SECONDS + 120))

"$@" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT

fail() { echo "window-test: $*" >&2; exit 1; }

window=
while [ -z "$window" ]; do
    [ $SECONDS -lt $deadline ] || fail "no window titled \"$title\" within the deadline"
    kill -0 "$program" 2>/dev/null || fail "the program ended before its window appeared"
    for candidate in $(xdotool search --onlyvisible --name tankflow 2>/dev/null || true); do
        [ "$(xdotool getwindowname "$candidate" 2>/dev/null)" = "$title" ] && window=$candidate
    done
    [ -n "$window" ] || xdotool sleep 0.1
done
echo "window $window: $(xdotool getwindowname "$window")"

geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
[ "$geometry" = 640x480 ] || fail "client area $geometry, not 640x480"

xdotool windowfocus --sync "$window"
for key in b v c x z; do
    xdotool key "$key"
done
kill -0 "$program" 2>/dev/null || fail "the program ended on a feature key"
xdotool key alt+F4

status=
while [ -z "$status" ]; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end after Alt+F4 within the deadline"
    if ! kill -0 "$program" 2>/dev/null; then
        status=0
        wait "$program" || status=$?
    else
        xdotool sleep 0.1
    fi
done
trap - EXIT
[ "$status" -eq 0 ] || fail "exit code $status, not 0"
echo "closed with exit code 0"
