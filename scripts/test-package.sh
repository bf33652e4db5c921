#!/usr/bin/env bash
# Builds and tests what a user downloads (scripts/run-tests.sh runs both parts):
#   test-package.sh deb   scripts/package.sh, then the package unpacked and installed
#                         (tests/package/deb_test.sh), and scripts/run-demo.sh on its own
#                         (tests/package/run_demo_test.sh)
#   test-package.sh web   scripts/package-web.sh from the web build already in build/web
#                         (scripts/test-web.sh makes it), served and played in chromium
#                         (tests/package/web_bundle_test.sh)
# Both need the Release build in build/release (its capture draws the reference stills).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
version=$(sed -n 's/^project(Tessarin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
case "${1:-}" in
  deb)
    "$root/scripts/install-deps.sh" lintian desktop-file-utils man-db xvfb xdotool
    "$root/scripts/package.sh"
    tests/package/deb_test.sh "build/package/tessarin_${version}_$(dpkg --print-architecture).deb" \
      "$version" build/release
    tests/package/run_demo_test.sh "$root"
    ;;
  web)
    "$root/scripts/install-deps.sh" chromium python3 unzip ffmpeg
    "$root/scripts/package-web.sh" --built
    tests/package/web_bundle_test.sh "build/package/tessarin-web-${version}.zip" "$version" build/release
    ;;
  *)
    echo "usage: test-package.sh deb|web" >&2
    exit 2
    ;;
esac
