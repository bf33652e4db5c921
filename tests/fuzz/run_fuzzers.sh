#!/bin/sh
# Runs every fuzzer of a fuzz build for the given seconds each, seeded by its *_seeds program
# when there is one. Fails on any finding (the crashing input is kept in <build>/fuzz-findings).
# usage: tests/fuzz/run_fuzzers.sh <fuzz-build-dir> <seconds-per-target>
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 <fuzz-build-dir> <seconds-per-target>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
bin="$build/tests/fuzz"
findings="$build/fuzz-findings"
mkdir -p "$findings"

found=0
failed=0
for fuzzer in "$bin"/*_fuzz; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  found=1
  name=$(basename "$fuzzer")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds="$bin/${name%_fuzz}_seeds"
  if [ -x "$seeds" ]; then
    "$seeds" "$corpus"
  fi
  echo "== $name: $seconds s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/$name-" "$corpus"; then
    echo "== $name: FINDING (see $findings)" >&2
    failed=1
  fi
done
if [ $found -eq 0 ]; then
  echo "no fuzzers in $bin (configure with CC=clang CXX=clang++ -DTESSARIN_FUZZ=ON)" >&2
  exit 1
fi
exit $failed
