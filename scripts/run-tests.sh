#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test: a Release build with warnings as
# errors, the asset pack of a Clang build compared with its manifest, the frames of a build
# with the plain loops only compared with the Release build's, the Release build's
# tests under AddressSanitizer + UndefinedBehaviorSanitizer, the web version in headless
# chromium and firefox, the Debian package and the web bundle, and the fuzzers.
#   FUZZ_SECONDS (default 60) sets how long each fuzzer runs; 0 skips fuzzing.
# Each stage prints one header line and its results; its full output goes to build/logs/.
# A failing stage prints the end of its log and stops the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
fuzz_seconds="${FUZZ_SECONDS:-60}"
logs="$root/build/logs"
mkdir -p "$logs"

# stage NAME LOGFILE COMMAND...: runs COMMAND (a program or a function of this script, under
# set -e) with its output in build/logs/LOGFILE. Prints the stage's name, then its result
# lines (ctest's and the web tests' summaries, the fuzzers' totals) and the time taken; on
# failure the log's lines that name a failure (at most 30) and its last 40 lines, and the run
# ends with the command's exit code.
stage() {
  local name=$1 log="$logs/$2"
  shift 2
  local start=$SECONDS status=0
  echo "== $name"
  set +e
  (set -e; "$@") >"$log" 2>&1
  status=$?
  set -e
  grep -E -e '^[0-9]+% tests passed|^[0-9]+ passed, [0-9]+ failed|^Done [0-9]+ runs' \
    -e '^== [a-z_]+_fuzz|^pack: [0-9]+ files|^compare_simd: ' "$log" | sed 's/^/   /' || true
  if [ "$status" -ne 0 ]; then
    echo "   FAILED (exit $status) after $((SECONDS - start)) s; the lines of $log that name a"
    echo "   failure, then its end:"
    grep -E '\*\*\*Failed|\*\*\*Timeout|FAIL|[Ee]rror[: ]|\[  FAILED  \]' "$log" | head -n 30 |
      sed 's/^/   ! /' || true
    tail -n 40 "$log" | sed 's/^/   | /'
    exit "$status"
  fi
  echo "   ok, $((SECONDS - start)) s"
}

release_build() {
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTESSARIN_WERROR=ON
  cmake --build build/release -j"$jobs"
}

sanitize_build() {
  cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_WERROR=ON \
    -DTESSARIN_SANITIZE=ON
  cmake --build build/sanitize -j"$jobs"
}

sanitize_tests() {
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    ctest --test-dir build/sanitize --output-on-failure -j"$jobs" --timeout 1200
}

# The asset generator alone built with Clang: its pack must be the manifest's, byte for byte,
# as the GCC builds' is (their ctest checks it).
clang_pack() {
  CC=clang CXX=clang++ cmake -S . -B build/clang-pack -DCMAKE_BUILD_TYPE=Release \
    -DTESSARIN_WERROR=ON -DTESSARIN_TESTS=OFF
  cmake --build build/clang-pack --target assets -j"$jobs"
  tests/assets/check_pack_manifest.sh build/clang-pack tools/assetgen/pack.sha256
}

# The plain loops only (TESSARIN_SIMD=OFF), just the frame hasher, run over the Release
# build's pack: every frame must hash as the Release build's SIMD kernels draw it.
plain_build_frames() {
  cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release -DTESSARIN_WERROR=ON -DTESSARIN_SIMD=OFF
  cmake --build build/plain --target frame_hashes -j"$jobs"
  mkdir -p build/release/test-tmp
  local status=0
  (cd build/release && "$root/tests/simd/compare_simd.sh" tests/simd/frame_hashes test-tmp \
    ../plain/tests/simd/frame_hashes) || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 77 ]  # 77: no SIMD kernels on this processor
}

# Only the fuzzers and their seed writers: the parsers under instrumentation, not the project.
fuzz_build() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_FUZZ=ON
  cmake --build build/fuzz --target fuzzers -j"$jobs"
}

stage "Packages" packages.log "$root/scripts/install-deps.sh"
stage "Release build" release-build.log release_build
stage "Release tests" release-tests.log \
  ctest --test-dir build/release --output-on-failure -j"$jobs" --timeout 600
stage "Asset pack built with Clang against the manifest" clang-pack.log clang_pack
stage "Plain loops only (TESSARIN_SIMD=OFF) against the Release build's frames" \
  plain-frames.log plain_build_frames
stage "AddressSanitizer + UndefinedBehaviorSanitizer build" sanitize-build.log sanitize_build
stage "AddressSanitizer + UndefinedBehaviorSanitizer tests" sanitize-tests.log sanitize_tests
stage "Web version (WebAssembly) in headless chromium" web-chromium.log \
  env JOBS="$jobs" "$root/scripts/test-web.sh"
stage "Web bundle: packed from that build, served under a sub-path, in headless chromium" \
  package-web.log "$root/scripts/test-package.sh" web
stage "Debian package: build, unpacked and installed; run-demo.sh" package-deb.log \
  env JOBS="$jobs" "$root/scripts/test-package.sh" deb
stage "Web version (WebAssembly) in headless firefox" web-firefox.log \
  env JOBS="$jobs" "$root/scripts/test-firefox.sh"
if [ "$fuzz_seconds" -gt 0 ] && [ -x tests/fuzz/run_fuzzers.sh ]; then
  stage "Fuzzers: build" fuzz-build.log fuzz_build
  stage "Fuzzers, ${fuzz_seconds} s, side by side" fuzz-run.log tests/fuzz/run_fuzzers.sh build/fuzz "$fuzz_seconds"
fi
echo "== All tests passed (logs in build/logs/)"
