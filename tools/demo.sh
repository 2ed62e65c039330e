#!/usr/bin/env bash
# The demo command: installs what is missing, builds the release preset and starts
# the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/bin/tankflow
