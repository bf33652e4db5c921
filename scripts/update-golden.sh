#!/usr/bin/env bash
# Rewrites tests/golden/frames.txt, the hash of every frame of the headless demo, from the
# Release build in build/release (configured and built first). Run it after a change that
# alters pixels on purpose, and commit the file with that change: the lines that differ are
# the frames the change touched. The ctest golden_frames checks the file.
#   JOBS (default: all cores) sets the build's parallelism.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTESSARIN_WERROR=ON >/dev/null
cmake --build build/release --target golden_frames -j"$jobs" >/dev/null
cd build/release
./tests/golden/golden_frames --write "$root/tests/golden/frames.txt"
git -C "$root" diff --stat -- tests/golden/frames.txt
