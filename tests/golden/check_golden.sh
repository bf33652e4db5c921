#!/bin/sh
# check_golden.sh GOLDEN_FRAMES FRAMES_TXT MANIFEST_CHECK MANIFEST: the golden frame check,
# run in the build folder. The hashes hold for the manifest's asset pack: when this build's
# pack differs from the manifest (the test assets_pack_matches_manifest names the files),
# the frames cannot be compared and the check is skipped (exit 77), never passed.
program=$1
golden=$2
manifest_check=$3
manifest=$4
if ! pack=$("$manifest_check" . "$manifest" 2>&1); then
  echo "golden: skipped: this build's asset pack differs from its manifest, and the golden"
  echo "golden: frames hold for the manifest's pack:"
  printf '%s\n' "$pack" | sed 's/^/  /'
  exit 77
fi
"$program" --check "$golden"
