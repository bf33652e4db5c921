#!/usr/bin/env bash
# Installs what is needed, builds Tessarin with its generated asset pack and runs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$(nproc)"
cd build/release
exec ./tessarin "$@"
