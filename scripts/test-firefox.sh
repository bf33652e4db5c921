#!/usr/bin/env bash
# Builds the web version and runs the browser tests of scripts/test-web.sh in Debian's
# firefox-esr, headless, over WebDriver BiDi. Its sound goes to a private PulseAudio server
# with a null sink: without any sound output Firefox keeps the audio clock stopped. Needs the
# Release build in build/release (for capture); scripts/run-tests.sh makes it first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh" firefox-esr pulseaudio python3
"$root/scripts/build-web.sh"

pulse="$(mktemp -d)"
HOME="$pulse" XDG_RUNTIME_DIR="$pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --load="module-null-sink sink_name=web" \
  --load="module-native-protocol-unix socket=$pulse/native auth-anonymous=1" \
  >"$pulse/log.txt" 2>&1 &
pulse_pid=$!
trap 'kill "$pulse_pid" 2>/dev/null; wait "$pulse_pid" 2>/dev/null; rm -rf "$pulse"' EXIT
for ((i = 0; i < 50; i++)); do
  [[ -S "$pulse/native" ]] && break
  sleep 0.1
done
[[ -S "$pulse/native" ]] || { cat "$pulse/log.txt"; echo "PulseAudio did not start" >&2; exit 1; }

echo "== Web version in headless firefox"
PULSE_SERVER="unix:$pulse/native" node web/tests/browser_test.mjs build/web build/release firefox
