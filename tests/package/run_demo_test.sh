#!/usr/bin/env bash
# scripts/run-demo.sh on a machine that lacks every package: it asks only for what the
# program needs (no test toolchain), builds no tests in its own folder, and a relative
# --frame-log lands in the caller's folder. The package manager is a stand-in that records
# what it is asked for; the build and the run are real (SDL's dummy drivers, a second of play).
#   run_demo_test.sh <source dir>
set -u
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
mkdir "$work/fake" "$work/caller"
printf '#!/bin/sh\nexit 1\n' >"$work/fake/dpkg-query"                   # nothing installed
printf '#!/bin/sh\necho "$@" >>"%s/apt.log"\n' "$work" >"$work/fake/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/fake/sudo"
chmod +x "$work/fake/"*
# run-demo.sh execs the program, so its process ends up being the program's: once the program
# says where its pack is, it plays; it runs a second, then is asked to end.
(cd "$work/caller" && PATH="$work/fake:$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  exec timeout -k 5 600 "$source/scripts/run-demo.sh" --window --frame-log myframes.txt \
  >"$work/run.log" 2>&1) &
pid=$!
for _ in $(seq 6000); do
  grep -q "using $source/build/demo/data" "$work/run.log" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
sleep 1
kill -TERM $pid 2>/dev/null
wait $pid
status=$?
grep -q "using $source/build/demo/data" "$work/run.log" ||
  fail "run-demo.sh did not start the program from build/demo (exit $status): $(tail -n5 "$work/run.log")"

asked=$(grep -- '-y' "$work/apt.log" 2>/dev/null)
for needed in cmake libsdl2-dev libgtk-3-dev libopenmpt-dev; do
  grep -qw -- "$needed" <<<"$asked" || fail "run-demo.sh did not ask for $needed: [$asked]"
done
for unneeded in libgtest-dev libbenchmark-dev clang xvfb xdotool ffmpeg; do
  grep -qw -- "$unneeded" <<<"$asked" && fail "run-demo.sh asked for $unneeded"
done
grep -q '^TESSARIN_TESTS:BOOL=OFF$' "$source/build/demo/CMakeCache.txt" ||
  fail "build/demo is configured with tests"
[[ ! -e "$source/build/demo/tests" ]] || fail "build/demo holds tests"
lines=$(wc -l <"$work/caller/myframes.txt" 2>/dev/null || echo 0)
((lines > 10)) || fail "no frame log in the caller's folder ($lines lines)"
((failures == 0)) && echo PASS
