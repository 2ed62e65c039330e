#!/usr/bin/env bash
# Runs a command on an X screen of its own: an Xvfb that picks a free display
# number itself (-displayfd), so that tests running side by side never share
# one; the server ends with the command. Exit code: the command's, or 2 when
# the screen does not come up.
set -euo pipefail
exec {numbers}< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
read -r -t 20 -u "$numbers" line1 || { echo "own-screen: Xvfb did not start" >&2; exit 2; }
read -r -t 20 -u "$numbers" line2 || { echo "own-screen: Xvfb did not start" >&2; exit 2; }
# The two lines come in either order: "pid N" from the shell, the display from Xvfb.
for line in "$line1" "$line2"; do
    case $line in
        pid\ *) xvfb=${line#pid } ;;
        *) display=$line ;;
    esac
done
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=:$display
status=0
"$@" || status=$?
exit "$status"
