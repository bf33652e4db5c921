#!/usr/bin/env bash
# The web bundle as a host gets it: unpacked under a sub-path of a plain static server
# (python3 -m http.server), it holds its README, both licences and a gzip copy beside each
# large file, and in chromium it plays and draws capture's still (web_bundle_test.mjs); the
# page asks the server for nothing outside its folder.
#   web_bundle_test.sh <bundle.zip> <version> <native build dir>
set -u
zip=$(realpath "$1")
version=$2
native=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=""
trap '[[ -n "$server" ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
name="tessarin-web-$version"
[[ "$(basename "$zip")" == "$name.zip" ]] || fail "named $(basename "$zip")"
mkdir -p "$work/site/games/demos"
unzip -q "$zip" -d "$work/site/games/demos" || { echo "FAIL: unzip $zip"; exit 1; }
folder="$work/site/games/demos/$name"
[[ -d "$folder" ]] || { echo "FAIL: the zip holds no folder $name"; exit 1; }
for file in index.html README.txt chiptune3-LICENSE.txt libopenmpt-LICENSE.txt tessarin.wasm \
    tessarin.data music.xm libopenmpt.worklet.js; do
  [[ -f "$folder/$file" ]] || fail "the bundle has no $file"
done
for file in "$folder"/*; do
  [[ "$file" == *.gz || "$file" == *.br ]] && continue
  size=$(stat -c %s "$file")
  if ((size > 16384)); then
    gunzip -c "$file.gz" 2>/dev/null | cmp -s - "$file" || fail "no gzip copy equal to $(basename "$file")"
  fi
done
grep -q "python3 -m http.server" "$folder/README.txt" || fail "README.txt does not say how to serve it"
grep -q "MIT" "$folder/chiptune3-LICENSE.txt" || fail "chiptune3-LICENSE.txt is not its MIT licence"
others=$(cd "$work/site/games/demos" && find . -mindepth 1 -maxdepth 1 ! -name "$name")
[[ -z "$others" ]] || fail "the zip holds more than its folder: $others"

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/server.out" 2>"$work/server.log" &
server=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.out" | head -n1)
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || { echo "FAIL: the server did not start"; exit 1; }
node "$here/web_bundle_test.mjs" "http://127.0.0.1:$port/games/demos/$name/" "$native" "$version" ||
  fail "the bundle in chromium"
outside=$(grep -o '"GET [^ ]*' "$work/server.log" | grep -v "\"GET /games/demos/$name/")
[[ -z "$outside" ]] || fail "the page asked for files outside its folder: $outside"
missing=$(grep '" 404 ' "$work/server.log")
[[ -z "$missing" ]] || fail "the page asked for files the bundle lacks: $missing"
((failures == 0)) && echo PASS
