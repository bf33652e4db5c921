#!/usr/bin/env bash
# The desktop entry takes any folder name: entries written for awkward program paths read
# back (with GLib) as those paths; then a real install into a prefix with spaces and
# quoting characters puts every file in place, its entry names the installed program, and
# that program runs.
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

# 2. A real install. (CMake itself refuses a backslash in the prefix.)
prefix="$work/in stall \"dir\" 'x' \$HOME \`y\` 100% ;&"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  fail "cmake --install failed: $(tail -n5 "$work/install.log")"
fi
for file in bin/tessarin libexec/tessarin/tessarin_dialog share/tessarin/data \
    share/tessarin/music/music.xm share/applications/tessarin.desktop \
    share/icons/hicolor/32x32/apps/tessarin.png; do
  [[ -e "$prefix/$file" ]] || fail "the install has no $file"
done
said=$("$probe" "$prefix/share/applications/tessarin.desktop" "$prefix/bin/tessarin" \
  "$prefix/share/tessarin") || fail "installed entry: $said"
"$prefix/bin/tessarin" --help >"$work/help.txt" 2>&1 && grep -q "^usage: " "$work/help.txt" ||
  fail "the installed program does not run: $(cat "$work/help.txt")"

if ((failures > 0)); then
  exit 1
fi
echo "PASS"
