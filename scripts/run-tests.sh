#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test: a Release build with warnings as
# errors, the same under AddressSanitizer + UndefinedBehaviorSanitizer, the web version in
# headless chromium and firefox, and the fuzzers.
#   FUZZ_SECONDS (default 60) sets how long each fuzzer runs; 0 skips fuzzing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"
fuzz_seconds="${FUZZ_SECONDS:-60}"

echo "== Release build and tests"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTESSARIN_WERROR=ON
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs" --timeout 600

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_WERROR=ON -DTESSARIN_SANITIZE=ON
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs" --timeout 1200

echo "== Web version (WebAssembly) in headless chromium"
JOBS="$jobs" "$root/scripts/test-web.sh"
echo "== Web version (WebAssembly) in headless firefox"
JOBS="$jobs" "$root/scripts/test-firefox.sh"

if [ "$fuzz_seconds" -gt 0 ] && [ -x tests/fuzz/run_fuzzers.sh ]; then
  echo "== Fuzzers, ${fuzz_seconds} s each"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_FUZZ=ON
  cmake --build build/fuzz -j"$jobs"
  tests/fuzz/run_fuzzers.sh build/fuzz "$fuzz_seconds"
fi
echo "== All tests passed"
