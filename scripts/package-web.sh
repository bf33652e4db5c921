#!/usr/bin/env bash
# Writes build/package/tessarin-web-<version>.zip: the web version (scripts/build-web.sh
# builds it into build/web) as one folder, tessarin-web-<version>/, ready for any static
# server: the page and its files, a gzip copy beside each large file for servers that send
# them, README.txt and the licences of the bundled player (chiptune3's and libopenmpt's). Nothing in it needs a build tool.
#   package-web.sh [--built]   --built: pack build/web as it is, without building it first
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if [ "${1:-}" != "--built" ]; then
  "$root/scripts/build-web.sh"
fi
"$root/scripts/install-deps.sh" --program zip gzip
version=$(sed -n 's/^project(Tessarin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-web.sh: no version in CMakeLists.txt's project()" >&2; exit 1; }
site=build/web
for file in index.html page.mjs tessarin.js tessarin.wasm tessarin.data music.xm \
    libopenmpt.worklet.js chiptune3-LICENSE.txt; do
  [ -f "$site/$file" ] || { echo "package-web.sh: $site/$file is missing; run scripts/build-web.sh" >&2; exit 1; }
done

name="tessarin-web-$version"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
# Every file the page loads, with the compressed copies the build made: the build's top
# level, which holds nothing else.
find "$site" -maxdepth 1 -type f -exec cp -p {} "$stage/$name/" \;
# A gzip copy (no name or time stamp inside) beside every file over 16 KiB that lacks one.
for file in "$stage/$name"/*; do
  case "$file" in *.gz|*.br) continue ;; esac
  if [ "$(stat -c %s "$file")" -gt 16384 ] && [ ! -f "$file.gz" ]; then gzip -9nk "$file"; fi
done
sed "s/@VERSION@/$version/" resources/web-README.txt >"$stage/$name/README.txt"
cp resources/web-libopenmpt-LICENSE.txt "$stage/$name/libopenmpt-LICENSE.txt"
mkdir -p build/package
out="$root/build/package/$name.zip"
rm -f "$out"
(cd "$stage" && zip -q -r -X -D "$out" "$name")
echo "package-web.sh: build/package/$name.zip"
