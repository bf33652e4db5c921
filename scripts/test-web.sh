#!/usr/bin/env bash
# Builds the web version and tests it in Debian's chromium, headless (web/tests): the start
# page, playback, ?still frames against the capture tool's stills, and ?bench, whose table
# of frame costs it prints. Needs the Release build in build/release (for capture);
# scripts/run-tests.sh makes it first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh" chromium python3
"$root/scripts/build-web.sh"
echo "== Web version in headless chromium"
node web/tests/browser_test.mjs build/web build/release
