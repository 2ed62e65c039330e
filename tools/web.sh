#!/usr/bin/env bash
# The web command: installs what is missing, builds the web version (WebAssembly
# and WebGL 2) into build/web/ and serves its page on 127.0.0.1 until stopped.
# WEB_PORT chooses the port (default 8000). The served folder, build/web/site/,
# is the whole page: any static host can serve a copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh web
tools/deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web
site=build/web/site
if [ ! -f "$site/index.html" ]; then
    echo "web: the build made no page in $site" >&2
    exit 1
fi
port=${WEB_PORT:-8000}
echo "web: the page is at http://127.0.0.1:$port/ (Ctrl-C stops the server)" >&2
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
