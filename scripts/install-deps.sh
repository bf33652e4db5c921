#!/usr/bin/env bash
# Installs the Debian 12 packages Tessarin builds, runs and tests with, and any further
# packages named as arguments (the web build's scripts add theirs).
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libx11-dev libgtk-3-dev libopenmpt-dev libpulse-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool pulseaudio
  ffmpeg
)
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
