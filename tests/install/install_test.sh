#!/usr/bin/env bash
# The desktop entry takes any folder name: entries written for awkward program paths read
# back (with GLib) as those paths, and GIO's launcher starts a program from a folder with a
# `%`; then a real install into a prefix with spaces and quoting characters puts every file
# in place, its entry names the installed program, and that program runs.
#   install_test.sh <build dir> <source dir> <desktop_entry_probe>
set -u
build=$1
source=$2
probe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# 1. Folder names with what Exec's quoting and the string escapes must protect.
folders=(
  "/opt/tessarin"
  "/opt/with space/and  two"
  $'/opt/q"uote `tick` $HOME \\back\\\\slash \'single\''
  "/opt/100%;&|<>~*?#()[]=,"
  $'/opt/new\nline\ttab\rreturn'
)
for i in "${!folders[@]}"; do
  folder=${folders[$i]}
  TEMPLATE="$source/resources/tessarin.desktop" DESTINATION="$work/entry$i" \
    PROGRAM="$folder/bin/tessarin" FOLDER="$folder/share/tessarin" \
    cmake -P "$source/tests/install/write_desktop_entry.cmake" ||
    { fail "no entry written for [$folder]"; continue; }
  said=$("$probe" "$work/entry$i/tessarin.desktop" "$folder/bin/tessarin" "$folder/share/tessarin") ||
    fail "entry for [$folder]: $said"
done

# 2. GIO's launcher starts a program whose folder holds a `%` and what the quoting protects,
# in the entry's Path.
if command -v gio >/dev/null; then
  launched="$work/launch 100% \"q\" \$x =y"
  mkdir -p "$launched/bin" "$launched/share/tessarin"
  printf '#!/bin/sh\necho "$0|$(pwd)|$#" >"%s/ran"\n' "$work" >"$launched/bin/tessarin"
  chmod +x "$launched/bin/tessarin"
  TEMPLATE="$source/resources/tessarin.desktop" DESTINATION="$work/launch-entry" \
    PROGRAM="$launched/bin/tessarin" FOLDER="$launched/share/tessarin" \
    cmake -P "$source/tests/install/write_desktop_entry.cmake"
  if gio launch "$work/launch-entry/tessarin.desktop" >"$work/gio.log" 2>&1; then
    for _ in $(seq 50); do [[ -s "$work/ran" ]] && break; sleep 0.1; done
    [[ "$(cat "$work/ran" 2>/dev/null)" == "$launched/bin/tessarin|$launched/share/tessarin|0" ]] ||
      fail "gio launch ran [$(cat "$work/ran" 2>/dev/null)]"
  else
    fail "gio launch refused the entry: $(cat "$work/gio.log")"
  fi
else
  echo "SKIP: gio launch (no gio)"
fi

# 3. A real install. (CMake itself refuses a backslash in the prefix.)
prefix="$work/in stall \"dir\" 'x' \$HOME \`y\` 100% ;&"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  fail "cmake --install failed: $(tail -n5 "$work/install.log")"
fi
for file in bin/tessarin bin/tessarin-capture libexec/tessarin/tessarin_dialog \
    share/tessarin/data share/tessarin/music/music.xm share/applications/tessarin.desktop \
    share/icons/hicolor/32x32/apps/tessarin.png share/man/man6/tessarin.6.gz \
    share/man/man1/tessarin-capture.1.gz share/doc/tessarin/copyright; do
  [[ -e "$prefix/$file" ]] || fail "the install has no $file"
done
[[ ! -e "$prefix/bin/capture" ]] || fail "capture is installed under its bare name"
said=$("$probe" "$prefix/share/applications/tessarin.desktop" "$prefix/bin/tessarin" \
  "$prefix/share/tessarin") || fail "installed entry: $said"
"$prefix/bin/tessarin" --help >"$work/help.txt" 2>&1 && grep -q "^usage: " "$work/help.txt" ||
  fail "the installed program does not run: $(cat "$work/help.txt")"

if ((failures > 0)); then
  exit 1
fi
echo "PASS"
