#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every test in
# the release preset and again in the sanitize preset, and runs the fuzz targets
# for a bounded time. Tests that need a window run on one Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

presets=(release sanitize fuzz)

for preset in "${presets[@]}"; do
    echo "== $preset" >&2
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" -j2
done
