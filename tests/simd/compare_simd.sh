#!/bin/sh
# compare_simd.sh FRAME_HASHES TMPDIR [PLAIN_FRAME_HASHES]: runs the whole headless demo
# with its SIMD kernels and with the plain loops (TESSARIN_NO_SIMD=1), side by side, and
# fails unless every frame's hash is the same both ways. The plain run is
# PLAIN_FRAME_HASHES when given (a TESSARIN_SIMD=OFF build's), else FRAME_HASHES again.
# Exits 77 (skipped) where the build or processor has no SIMD kernels to compare with.
set -u
program=$1
plain_program=${3:-$1}
dir=$(mktemp -d "$2/compare_simd.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
"$program" >"$dir/simd" &
simd=$!
TESSARIN_NO_SIMD=1 "$plain_program" >"$dir/plain" &
plain=$!
wait $simd || { echo "compare_simd: the SIMD run failed" >&2; exit 1; }
wait $plain || { echo "compare_simd: the plain run failed" >&2; exit 1; }
if [ "$(head -n 1 "$dir/plain")" != "kernels plain" ]; then
  echo "compare_simd: TESSARIN_NO_SIMD=1 did not select the plain loops" >&2
  exit 1
fi
if [ "$(head -n 1 "$dir/simd")" = "kernels plain" ]; then
  echo "compare_simd: no SIMD kernels in this build or on this processor: nothing to compare"
  exit 77
fi
tail -n +2 "$dir/simd" >"$dir/simd.frames"
tail -n +2 "$dir/plain" >"$dir/plain.frames"
frames=$(wc -l <"$dir/simd.frames")
if ! cmp -s "$dir/simd.frames" "$dir/plain.frames"; then
  differing=$(diff "$dir/simd.frames" "$dir/plain.frames" | grep -c '^<')
  first=$(diff "$dir/simd.frames" "$dir/plain.frames" | sed -n 's/^< \([0-9]*\) .*/\1/p' | head -n 1)
  echo "compare_simd: $differing of $frames frames differ between SIMD and plain (the plain run" \
       "drew $(wc -l <"$dir/plain.frames")); the first is frame ${first:-?}" >&2
  exit 1
fi
echo "compare_simd: all $frames frames alike with SIMD and with the plain loops"
