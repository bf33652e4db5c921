#!/usr/bin/env bash
# The manual pages keep up with the programs: every option a program's --help lists is in its
# page as man renders it, and the page renders without warnings.
#   man_pages_test.sh <man dir> <tessarin> <capture>
set -u
man_dir=$1
failures=0
check() {  # check <page> <program>
  local page=$1 program=$2 text option
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$man_dir/$page" 2>"$man_dir/$page.err")
  if [[ -s "$man_dir/$page.err" ]]; then
    echo "FAIL: $page: $(cat "$man_dir/$page.err")"
    failures=$((failures + 1))
  fi
  for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -q -- "$option\b" <<<"$text"; then
      echo "FAIL: $page does not describe $option"
      failures=$((failures + 1))
    fi
  done
  rm -f "$man_dir/$page.err"
}
check tessarin.6 "$2"
check tessarin-capture.1 "$3"
((failures == 0)) && echo PASS
