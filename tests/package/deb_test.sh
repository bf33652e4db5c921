#!/usr/bin/env bash
# The Debian package as a user gets it: unpacked into a fresh root, its file list, control
# fields, stripped binaries, --version, a still from the installed tessarin-capture equal to
# the build's, the dialog found from the installed tessarin (under Xvfb), the desktop entry
# and both manual pages, and lintian without errors. As root, also a real install with apt-get
# and a removal that leaves no file behind.
#   deb_test.sh <package.deb> <version> <build dir holding capture>
set -u
deb=$(realpath "$1")
version=$2
build=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x $deb"; exit 1; }

# 1. Exactly these files besides the asset pack, all owned by root; the pack as built.
expected="./usr/games/tessarin
./usr/games/tessarin-capture
./usr/libexec/tessarin/tessarin_dialog
./usr/share/applications/tessarin.desktop
./usr/share/doc/tessarin/changelog.gz
./usr/share/doc/tessarin/copyright
./usr/share/icons/hicolor/32x32/apps/tessarin.png
./usr/share/man/man1/tessarin-capture.1.gz
./usr/share/man/man6/tessarin.6.gz
./usr/share/tessarin/music/music.xm"
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | grep -v '^\./usr/share/tessarin/data/' | sort)
[[ "$files" == "$expected" ]] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$files"))"
owners=$(awk '$2 != "root/root"' <<<"$listing")
[[ -z "$owners" ]] || fail "files not owned by root: $owners"
(cd "$build/data" && find . -type f | sort | xargs sha256sum) >"$work/pack.built"
(cd "$root/usr/share/tessarin/data" && find . -type f | sort | xargs sha256sum) >"$work/pack.deb"
cmp -s "$work/pack.built" "$work/pack.deb" || fail "the packed data/ differs from the build's"
cmp -s "$build/music/music.xm" "$root/usr/share/tessarin/music/music.xm" ||
  fail "the packed song differs from the build's"

# 2. Control fields: the name and version, computed dependencies, ffmpeg recommended.
field() { dpkg-deb -f "$deb" "$1"; }
arch=$(dpkg --print-architecture)
[[ "$(field Package) $(field Version) $(field Architecture)" == "tessarin $version $arch" ]] ||
  fail "control: $(field Package) $(field Version) $(field Architecture)"
[[ "$(basename "$deb")" == "tessarin_${version}_$arch.deb" ]] || fail "named $(basename "$deb")"
for lib in libsdl2-2.0-0 libopenmpt0 libgtk-3-0 libc6; do
  field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
[[ "$(field Recommends)" == "ffmpeg" ]] || fail "Recommends: $(field Recommends)"

# 3. Stripped binaries that run from the unpacked tree.
for program in usr/games/tessarin usr/games/tessarin-capture usr/libexec/tessarin/tessarin_dialog; do
  readelf -S "$root/$program" | grep -q '\.symtab' && fail "$program is not stripped"
done
for program in tessarin tessarin-capture; do
  said=$("$root/usr/games/$program" --version 2>&1)
  [[ "$said" == "$program $version" ]] || fail "$program --version said [$said]"
done

# 4. The installed capture finds its pack beside itself and draws what the build draws.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && "$root/usr/games/tessarin-capture" --stills 9:0 -q -o installed \
  >"$work/capture.log" 2>&1) || fail "installed tessarin-capture failed: $(cat "$work/capture.log")"
grep -q "using $root/usr/games/../share/tessarin/data\|using $root/usr/share/tessarin/data" \
  "$work/capture.log" || fail "installed capture did not take the installed pack: $(cat "$work/capture.log")"
(cd "$work/elsewhere" && "$build/capture" --stills 9:0 -q -o built >/dev/null 2>&1) ||
  fail "the build's capture failed"
still=$(cd "$work/elsewhere/built" 2>/dev/null && ls)
[[ -n "$still" ]] && cmp -s "$work/elsewhere/built/$still" "$work/elsewhere/installed/$still" ||
  fail "the installed still [$still] differs from the build's"

# 5. The installed tessarin finds its dialog helper: under Xvfb the dialog window appears.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  SDL_AUDIODRIVER=dummy timeout -k 5 60 xvfb-run -a bash -c '
    "$1" >/dev/null 2>&1 &
    for _ in $(seq 100); do
      if xdotool search --name "Tessarin - Configration" >/dev/null 2>&1; then
        kill $! 2>/dev/null; pkill -P $! 2>/dev/null; exit 0
      fi
      sleep 0.1
    done
    kill $! 2>/dev/null; exit 1' _ "$root/usr/games/tessarin" ||
    fail "the installed tessarin showed no dialog (helper not found?)"
else
  echo "SKIP: the dialog check (no xvfb-run or xdotool)"
fi

# 6. The desktop entry is valid and starts the installed program; the manual pages render.
entry=$root/usr/share/applications/tessarin.desktop
desktop-file-validate "$entry" >"$work/validate.log" 2>&1 && [[ ! -s "$work/validate.log" ]] ||
  fail "desktop-file-validate: $(cat "$work/validate.log")"
grep -qx 'Exec="/usr/games/tessarin"' "$entry" || fail "entry: $(grep ^Exec "$entry")"
grep -qx 'Path=/usr/share/tessarin' "$entry" || fail "entry: $(grep ^Path "$entry")"
for page in man6/tessarin.6.gz man1/tessarin-capture.1.gz; do
  name=$(basename "$page" | cut -d. -f1)
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>"$work/man.err")
  [[ ! -s "$work/man.err" ]] || fail "man -l $page warns: $(cat "$work/man.err")"
  grep -q "^NAME" <<<"$text" && grep -q "^ *$name  *- " <<<"$text" && grep -q -- "--version" <<<"$text" ||
    fail "man -l $page does not render a page for $name"
  grep -q "Tessarin $version" <<<"$text" || fail "man -l $page does not give version $version"
done

# 7. lintian: no errors (its warnings are listed in docs/packaging.md).
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
  grep '^[EW]:' "$work/lintian.log"
else
  fail "no lintian"
fi

# 8. As root, and when no tessarin package is installed already: apt-get install, run, remove.
if [[ $(id -u) -eq 0 ]] && ! dpkg-query -W tessarin >/dev/null 2>&1; then
  wait_lock=(-o DPkg::Lock::Timeout=300)
  if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${wait_lock[@]}" "$deb" \
      >"$work/apt.log" 2>&1; then
    said=$(/usr/games/tessarin --version 2>&1)
    [[ "$said" == "tessarin $version" ]] || fail "installed /usr/games/tessarin --version said [$said]"
    dpkg -r tessarin >"$work/remove.log" 2>&1 || fail "dpkg -r: $(cat "$work/remove.log")"
    left=""
    while read -r path; do
      path=${path#.}
      [[ -n "$path" && -e "$path" && ! -d "$path" ]] && left+=" $path"
    done <<<"$files"
    for dir in /usr/share/tessarin /usr/libexec/tessarin /usr/share/doc/tessarin; do
      [[ -e "$dir" ]] && left+=" $dir"
    done
    [[ -z "$left" ]] || fail "dpkg -r left:$left"
  else
    fail "apt-get install $deb: $(tail -n5 "$work/apt.log")"
  fi
else
  echo "SKIP: the system install (not root, or a tessarin package is installed)"
fi

((failures == 0)) && echo PASS
