#!/usr/bin/env bash
# Runs a command whose Windows programs show windows, once the prefix's Wine
# server (WINEPREFIX) has ended: Wine's desktop process lives as long as that
# server, on the screen of the program that started it, and one started by the
# build's display-less runs would leave every window without a screen. The
# tests that use Wine take one lock, so none starts it again in between.
set -euo pipefail
wineserver --wait
exec "$@"
