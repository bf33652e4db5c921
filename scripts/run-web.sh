#!/usr/bin/env bash
# Builds the web version (scripts/build-web.sh) and serves build/web on 127.0.0.1 with
# web/serve.py (Python's http.server, sending the gzip or brotli copy of a file where the
# browser takes it); open the address it prints in Chromium or Firefox.
#   PORT (default 8000) sets the port.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build-web.sh"
port="${PORT:-8000}"
echo "== Open http://127.0.0.1:${port}/ in the browser (Ctrl+C stops the server)"
exec python3 "$root/web/serve.py" "$root/build/web" "$port"
