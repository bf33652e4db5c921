#!/usr/bin/env bash
# Builds the web version and tests it in Debian's chromium, headless (web/tests/browser_test.mjs
# lists the checks: the start page, every file missing, Escape while loading, a 60 s run
# against the sound heard and recorded, #at links, ?still frames against the capture tool's
# stills, device-pixel scaling, no sound output, and ?bench, whose table it prints). The
# sound goes to a private PulseAudio server. Needs the Release build in build/release (for
# capture); scripts/run-tests.sh makes it first. Takes about two minutes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh" chromium pulseaudio pulseaudio-utils python3
"$root/scripts/build-web.sh"
echo "== Web version in headless chromium"
node web/tests/browser_test.mjs build/web build/release
