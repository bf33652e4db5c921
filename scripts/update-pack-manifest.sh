#!/usr/bin/env bash
# update-pack-manifest.sh [BUILD_DIR]: regenerates the asset pack in BUILD_DIR (default
# build/release, configured as a Release build when it does not exist yet) and rewrites
# tools/assetgen/pack.sha256, the SHA-256 of every file of it, which the test
# assets_pack_matches_manifest checks. Commit the manifest with the change that moved it.
#   JOBS (default: all cores) sets the build's parallelism.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
manifest="$root/tools/assetgen/pack.sha256"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target assets -j"${JOBS:-$(nproc)}" >/dev/null
cd "$build"
{
  echo "# SHA-256 of the generated asset pack; rewrite with scripts/update-pack-manifest.sh"
  sha256sum data/*.bmp data/*.3ds music/music.xm
} >"$manifest.new"
mv "$manifest.new" "$manifest"
echo "update-pack-manifest: $(grep -c '^[0-9a-f]' "$manifest") files written to ${manifest#"$root"/}"
git -C "$root" --no-pager diff --stat -- "${manifest#"$root"/}"
