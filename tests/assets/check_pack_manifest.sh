#!/bin/sh
# check_pack_manifest.sh BUILD_DIR MANIFEST: compares the asset pack a build generated
# (BUILD_DIR/data/*.bmp, *.3ds and BUILD_DIR/music/music.xm) with the SHA-256 manifest kept
# in the repository. Names every file that differs, is missing or is not listed, and says how
# to take a deliberate change into the manifest.
build=$1
manifest=$2
if [ ! -r "$manifest" ] || [ ! -d "$build/data" ]; then
  echo "check_pack_manifest: usage: check_pack_manifest.sh BUILD_DIR MANIFEST" >&2
  exit 2
fi
status=0
listed=$(mktemp)
trap 'rm -f "$listed"' EXIT
while read -r want path; do
  case $want in '' | '#'*) continue ;; esac
  echo "$path" >>"$listed"
  if [ ! -f "$build/$path" ]; then
    echo "pack: $path is in the manifest but was not generated" >&2
    status=1
    continue
  fi
  have=$(sha256sum "$build/$path" | cut -d' ' -f1)
  if [ "$have" != "$want" ]; then
    echo "pack: $path differs from the manifest (sha256 $have, manifest $want)" >&2
    status=1
  fi
done <"$manifest"
for file in "$build"/data/*.bmp "$build"/data/*.3ds "$build"/music/music.xm; do
  path=${file#"$build"/}
  if [ -f "$file" ] && ! grep -qxF "$path" "$listed"; then
    echo "pack: $path was generated but is not in the manifest" >&2
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "pack: the generated assets differ from $manifest. If the change is meant, run" >&2
  echo "pack:   scripts/update-pack-manifest.sh" >&2
  echo "pack: and commit the manifest with it; otherwise the generator's output moved." >&2
  exit 1
fi
echo "pack: $(grep -c '^[0-9a-f]' "$manifest") files match $manifest"
