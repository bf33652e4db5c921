#!/usr/bin/env bash
# End-to-end run of the program under Xvfb: the dialog (and the rate it opens on), the
# window, Escape, fullscreen, a destroyed window, exit codes, no toolkit in the demo's
# process; the command line, the scaled, resized and screen-limited window, fullscreen on a
# bare X server and Alt+Enter; how fast an early Escape exits.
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
  # -noreset: the server would otherwise reset whenever its last client leaves, and a program
  # started during that reset cannot connect.
  exec timeout -k 5 240 xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$0" "$program" --inner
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
    # The dialog ran in a helper process: no toolkit library is mapped in the demo's.
    toolkit=$(grep -oE 'lib(gtk|gdk|pango|fontconfig)[^/]*\.so[^/ ]*' "/proc/$pid/maps" | sort -u)
    [[ -z "$toolkit" ]] || fail "the demo's process maps $(echo $toolkit)"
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

# 1b. The dialog's helper opens its list on the rate it is given (Enter answers with that
#     entry; the program's own --rate reaches the helper in step 4).
for rate in 16000 44100; do
  "$(dirname "$program")/tessarin_dialog" "Tessarin - Configration" "$rate" >"$log/helper.out" 2>"$log/helper.err" &
  pid=$!
  if dialog=$(find_window --name '^Tessarin - Configration$' 20); then
    press "$dialog" Return
  else
    fail "the dialog's helper with $rate: no dialog"
  fi
  wait_exit "$pid" 15
  want="1 0 1 $([[ $rate == 16000 ]] && echo 0 || echo 2)"
  [[ "$status" == 0 && "$(cat "$log/helper.out")" == "$want" ]] ||
    fail "the dialog's helper with $rate: exit status $status, answer '$(cat "$log/helper.out")', not '$want'; $(cat "$log/helper.err")"
done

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

# 2b. The program is killed while its dialog shows: the dialog's helper ends with it instead
#     of staying on screen with no program behind it.
"$program" >"$log/run2b.out" 2>&1 &
pid=$!
if dialog=$(find_window --name '^Tessarin - Configration$' 20); then
  kill -TERM "$pid"
  wait_exit "$pid" 15
  for ((i = 0; i < 50; i++)); do
    xdotool search --name '^Tessarin - Configration$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  ! xdotool search --name '^Tessarin - Configration$' >/dev/null 2>&1 ||
    fail "the dialog stayed on screen after its program was killed"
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

# 4. --rate without a mode: the dialog shows, its helper asked to open on that rate. OK, then
#    the main window is destroyed from outside (no close request): the program ends as after
#    a close, exit status 0.
"$program" --rate 16000 >"$log/run4.out" 2>&1 &
pid=$!
if dialog=$(find_window --name '^Tessarin - Configration$' 20); then
  helper_args=""
  for proc in /proc/[0-9]*; do
    if [[ "$(cut -d' ' -f4 "$proc/stat" 2>/dev/null)" == "$pid" ]]; then
      helper_args=$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)
    fi
  done
  [[ "$helper_args" == *" 16000 " ]] || fail "--rate 16000: the dialog's helper runs as '$helper_args'"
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

# ---- The command line, the window's size and fullscreen (no window manager here) ----

# Like find_window for the main window, but looks again after a moment: making an OpenGL
# renderer replaces the first X window, and keys sent to the old one would be lost.
find_main() {
  find_window --classname '^mainWnd$' "$1" >/dev/null || return 1
  sleep 0.5
  find_window --classname '^mainWnd$' 5
}

# Prints the geometry of window $1 as "WxH+X+Y".
geometry_of() {
  local shell
  shell=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
  echo "$(sed -n 's/^WIDTH=//p' <<<"$shell")x$(sed -n 's/^HEIGHT=//p' <<<"$shell")+$(sed -n 's/^X=//p' <<<"$shell")+$(sed -n 's/^Y=//p' <<<"$shell")"
}

# Waits up to $3 seconds until window $1 has geometry $2 ("WxH" or "WxH+X+Y"); prints the
# last one seen.
await_geometry() {
  local id=$1 want=$2 seconds=$3 got=""
  for ((i = 0; i < seconds * 10; i++)); do
    got=$(geometry_of "$id")
    if [[ "$got" == "$want" || "${got%%+*}" == "$want" ]]; then
      echo "$got"
      return 0
    fi
    sleep 0.1
  done
  echo "$got"
  return 1
}

# Checks that the picture lies inside the rectangle $2..$5 (x y w h) and fills at least 80 %
# of its width: the frame is shown scaled there, not a corner of it. $1 names the step.
# Skipped without the probe (built beside the program by the test's CMake).
check_picture() {
  local what=$1 fx=$2 fy=$3 fw=$4 fh=$5 box x y w h
  [[ -x "${TESSARIN_SCREEN_PROBE:-}" ]] || return 0
  box=$("$TESSARIN_SCREEN_PROBE") || { fail "$what: cannot read the screen"; return; }
  read -r x y w h <<<"$box"
  if [[ "$box" == none ]] || ((x < fx || y < fy || x + w > fx + fw || y + h > fy + fh || w * 5 < fw * 4)); then
    fail "$what: the picture is at '$box', not filling ${fw}x${fh} at $fx,$fy"
  fi
}

# 5. --window --scale 3: no dialog, a 960 x 720 window; the frame log has one line per frame
#    with ticks that never repeat; Escape exits 0.
"$program" --window --scale 3 --frame-log "$log/frames.txt" >"$log/run5.out" 2>&1 &
pid=$!
if main=$(find_main 20); then
  got=$(await_geometry "$main" 960x720 10) || fail "--scale 3: the window is $got, not 960x720"
  sleep 1.5
  read -r wx wy <<<"$(geometry_of "$main" | sed 's/^[0-9]*x[0-9]*+\([0-9]*\)+\([0-9]*\)$/\1 \2/')"
  check_picture "--scale 3" "$wx" "$wy" 960 720
  press "$main" Escape
else
  fail "--window --scale 3: no main window"
fi
wait_exit "$pid" 15
[[ "$status" == 0 ]] || { fail "--window --scale 3: exit status $status, not 0"; cat "$log/run5.out"; }
! xdotool search --name '^Tessarin - Configration$' >/dev/null 2>&1 || fail "--window showed the dialog"
if ! awk 'NF != 3 || $3 !~ /^[0-9][0-9]:[0-9][0-9]$/ { bad = 1 }
          NR > 1 && $2 <= tick { bad = 1 } { tick = $2 } END { exit bad || NR < 30 }' "$log/frames.txt"; then
  fail "the frame log is not one line per frame with rising ticks: $(head -n3 "$log/frames.txt")"
fi

# 5b. --scale 4 (1280 x 960) does not fit the 1024 x 768 screen: the window opens at scale 3,
#     and one line on standard error says so.
"$program" --window --scale 4 >"$log/run5b.out" 2>&1 &
pid=$!
if main=$(find_main 20); then
  got=$(await_geometry "$main" 960x720 10) || fail "--scale 4: the window is $got, not 960x720"
  press "$main" Escape
else
  fail "--window --scale 4: no main window"
fi
wait_exit "$pid" 15
[[ "$status" == 0 ]] || fail "--window --scale 4: exit status $status, not 0"
[[ "$(grep -c 'opens at 960 x 720 (scale 3)' "$log/run5b.out")" == 1 ]] ||
  fail "--scale 4: no one line on standard error about the smaller window: $(cat "$log/run5b.out")"

# 6. A resize: the window takes the new size and shows the frame at the largest whole
#    scale, centred (700 x 500: 640 x 480 at 30,10 inside it); Escape exits 0.
"$program" --window >"$log/run6.out" 2>&1 &
pid=$!
if main=$(find_main 20); then
  sleep 0.5
  xdotool windowmove "$main" 0 0  # all of it on the screen, for the picture check
  xdotool windowsize "$main" 700 500
  got=$(await_geometry "$main" 700x500+0+0 10) || fail "resize: the window is $got, not 700x500+0+0"
  sleep 1.5
  read -r wx wy <<<"$(geometry_of "$main" | sed 's/^[0-9]*x[0-9]*+\([0-9]*\)+\([0-9]*\)$/\1 \2/')"
  check_picture "resize to 700x500" $((wx + 30)) $((wy + 10)) 640 480
  press "$main" Escape
else
  fail "resize: no main window"
fi
wait_exit "$pid" 15
[[ "$status" == 0 ]] || { fail "resize: exit status $status, not 0"; cat "$log/run6.out"; }

# 6b. On an X server without MIT-SHM (as over a network) the frame goes through SDL's window
#     surface instead of a shared image put from the demo thread: the picture still shows,
#     at scale 2; Escape exits 0.
exec 3>"$log/noshm.display"
Xvfb -displayfd 3 -nolisten tcp -noreset -extension MIT-SHM -screen 0 800x600x24 \
  >"$log/noshm.xvfb" 2>&1 &
noshm=$!
exec 3>&-
for ((i = 0; i < 50; i++)); do [[ -s "$log/noshm.display" ]] && break; sleep 0.1; done
if [[ -s "$log/noshm.display" ]]; then
  (
    export DISPLAY=":$(head -n 1 "$log/noshm.display")"
    "$program" --window --scale 2 >"$log/run6b.out" 2>&1 &
    pid=$!
    if main=$(find_main 20); then
      xdotool windowmove "$main" 0 0
      got=$(await_geometry "$main" 640x480+0+0 10) || fail "no MIT-SHM: the window is $got"
      sleep 1.5
      check_picture "no MIT-SHM" 0 0 640 480
      press "$main" Escape
    else
      fail "no MIT-SHM: no main window"
    fi
    wait_exit "$pid" 15
    [[ "$status" == 0 ]] || { fail "no MIT-SHM: exit status $status, not 0"; cat "$log/run6b.out"; }
    exit "$failures"
  ) || failures=$((failures + 1))
else
  fail "no MIT-SHM: the second X server did not start: $(cat "$log/noshm.xvfb")"
fi
kill "$noshm" 2>/dev/null
wait "$noshm" 2>/dev/null

# 7. Bad command lines exit 2 with what is wrong and the usage, before any window;
#    --help exits 0.
for args in "--rate 12345" "--scale 0" "--bogus" "--window --fullscreen"; do
  # shellcheck disable=SC2086  # the words are the arguments
  "$program" $args >"$log/run7.out" 2>&1 &
  pid=$!
  wait_exit "$pid" 15 '^mainWnd$'
  [[ "$status" == 2 ]] || fail "'$args': exit status $status, not 2"
  grep -q "^usage: " "$log/run7.out" || fail "'$args': no usage printed"
  grep -q -- "${args%% *}" "$log/run7.out" || fail "'$args': the message does not name ${args%% *}"
  [[ ! -e "$log/seen" ]] || fail "'$args': a main window appeared"
  rm -f "$log/seen"
done
"$program" --help >"$log/run7.out" 2>&1
status=$?
[[ "$status" == 0 ]] && grep -q -- "--frame-log" "$log/run7.out" || fail "--help: exit status $status or no usage"

# 8. Fullscreen without a window manager: the window covers the whole screen at 0,0 and
#    shows the frame at the largest whole scale, centred (1024 x 768: 960 x 720 at 32,24).
"$program" --fullscreen >"$log/run8.out" 2>&1 &
pid=$!
if main=$(find_main 20); then
  got=$(await_geometry "$main" 1024x768+0+0 10) || fail "fullscreen: the window is $got, not 1024x768+0+0"
  sleep 1.5
  check_picture "fullscreen" 32 24 960 720
  press "$main" Escape
else
  fail "--fullscreen: no main window"
fi
wait_exit "$pid" 15
[[ "$status" == 0 ]] || { fail "--fullscreen: exit status $status, not 0"; cat "$log/run8.out"; }

# 9. Alt+Enter switches a window to fullscreen and back to its size and place, also after it
#    was moved and resized.
"$program" --window --scale 2 >"$log/run9.out" 2>&1 &
pid=$!
if main=$(find_main 20); then
  await_geometry "$main" 640x480 10 >/dev/null
  press "$main" alt+Return
  got=$(await_geometry "$main" 1024x768+0+0 10) || fail "Alt+Enter: the window is $got, not fullscreen"
  press "$main" alt+Return
  got=$(await_geometry "$main" 640x480 10) || fail "Alt+Enter again: the window is $got, not 640x480"
  xdotool windowmove "$main" 100 50
  xdotool windowsize "$main" 700 500
  await_geometry "$main" 700x500+100+50 10 >/dev/null
  press "$main" alt+Return
  got=$(await_geometry "$main" 1024x768+0+0 10) || fail "Alt+Enter after a move: the window is $got, not fullscreen"
  press "$main" alt+Return
  got=$(await_geometry "$main" 700x500+100+50 10) ||
    fail "Alt+Enter back after a move: the window is $got, not 700x500+100+50"
  press "$main" Escape
else
  fail "Alt+Enter: no main window"
fi
wait_exit "$pid" 15
[[ "$status" == 0 ]] || { fail "Alt+Enter run: exit status $status, not 0"; cat "$log/run9.out"; }

# 10. Escape soon after the window opens exits within 0.3 s, with the sound going to a
#     PulseAudio server when one can be started here (a private one with a null sink; SDL's
#     PulseAudio driver made closing wait for the server's first request for sound, which
#     came up to 2 s after the device opened); otherwise to the dummy driver. The presses
#     come 0.25 to 1 s after the window showed (focused): in the very first moment the
#     program's own start-up work, not the sound, sets the time.
sound=dummy
if command -v pulseaudio >/dev/null 2>&1; then
  mkdir -p "$log/pulse"
  HOME="$log/pulse" XDG_RUNTIME_DIR="$log/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --load="module-null-sink sink_name=e2e" \
    --load="module-native-protocol-unix socket=$log/pulse/native auth-anonymous=1" \
    >"$log/pulse/log.txt" 2>&1 &
  pulse_pid=$!
  trap 'kill "$pulse_pid" 2>/dev/null; wait "$pulse_pid" 2>/dev/null; rm -rf "$log"' EXIT
  for ((i = 0; i < 50; i++)); do
    [[ -S "$log/pulse/native" ]] && { sound=pulseaudio; break; }
    sleep 0.1
  done
fi
# Runs the program, presses Escape $1 s after its window showed and took the focus; sets
# `ms` to the time from the key to the exit. In a sanitizer build LeakSanitizer's scan at exit
# (0.1-0.15 s) would count too: these runs leave it out, the runs above check for leaks.
early_escape() {
  PULSE_SERVER="unix:$log/pulse/native" SDL_AUDIODRIVER=$sound \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$program" --window >"$log/run10.out" 2>&1 &
  pid=$!
  ms=timeout
  if main=$(find_window --classname '^mainWnd$' 20); then
    xdotool windowfocus --sync "$main" >/dev/null 2>&1 || xdotool windowfocus "$main" >/dev/null 2>&1
    sleep "$1"
    local start
    start=$(date +%s%N)
    xdotool key --clearmodifiers Escape
    for ((i = 0; i < 500; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.01
    done
    ms=$((($(date +%s%N) - start) / 1000000))
  else
    fail "early Escape: no main window"
  fi
  wait_exit "$pid" 15
  [[ "$status" == 0 ]] || { fail "early Escape: exit status $status, not 0"; cat "$log/run10.out"; }
}
# The second try absorbs a machine busy with other work; the fault it guards against took
# 0.4-2 s every time.
for delay in 0.25 0.5 1; do
  early_escape "$delay"
  [[ "$ms" != timeout ]] && ((ms < 300)) || early_escape "$delay"
  echo "early Escape ($sound, ${delay} s after the window showed): exit after $ms ms"
  [[ "$ms" != timeout ]] && ((ms < 300)) || fail "Escape ${delay} s after the window showed: exit after $ms ms ($sound)"
done

if ((failures > 0)); then
  exit 1
fi
echo "PASS"
exit 0
