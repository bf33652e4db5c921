#!/usr/bin/env bash
# Builds the web version and runs the browser tests of scripts/test-web.sh in Debian's
# firefox-esr, headless, over WebDriver BiDi (web/tests/bidi.mjs; the sound goes to a private
# PulseAudio server). Headless firefox refuses fullscreen, so the fullscreen keys are checked
# in chromium only. Needs the Release build in build/release (for capture);
# scripts/run-tests.sh makes it first. Takes about two minutes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh" firefox-esr pulseaudio pulseaudio-utils python3
"$root/scripts/build-web.sh"
echo "== Web version in headless firefox"
node web/tests/browser_test.mjs build/web build/release firefox
