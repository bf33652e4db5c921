#!/usr/bin/env bash
# End-to-end run of the program under Xvfb: the dialog, the window, Escape, fullscreen,
# a destroyed window, exit codes.
#   window_session.sh <program> [--inner]
# Exits 77 (skipped) when xvfb-run or xdotool is missing. Every wait has a deadline, and the
# whole run is bounded, so it cannot hang.
set -u

program=$1
if [[ "${2:-}" != "--inner" ]]; then
  for tool in xvfb-run xdotool timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  exec timeout -k 5 100 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program" --inner
fi

export SDL_AUDIODRIVER=dummy
export NO_AT_BRIDGE=1          # no accessibility bus to wait for
export GTK_A11Y=none
unset WAYLAND_DISPLAY

log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Waits up to $3 seconds for a visible window whose $1 (--name, --classname) matches $2;
# prints its id. SDL's windows are found by their class: xdotool's name search does not read
# their UTF-8 titles (getwindowname does).
find_window() {
  local field=$1 pattern=$2 seconds=$3 id
  for ((i = 0; i < seconds * 10; i++)); do
    id=$(xdotool search --onlyvisible "$field" "$pattern" 2>/dev/null | head -n1)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Focuses window $1 and presses key $2 (XTEST, as a user would).
press() {
  xdotool windowfocus --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1" >/dev/null 2>&1
  sleep 0.3
  xdotool key --clearmodifiers "$2"
}

# Focuses window $1 and presses the keys $2... one after another.
press_keys() {
  local id=$1 key
  shift
  xdotool windowfocus --sync "$id" >/dev/null 2>&1 || xdotool windowfocus "$id" >/dev/null 2>&1
  sleep 0.3
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.3
  done
}

# Waits up to $2 seconds for process $1 to end; sets `status` to its exit status (or
# "timeout"). Runs in this shell, not a subshell: only the parent can collect the status.
# With $3, notes in $log/seen when a visible window of class $3 shows meanwhile.
wait_exit() {
  local pid=$1 seconds=$2 watch=${3:-}
  for ((i = 0; i < seconds * 10; i++)); do
    if [[ -n "$watch" ]] && xdotool search --onlyvisible --classname "$watch" >/dev/null 2>&1; then
      touch "$log/seen"
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=timeout
}

# 1. OK in the dialog (Enter), then the window, then Escape: exit status 0.
"$program" >"$log/run1.out" 2>&1 &
pid=$!
if dialog=$(find_window --name '^Tessarin - Configration$' 20); then
  press "$dialog" Return
  if main=$(find_window --classname '^mainWnd$' 20); then
    title=$(xdotool getwindowname "$main")
    [[ "$title" == Application ]] || fail "main window is titled '$title', not Application"
    geometry=$(xdotool getwindowgeometry --shell "$main")
    width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    [[ "$width" == 320 && "$height" == 240 ]] || fail "main window is ${width}x${height}, not 320x240"
    sleep 1
    press "$main" Escape
  else
    fail "no main window (class mainWnd) after OK"
  fi
else
  fail "no configuration dialog"
fi
wait_exit "$pid" 15
[[ "$status" == 0 ]] || { fail "exit status after Escape is $status, not 0"; cat "$log/run1.out"; }

# 2. Escape in the dialog: no main window, exit status 255.
"$program" >"$log/run2.out" 2>&1 &
pid=$!
if dialog=$(find_window --name '^Tessarin - Configration$' 20); then
  press "$dialog" Escape
  wait_exit "$pid" 15 '^mainWnd$'
  [[ "$status" == 255 ]] || { fail "exit status after Cancel is $status, not 255"; cat "$log/run2.out"; }
  [[ ! -e "$log/seen" ]] || fail "a main window appeared after Cancel"
else
  fail "no configuration dialog"
  wait_exit "$pid" 1
fi

# 3. Fullscreen and 44100 chosen with the keyboard (focus starts on OK; Tab reaches the
#    marked radio button, then Cancel, then the rate list), Enter on the closed list is OK;
#    then Escape: exit status 0.
"$program" >"$log/run3.out" 2>&1 &
pid=$!
if dialog=$(find_window --name '^Tessarin - Configration$' 20); then
  press_keys "$dialog" Tab Up Tab Tab Down Return
  if main=$(find_window --classname '^mainWnd$' 20); then
    sleep 1
    press "$main" Escape
  else
    fail "no main window after choosing fullscreen and Enter on the rate list"
  fi
else
  fail "no configuration dialog"
fi
wait_exit "$pid" 15
[[ "$status" == 0 ]] || { fail "fullscreen run: exit status $status, not 0"; cat "$log/run3.out"; }

# 4. OK, then the main window is destroyed from outside (no close request): the program
#    ends as after a close, exit status 0.
"$program" >"$log/run4.out" 2>&1 &
pid=$!
if dialog=$(find_window --name '^Tessarin - Configration$' 20); then
  press "$dialog" Return
  if main=$(find_window --classname '^mainWnd$' 20); then
    sleep 1
    xdotool windowclose "$main"
  else
    fail "no main window (class mainWnd) after OK"
  fi
else
  fail "no configuration dialog"
fi
wait_exit "$pid" 15
[[ "$status" == 0 ]] || { fail "exit status after the window was destroyed is $status, not 0"; cat "$log/run4.out"; }

if ((failures > 0)); then
  exit 1
fi
echo "PASS"
exit 0
