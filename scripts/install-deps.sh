#!/usr/bin/env bash
# Installs the Debian 12 packages Tessarin needs, and any further packages named as
# arguments (the web build's and the packaging scripts add theirs).
#   install-deps.sh [--program] [PACKAGE...]
# --program: only what building and running the program needs (scripts/run-demo.sh,
# scripts/package.sh); without it, the test tools as well (scripts/run-tests.sh).
set -euo pipefail
# Building and running the program, its tools and the asset pack.
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libxext-dev libgtk-3-dev libopenmpt-dev libpulse-dev libstb-dev fonts-dejavu-core
)
# The tests, the benchmarks, the fuzzers and capture's MP4 output.
test_packages=(
  git
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils openbox pulseaudio libglib2.0-bin man-db
  ffmpeg
)
if [ "${1:-}" = "--program" ]; then
  shift
else
  packages+=("${test_packages[@]}")
fi
packages+=("$@")
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
