#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs every test in
# the release preset, builds the Debian package and checks it (tools/package.sh,
# tools/check-package.sh), runs every test again in the sanitize preset, runs the
# fuzz targets for a bounded time, builds the web version with its tests
# (under node and in headless Chromium), and cross-builds the Windows version
# with its tests under Wine (against the release build's programs) and its zip
# (tools/windows.sh). Each test that needs a display starts an Xvfb server of
# its own, so the tests run two at a time without seeing each other's windows.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh web windows
tools/deps.sh web
tools/deps.sh windows

presets=(release sanitize fuzz web-test windows)

for preset in "${presets[@]}"; do
    echo "== $preset (${SECONDS} s in)" >&2
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j2
    if [ "$preset" = release ]; then
        # The package, checked against the release build's pictures.
        echo "== package (${SECONDS} s in)" >&2
        tools/package.sh
        tools/check-package.sh
    fi
done
# The Windows zip, from the windows build just tested.
echo "== windows zip (${SECONDS} s in)" >&2
tools/windows.sh
echo "== done after ${SECONDS} s" >&2
