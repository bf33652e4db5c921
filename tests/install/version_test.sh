#!/usr/bin/env bash
# --version on every program: exactly "<name> <version>" on standard output, nothing on
# standard error, exit 0, and nothing else done (tessarin opens no window, assetgen writes
# no pack). capture names itself as started, so installed it says tessarin-capture.
#   version_test.sh <version> <tessarin> <capture> <assetgen>
set -u
version=$1
tessarin=$(realpath "$2") capture=$(realpath "$3") assetgen=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$capture" "$work/tessarin-capture"
failures=0
check() {  # check <expected name> <program> <args...>
  local name=$1
  shift
  (cd "$work" && "$@" >"$work/out" 2>"$work/err")
  local status=$?
  local out err
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  if [[ $status -ne 0 || "$out" != "$name $version" || -n "$err" ]]; then
    echo "FAIL: $* -> exit $status, stdout [$out], stderr [$err]"
    failures=$((failures + 1))
  fi
}
# No display: a window opened by mistake fails instead of showing.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
check tessarin "$tessarin" --version
check tessarin "$tessarin" --window --version
check capture "$capture" --version
check tessarin-capture "$work/tessarin-capture" --version
check assetgen "$assetgen" --version
leftover=$(ls "$work" | grep -v -x -e out -e err -e tessarin-capture)
[[ -z "$leftover" ]] || { echo "FAIL: --version left files behind: $leftover"; failures=$((failures + 1)); }
((failures == 0)) && echo PASS
