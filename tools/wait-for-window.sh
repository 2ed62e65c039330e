#!/usr/bin/env bash
# Starts a program on the current X display and waits until it shows a window
# with exactly the given title, found with xdotool; then ends the program. Exit
# 0 when the window came up within the deadline, 1 when it did not or the
# program ended first. Used under xvfb-run by the package checks.
#   tools/wait-for-window.sh SECONDS TITLE COMMAND...
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage: tools/wait-for-window.sh SECONDS TITLE COMMAND..." >&2
    exit 2
fi
seconds=$1 title=$2
shift 2

"$@" &
program=$!
trap 'kill "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true' EXIT
deadline=$((SECONDS + seconds))
while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$program" 2>/dev/null; then
        echo "wait-for-window: $1 ended before showing its window" >&2
        exit 1
    fi
    for window in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
        if [ "$(xdotool getwindowname "$window")" = "$title" ]; then
            echo "wait-for-window: window $window \"$title\""
            exit 0
        fi
    done
    sleep 0.2
done
echo "wait-for-window: no window \"$title\" within $seconds s" >&2
exit 1
