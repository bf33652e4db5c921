#!/usr/bin/env bash
# Builds the web version into build/web/: index.html and its scripts, tessarin.js and
# tessarin.wasm (the demo, built by Debian's emscripten), tessarin.data (the asset pack),
# music.xm and libopenmpt's WebAssembly build (npm package chiptune3, pinned in
# web/package-lock.json), files.json (the files the page loads, with their sizes, for its
# loading bar), and gzip and brotli copies of the larger files beside them (NAME.gz,
# NAME.br), which web/serve.py sends to browsers that take them. Installs what it needs
# first. The page loads nothing else.
#   JOBS (default: all cores) sets the build's parallelism.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"

web_packages=(emscripten node-acorn brotli)
command -v npm >/dev/null || web_packages+=(npm)
"$root/scripts/install-deps.sh" "${web_packages[@]}"

# Debian's emscripten runs its optimiser on the node found on PATH; acorn is found only
# through NODE_PATH when that node is not Debian's own.
# (awk reads the whole list: an early exit would kill dpkg with SIGPIPE under pipefail)
acorn_dir="$(dpkg -L node-acorn | awk '/\/acorn$/ && !found { print; found = 1 }')"
export NODE_PATH="$(dirname "$acorn_dir")${NODE_PATH:+:$NODE_PATH}"

echo "== Asset pack (native assetgen)"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target assets -j"$jobs"

echo "== libopenmpt for the page (npm ci)"
mkdir -p build/web-npm
cp web/package.json web/package-lock.json build/web-npm/
(cd build/web-npm && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)

echo "== The demo in WebAssembly"
out="$root/build/web"
emcmake cmake -S web -B build/web-wasm -DCMAKE_BUILD_TYPE=Release -DTESSARIN_WERROR=ON \
  -DTESSARIN_WEB_PACK="$root/build/release" -DTESSARIN_WEB_OUT="$out" >/dev/null
cmake --build build/web-wasm -j"$jobs"

chiptune=build/web-npm/node_modules/chiptune3
install -m 644 web/index.html web/page.mjs web/song.mjs web/audio_worklet.js \
  "$chiptune/libopenmpt.worklet.js" build/release/music/music.xm "$out/"
install -m 644 "$chiptune/LICENSE" "$out/chiptune3-LICENSE.txt"
install -m 644 build/release/generated/web/version.js "$out/"  # the footer's version

# The files the page fetches while its start page shows, in the order it lists them.
loaded=(tessarin.js tessarin.wasm tessarin.data music.xm libopenmpt.worklet.js audio_worklet.js)
(cd "$out" && for f in "${loaded[@]}"; do printf '%s %s\n' "$f" "$(stat -c %s "$f")"; done) |
  python3 -c 'import json, sys
print(json.dumps([{"name": n, "size": int(s)} for n, s in (l.split() for l in sys.stdin)]))' \
  > "$out/files.json"
echo "== Compressed copies (gzip, brotli)"
for f in "${loaded[@]}" index.html page.mjs song.mjs files.json; do
  gzip -9 -n -k -f "$out/$f"
  brotli -q 11 -k -f "$out/$f"
done
echo "== Web version written to build/web"
