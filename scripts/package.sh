#!/usr/bin/env bash
# Builds the Debian package build/package/tessarin_<version>_<arch>.deb (amd64 here): a
# Release build without tests in build/package-build, packed by CPack's DEB generator
# (stripped binaries, dependencies from dpkg-shlibdeps). Installs what it needs first.
#   JOBS (default: all cores) sets the build's parallelism.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="${JOBS:-$(nproc)}"
# CPack reads the binaries with file and readelf and hands them to dpkg-shlibdeps.
"$root/scripts/install-deps.sh" --program dpkg-dev file binutils

build=build/package-build
# Debian's hardening: checked string functions, a stack protector, read-only relocations bound
# at start. None of them touches the floating-point code, so the pixels stay the same.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSARIN_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DTESSARIN_INSTALL_DEMODIR=games \
  -DCMAKE_C_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build "$build" -j"$jobs"
version=$(grep -o 'CPACK_PACKAGE_VERSION "[^"]*"' "$build/CPackConfig.cmake" | cut -d'"' -f2)
# The changelog's newest entry must be this version.
changelog_version=$(sed -n '1s/^tessarin (\([^)]*\)).*/\1/p' resources/changelog)
if [ "$changelog_version" != "$version" ]; then
  echo "package.sh: resources/changelog starts at $changelog_version, the project is $version" >&2
  exit 1
fi
mkdir -p build/package
(cd "$build" && cpack -G DEB -B "$root/build/package/cpack" >/dev/null)
file="tessarin_${version}_$(dpkg --print-architecture).deb"
deb="build/package/$file"
mv "build/package/cpack/$file" "$deb"
rm -rf build/package/cpack
echo "package.sh: $deb"
