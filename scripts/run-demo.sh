#!/usr/bin/env bash
# Installs what the program needs, builds it with its generated asset pack (no tests) in
# build/demo and runs it with the options given. It runs in the caller's folder, so a
# relative path passed on (--frame-log frames.txt) is the caller's; the program finds its
# pack beside itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --program
cmake -S "$root" -B "$root/build/demo" -DCMAKE_BUILD_TYPE=Release -DTESSARIN_TESTS=OFF >/dev/null
cmake --build "$root/build/demo" --target tessarin assets -j"$(nproc)"
exec "$root/build/demo/tessarin" "$@"
