#!/usr/bin/env bash
# Measures what real-time playback costs the whole system a listener runs: the program in a
# window on an Xvfb server with its sound going to a PulseAudio null sink, against openmpt123
# playing the same song at 44100 Hz to the same server. The two take turns, PAIRS times,
# each for SECONDS; every run counts the CPU time of the player, of the PulseAudio server and
# of the X server over its span (from /proc). The drawing term is the headless cost of the
# frames the program drew: capture's CPU time up to the position it reached, less capture's
# time for a single frame (its start-up: the pack, the song's scan), the least of three.
# Prints a Markdown table of every run, min/median/max of each column, the program's threads,
# and the goals:
# whole system at most 3 x openmpt123's whole system + the drawing (medians, unrounded),
# and the program's peak RSS at most 64 MB.
#   scripts/measure-playback.sh [SECONDS (default 30)] [PAIRS (default 3)] [BUILD (default build/release)]
# Builds the Release program first when the folder has none. Run it under taskset to pin
# every process it starts. CI does not run this. Exit status 0 when both goals are met,
# 1 when one is not.
set -euo pipefail

seconds=${1:-30}
pairs=${2:-3}
build=${3:-build/release}
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh" openmpt123 pulseaudio pulseaudio-utils xvfb xdotool >/dev/null
if [[ ! -x "$build/tessarin" || ! -x "$build/capture" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
fi
build="$(cd "$build" && pwd)"
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A PulseAudio server of our own with a null sink, in a private runtime folder.
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
  --load="module-null-sink sink_name=null" --load="module-native-protocol-unix" \
  >"$work/pulse.log" 2>&1 &
pulse=$!
pids+=("$pulse")
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
for ((i = 0; i < 50; i++)); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start:"; cat "$work/pulse.log"; exit 1; }

# An X server of our own; it writes its display number to fd 3 once it accepts clients.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
exec 3>&-
for ((i = 0; i < 50; i++)); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
export SDL_AUDIODRIVER=pulseaudio
ticks_per_second=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks (the fields after the name); 0 once it ended.
cpu_ticks() {
  local rest
  rest=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  awk '{print $12 + $13}' <<<"$rest"
}

# "name ticks" for each thread of process $1 (utime + stime), summed by thread name.
thread_ticks() {
  local t
  for t in /proc/"$1"/task/*; do
    echo "$(cat "$t/comm" 2>/dev/null) $(sed 's/^.*) //' "$t/stat" 2>/dev/null | awk '{print $12 + $13}')"
  done | awk 'NF == 2 { s[$1] += $2 } END { for (n in s) print n, s[n] }' | sort
}

# Samples the player $1, the PulseAudio server and the X server over $seconds: prints
# "player% pulse% x% total% rssMB threads", the CPU as a percentage of one core. With a
# file $2, appends each thread name's CPU there too, as one line of "name=percent" words.
sample() {
  local pid=$1 t0 t1 a0 b0 c0 a1 b1 c1
  t0=$(date +%s.%N)
  [[ -n "${2:-}" ]] && thread_ticks "$pid" >"$work/threads.0"
  a0=$(cpu_ticks "$pid") b0=$(cpu_ticks "$pulse") c0=$(cpu_ticks "$xvfb")
  sleep "$seconds"
  a1=$(cpu_ticks "$pid") b1=$(cpu_ticks "$pulse") c1=$(cpu_ticks "$xvfb")
  t1=$(date +%s.%N)
  if [[ -n "${2:-}" ]]; then
    thread_ticks "$pid" >"$work/threads.1"
    join "$work/threads.0" "$work/threads.1" |
      awk -v hz="$ticks_per_second" -v t0="$t0" -v t1="$t1" \
        '{ printf "%s%s=%.4f", (NR > 1 ? " " : ""), $1, ($3 - $2) * 100 / hz / (t1 - t0) } END { print "" }' >>"$2"
  fi
  local hwm threads
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
  awk -v a="$((a1 - a0))" -v b="$((b1 - b0))" -v c="$((c1 - c0))" -v hz="$ticks_per_second" \
      -v t0="$t0" -v t1="$t1" -v kb="$hwm" -v n="$threads" 'BEGIN {
    s = 100 / hz / (t1 - t0)
    printf "%.4f %.4f %.4f %.4f %.2f %d\n", a * s, b * s, c * s, (a + b + c) * s, kb / 1024, n }'
}

# The program in a window at 44100 Hz, from the moment its window shows: appends a sample
# to $work/tessarin.runs and the last frame-log line to $work/positions.
run_program() {
  ./tessarin --window --rate 44100 --frame-log "$work/frames.log" >"$work/tessarin.out" 2>&1 &
  local pid=$!
  for ((i = 0; i < 100; i++)); do
    xdotool search --onlyvisible --classname '^mainWnd$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sample "$pid" "$work/threads.runs" >>"$work/tessarin.runs"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  tail -n 1 "$work/frames.log" >>"$work/positions"  # "<ms> <tick> <order>:<row>"
}

# openmpt123 playing the same song at 44100 Hz to the same sink.
run_player() {
  openmpt123 --batch -q --no-details --samplerate 44100 music/music.xm >"$work/openmpt.out" 2>&1 &
  local pid=$!
  sleep 0.5
  sample "$pid" >>"$work/openmpt.runs"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cd "$build"
: >"$work/tessarin.runs"
: >"$work/openmpt.runs"
: >"$work/positions"
: >"$work/threads.runs"
for ((p = 0; p < pairs; p++)); do
  run_program
  run_player
done

# The drawing term: the headless frames up to the median position the program reached,
# less a run that draws one frame; each the least CPU time (user + sys) of three.
TIMEFORMAT='%U %S'
least_cpu() {
  local best="" t
  for ((i = 0; i < 3; i++)); do
    t=$( { time ./capture -q --rate 8000 --stills "$1" -o "$work/stills" >/dev/null 2>&1; } 2>&1 )
    t=$(awk '{print $1 + $2}' <<<"$t")
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}
median_line=$(sort -n "$work/positions" | awk '{ a[NR] = $0 } END { print a[int((NR + 1) / 2)] }')
span_ms=$(awk '{print $1}' <<<"$median_line")
position=$(awk '{print $3}' <<<"$median_line")
frames_cpu=$(least_cpu "$position")
start_cpu=$(least_cpu 0:0)
drawing=$(awk -v f="$frames_cpu" -v s="$start_cpu" -v ms="$span_ms" \
  'BEGIN { printf "%.4f", 100 * (f - s) / (ms / 1000) }')

# Rows of the table, then min/median/max of each column.
pct() { awk '{ printf "%.2f %%", $1 }' <<<"$1"; }
echo "| run | player | PulseAudio | Xvfb | whole system | peak RSS | threads |"
echo "|---|---|---|---|---|---|---|"
for ((p = 1; p <= pairs; p++)); do
  for who in tessarin openmpt; do
    read -r a b c t rss n < <(sed -n "${p}p" "$work/$who.runs")
    echo "| $who $p (${seconds} s) | $(pct "$a") | $(pct "$b") | $(pct "$c") | $(pct "$t") | ${rss} MB | $n |"
  done
done
stats() {  # min/median/max of column $2 of $1
  awk -v k="$2" '{ print $k }' "$1" | sort -g | awk '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.2f / %.2f / %.2f", v[1], m, v[NR] }'
}
for who in tessarin openmpt; do
  echo "| $who min / median / max | $(stats "$work/$who.runs" 1) % | $(stats "$work/$who.runs" 2) % |" \
       "$(stats "$work/$who.runs" 3) % | $(stats "$work/$who.runs" 4) % | $(stats "$work/$who.runs" 5) MB | |"
done
# The program's own threads (the main thread carries the program's name), medians.
echo
medians=$(tr ' ' '\n' <"$work/threads.runs" | awk -F= 'NF == 2 { print $1, $2 }' | sort -k1,1 -k2,2g |
  awk '{ v[$1, ++c[$1]] = $2 } END { for (n in c) { k = c[n]
    m = (k % 2) ? v[n, (k + 1) / 2] : (v[n, k / 2] + v[n, k / 2 + 1]) / 2; printf "%s %.2f %%, ", n, m } }')
echo "The program's threads (tessarin is the main thread), medians of the runs: ${medians%, }"
echo
span_s=$(awk -v ms="$span_ms" 'BEGIN { printf "%.1f", ms / 1000 }')
echo "Headless drawing of the program's ${span_s} s (to ${position}): ${drawing} % of one core" \
     "(capture ${frames_cpu} s less ${start_cpu} s for one frame)"

# The goals, from unrounded figures: the medians of each program's whole system.
median() {  # the unrounded median of column $2 of $1
  awk -v k="$2" '{ print $k }' "$1" | sort -g | awk '{ v[NR] = $1 }
    END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
whole=$(median "$work/tessarin.runs" 4)
player=$(median "$work/openmpt.runs" 4)
rss=$(awk '{ print $5 }' "$work/tessarin.runs" | sort -g | tail -n 1)
awk -v w="$whole" -v p="$player" -v d="$drawing" -v rss="$rss" 'BEGIN {
  limit = 3 * p + d
  cpu_ok = w <= limit; rss_ok = rss <= 64
  printf "Goals: whole system %.3f %% at most 3 x %.3f %% + %.3f %% = %.3f %%: %s; " \
         "peak RSS %.1f MB at most 64 MB: %s\n", w, p, d, limit, cpu_ok ? "met" : "NOT met", rss,
         rss_ok ? "met" : "NOT met"
  exit (cpu_ok && rss_ok) ? 0 : 1
}'
