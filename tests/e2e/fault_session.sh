#!/usr/bin/env bash
# The program when things are missing or go wrong, under Xvfb: no display, no song, a
# damaged pack, no sound device, a sound server that goes away, the four ending signals, a
# demo thread stalled on a FIFO, a window destroyed from outside under a window manager; and
# --from, which starts the demo later on.
#   fault_session.sh <program> [--inner]
# Exits 77 (skipped) when xvfb-run or xdotool is missing. Every wait has a deadline.
set -u

program=$(realpath "$1")
if [[ "${2:-}" != "--inner" ]]; then
  for tool in xvfb-run xdotool xwininfo timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  exec timeout -k 5 240 xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$0" "$program" --inner
fi

export NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY
# Leak checks at exit would add to the times measured here; the window session checks leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

log=$(mktemp -d)
pulse_pid=""
wm_pid=""
trap 'kill $pulse_pid $wm_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$log"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to $2 seconds for process $1 to end; sets `status` (or "timeout") and `ms`, the
# time from the call to the end.
wait_exit() {
  local pid=$1 seconds=$2 start
  start=$(now_ms)
  for ((i = 0; i < seconds * 100; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      ms=$(($(now_ms) - start))
      return
    fi
    sleep 0.01
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=timeout
  ms=timeout
}

# Waits up to $1 seconds for the main window; prints its id.
find_main() {
  local id
  for ((i = 0; i < $1 * 10; i++)); do
    id=$(xdotool search --onlyvisible --classname '^mainWnd$' 2>/dev/null | tail -n1)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# The rows (order * 64 + row) the song moved on by over the last 2 s of frame log $1.
rows_in_last_2s() {
  awk '{ ms[NR] = $1; split($3, p, ":"); at[NR] = p[1] * 64 + p[2] }
       END { for (i = 1; i <= NR && ms[i] < ms[NR] - 2000; i++) {}
             print (NR > 0 && i <= NR) ? at[NR] - at[i] : 0 }' "$1"
}

# "Within a second": the process ends at most 1 s after the request; the tests allow half a
# second more for a machine busy with other work.
ending_limit_ms=1500

# 1. No display: refused before anything starts, exit 1, one clear line.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" --window >"$log/run1.out" 2>&1 &
wait_exit $! 10
[[ "$status" == 1 ]] || fail "no display: exit status $status, not 1"
grep -q "no display to open the window on" "$log/run1.out" || fail "no display: no message: $(cat "$log/run1.out")"

# A copy of the program in a folder of its own, so that it finds only the assets given here.
mkdir -p "$log/alone/bin" "$log/alone/run"
cp "$program" "$log/alone/bin/"
alone="$log/alone/bin/$(basename "$program")"
assets=$(dirname "$program")

# 2. No song, or one that is not a module: exit 1 with the message before any window: in a
#    message box (closed here with Enter), and on standard error, also where no box can show.
for song in missing junk; do
  rm -rf "$log/alone/run/music"
  if [[ $song == junk ]]; then
    mkdir -p "$log/alone/run/music"
    echo "not a module" >"$log/alone/run/music/music.xm"
  fi
  (cd "$log/alone/run" && SDL_AUDIODRIVER=dummy exec "$alone" --window) >"$log/run2.out" 2>&1 &
  pid=$!
  box=""
  for ((i = 0; i < 100; i++)); do
    # SDL's message box has no class, and xdotool's name search misses it.
    box=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Error\":" { print $1; exit }')
    [[ -n "$box" ]] && break
    sleep 0.1
  done
  [[ -n "$box" ]] || fail "$song song: no message box"
  ! xdotool search --onlyvisible --classname '^mainWnd$' >/dev/null 2>&1 || fail "$song song: a window opened"
  [[ -n "$box" ]] && { xdotool windowfocus --sync "$box" >/dev/null 2>&1; sleep 0.3; xdotool key Return; }
  wait_exit "$pid" 10
  [[ "$status" == 1 ]] || fail "$song song: exit status $status, not 1"
  grep -q 'cannot play the song "music/music.xm"' "$log/run2.out" || fail "$song song: no message: $(cat "$log/run2.out")"
  (cd "$log/alone/run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec env -u DISPLAY "$alone" --window) >"$log/run2.out" 2>&1 &
  wait_exit $! 10
  [[ "$status" == 1 ]] || fail "$song song, no display for the box: exit status $status, not 1"
  grep -q 'cannot play the song "music/music.xm"' "$log/run2.out" || fail "$song song, no display for the box: no message"
done

# 3. A damaged pack: one line per missing or unreadable file, and a FIFO in place of the first
#    scene's picture, which stalls the demo thread where the picture reader opens it as a
#    file. Every ending still ends the process within a second: a stalled thread is left
#    behind (exit 1, said so); a reader that refuses the FIFO ends as usual (exit 0).
#    (platform_tests stall a demo thread for good.)
mkdir -p "$log/alone/run/music" "$log/alone/run/data"
cp "$assets/music/music.xm" "$log/alone/run/music/"
cp "$assets"/data/* "$log/alone/run/data/"
rm "$log/alone/run/data/team.bmp" "$log/alone/run/data/flare.bmp"
mkfifo "$log/alone/run/data/team.bmp"
head -c 100 "$assets/data/sky.bmp" >"$log/alone/run/data/sky.bmp"
: >"$log/alone/run/data/m2.3ds"
stalled() {
  (cd "$log/alone/run" && SDL_AUDIODRIVER=dummy exec "$alone" --window "$@") >"$log/run3.out" 2>&1 &
  pid=$!
}
stalled_ended() {
  local what=$1
  [[ "$ms" != timeout ]] && ((ms <= ending_limit_ms)) || fail "stalled demo, $what: ended after $ms ms"
  if [[ "$status" == 1 ]]; then
    grep -q "did not stop within a second" "$log/run3.out" || fail "stalled demo, $what: not said"
  elif [[ "$status" != 0 ]]; then
    fail "stalled demo, $what: exit status $status, not 1 (stalled) or 0"
  fi
  echo "stalled demo, $what: ended after $ms ms, exit status $status"
}
SDL_VIDEODRIVER=dummy stalled
sleep 1
for file in team.bmp flare.bmp sky.bmp m2.3ds; do
  [[ "$(grep -c "data/$file: " "$log/run3.out")" == 1 ]] || fail "damaged pack: not one line for $file: $(cat "$log/run3.out")"
done
[[ "$(grep -c "data/" "$log/run3.out")" == 4 ]] || fail "damaged pack: lines for files that are fine: $(cat "$log/run3.out")"
kill -TERM "$pid"
wait_exit "$pid" 10
stalled_ended SIGTERM
for ending in Escape close; do
  stalled
  if main=$(find_main 20); then
    sleep 0.5
    if [[ $ending == Escape ]]; then
      xdotool windowfocus --sync "$main" >/dev/null 2>&1
      sleep 0.2
      xdotool key --clearmodifiers Escape
    else
      xdotool windowclose "$main"
    fi
    wait_exit "$pid" 10
    stalled_ended "$ending"
  else
    fail "stalled demo, $ending: no main window"
    kill -9 "$pid"
  fi
done

cd "$assets" || exit 1  # from here on the program runs beside its own assets

# 4. The four ending signals: the program closes as after Escape (exit 0) within a second,
#    its frame log written out whole.
for sig in TERM INT HUP QUIT; do
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" --window --frame-log "$log/frames.txt" >"$log/run4.out" 2>&1 &
  pid=$!
  sleep 1.5
  kill -"$sig" "$pid"
  wait_exit "$pid" 10
  [[ "$status" == 0 ]] || fail "SIG$sig: exit status $status, not 0: $(cat "$log/run4.out")"
  [[ "$ms" != timeout ]] && ((ms <= ending_limit_ms)) || fail "SIG$sig: ended after $ms ms"
  lines=$(awk 'NF == 3' "$log/frames.txt" | wc -l)
  ((lines >= 30)) && [[ -z "$(tail -c1 "$log/frames.txt")" ]] ||
    fail "SIG$sig: the frame log has $lines whole lines: $(tail -n2 "$log/frames.txt")"
done

# 5. No sound device (no server at PULSE_SERVER, SDL asked for PulseAudio), and --mute: the
#    song runs on the clock, one line says so (none for --mute), SIGTERM ends it.
for mode in none mute; do
  args=(--window --frame-log "$log/frames.txt")
  [[ $mode == mute ]] && args+=(--mute)
  PULSE_SERVER=unix:$log/nonexistent.sock SDL_AUDIODRIVER=pulseaudio SDL_VIDEODRIVER=dummy \
    "$program" "${args[@]}" >"$log/run5.out" 2>&1 &
  pid=$!
  sleep 3
  kill -TERM "$pid"
  wait_exit "$pid" 10
  [[ "$status" == 0 ]] || fail "sound $mode: exit status $status, not 0"
  rows=$(rows_in_last_2s "$log/frames.txt")
  # 2 s of the song are about 17 rows; a song held at its start does not move.
  ((rows >= 12)) || fail "sound $mode: the song moved $rows rows in the last 2 s"
  said=$(grep -c "no sound device could be opened" "$log/run5.out")
  want=$([[ $mode == none ]] && echo 1 || echo 0)
  [[ "$said" == "$want" ]] || fail "sound $mode: said $said times, not $want: $(cat "$log/run5.out")"
  [[ "$(wc -l <"$log/run5.out")" == "$want" ]] || fail "sound $mode: more on standard error: $(cat "$log/run5.out")"
done

# 6. The sound server is killed while the demo plays: one line, and the song goes on; a
#    server started again in its place takes the sound back (one line).
start_pulse() {
  rm -f "$log/pulse/native"
  HOME="$log/pulse" XDG_RUNTIME_DIR="$log/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --load="module-null-sink sink_name=faults" \
    --load="module-native-protocol-unix socket=$log/pulse/native auth-anonymous=1" \
    >>"$log/pulse/log.txt" 2>&1 &
  pulse_pid=$!
  for ((i = 0; i < 50; i++)); do
    [[ -S "$log/pulse/native" ]] && return 0
    sleep 0.1
  done
  return 1
}
if command -v pulseaudio >/dev/null 2>&1; then
  mkdir -p "$log/pulse"
  start_pulse
  PULSE_SERVER="unix:$log/pulse/native" SDL_AUDIODRIVER=pulseaudio SDL_VIDEODRIVER=dummy \
    "$program" --window --frame-log "$log/frames.txt" >"$log/run6.out" 2>&1 &
  pid=$!
  sleep 1.5
  kill -9 "$pulse_pid"
  wait "$pulse_pid" 2>/dev/null
  pulse_pid=""
  sleep 2.5
  [[ "$(grep -c "sound device went away" "$log/run6.out")" == 1 ]] ||
    fail "server killed: not one line about it: $(cat "$log/run6.out")"
  start_pulse || fail "server killed: no new server"
  sleep 3
  kill -TERM "$pid"
  wait_exit "$pid" 10
  [[ "$status" == 0 ]] || fail "server killed: exit status $status, not 0"
  rows=$(rows_in_last_2s "$log/frames.txt")
  # About 17 rows of the song in 2 s, with the sound back.
  ((rows >= 12)) || fail "server killed and back: the song moved $rows rows in the last 2 s"
  [[ "$(grep -c "sound device is back" "$log/run6.out")" == 1 ]] ||
    fail "server back: not one line about it: $(cat "$log/run6.out")"
  kill "$pulse_pid" 2>/dev/null
  wait "$pulse_pid" 2>/dev/null
  pulse_pid=""
else
  echo "no pulseaudio: the killed-server case is left out"
fi

# 7. Under a window manager, the window destroyed from outside 2 to 4 s after it opened: the
#    program ends as after a close (exit 0) within a second, every time.
if command -v openbox >/dev/null 2>&1; then
  openbox >"$log/openbox.txt" 2>&1 &
  wm_pid=$!
  sleep 1
  for delay in 2 2.5 3 3.5 4; do
    SDL_AUDIODRIVER=dummy "$program" --window >"$log/run7.out" 2>&1 &
    pid=$!
    if main=$(find_main 20); then
      sleep "$delay"
      xdotool windowclose "$main" 2>/dev/null
      wait_exit "$pid" 10
      [[ "$status" == 0 ]] || fail "destroyed after $delay s under a window manager: exit status $status"
      [[ "$ms" != timeout ]] && ((ms <= ending_limit_ms)) ||
        fail "destroyed after $delay s under a window manager: ended after $ms ms"
    else
      fail "under a window manager: no main window"
      kill -9 "$pid"
    fi
  done
else
  echo "no openbox: the window-manager case is left out"
fi

# 8. --from: a position the song never reaches is a bad command line (exit 2, no window);
#    --from 9:0 shows its first frame at 09:00, on the tick of the frame capture would number
#    so (the frames before it are counted on standard error).
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" --window --from 99:0 >"$log/run8.out" 2>&1 &
wait_exit $! 10
[[ "$status" == 2 ]] || fail "--from 99:0: exit status $status, not 2"
grep -q "^usage: " "$log/run8.out" || fail "--from 99:0: no usage: $(cat "$log/run8.out")"
rm -f "$log/frames.txt"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" --window --from 9:0 --frame-log "$log/frames.txt" >"$log/run8.out" 2>&1 &
pid=$!
# The unseen frames take a few seconds, more under the sanitizers on a busy machine: end it
# once the frame log holds its first shown frame (written at the latest when the program ends).
for ((i = 0; i < 600; i++)); do
  [[ -s "$log/frames.txt" ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$pid"
wait_exit "$pid" 10
[[ "$status" == 0 ]] || fail "--from 9:0: exit status $status, not 0"
unseen=$(sed -n 's/.*--from 09:00: the \([0-9]*\) frames before it.*/\1/p' "$log/run8.out")
read -r _ ticks at <<<"$(head -n1 "$log/frames.txt")"
[[ -n "$unseen" && "$ticks" == "$unseen" && "$at" == 09:00 ]] ||
  fail "--from 9:0: the first frame is '$(head -n1 "$log/frames.txt")' after '$(cat "$log/run8.out")'"

if ((failures > 0)); then
  exit 1
fi
echo "PASS"
exit 0
