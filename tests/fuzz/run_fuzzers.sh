#!/bin/sh
# Runs every fuzzer of a fuzz build for the given seconds, all at the same time (one process
# each), seeded by its *_seeds program when there is one. Each fuzzer's output goes to
# <build>/fuzz-logs/<name>.log; a summary line per fuzzer follows when all are done. Fails on
# any finding (the crashing input is kept in <build>/fuzz-findings, the end of the log is
# printed).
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
logs="$build/fuzz-logs"
mkdir -p "$findings" "$logs"

names=""
for fuzzer in "$bin"/*_fuzz; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds="$bin/${name%_fuzz}_seeds"
  if [ -x "$seeds" ]; then
    "$seeds" "$corpus"
  fi
  echo "started $name for $seconds s (log: $logs/$name.log)"
  (
    if "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -print_final_stats=1 -artifact_prefix="$findings/$name-" "$corpus" \
         >"$logs/$name.log" 2>&1; then
      echo ok >"$logs/$name.status"
    else
      echo failed >"$logs/$name.status"
    fi
  ) &
  names="$names $name"
done
if [ -z "$names" ]; then
  echo "no fuzzers in $bin (configure with CC=clang CXX=clang++ -DTESSARIN_FUZZ=ON)" >&2
  exit 1
fi
wait

failed=0
for name in $names; do
  if [ "$(cat "$logs/$name.status" 2>/dev/null)" = ok ]; then
    echo "== $name: $(grep -E '^Done [0-9]+ runs' "$logs/$name.log" | tail -n 1)"
  else
    echo "== $name: FINDING (see $findings); the end of its log:"
    tail -n 40 "$logs/$name.log"
    failed=1
  fi
done
exit $failed
