#!/usr/bin/env bash
# Measures what real-time playback costs, as a user would run it: the program in a window
# under Xvfb with its sound going to a PulseAudio null sink, then openmpt123 playing the same
# song at 44100 Hz to the same sink, each for the given seconds, and the headless drawing cost
# of the same stretch of the demo (capture). Prints the rows of a Markdown table: CPU of one
# core (with the busiest threads), peak RSS and threads, from /proc; then the goals.
#   scripts/measure-playback.sh [seconds (default 60)] [build folder (default build/release)]
# Builds the Release program first when the folder has none. CI does not run this.
set -euo pipefail

seconds=${1:-60}
build=${2:-build/release}
root="$(cd "$(dirname "$0")/.." && pwd)"

if [[ "${3:-}" != "--inner" ]]; then
  cd "$root"
  "$root/scripts/install-deps.sh" openmpt123 pulseaudio pulseaudio-utils
  if [[ ! -x "$build/tessarin" || ! -x "$build/capture" ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build" -j"$(nproc)"
  fi
  build="$(cd "$build" && pwd)"
  # A PulseAudio of our own with a null sink, in a private runtime folder.
  work=$(mktemp -d)
  export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
    --load="module-null-sink sink_name=null" --load="module-native-protocol-unix" \
    >"$work/pulse.log" 2>&1 &
  pulse=$!
  trap 'kill "$pulse" 2>/dev/null; wait "$pulse" 2>/dev/null; rm -rf "$work"' EXIT
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  for ((i = 0; i < 50; i++)); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start:"; cat "$work/pulse.log"; exit 1; }
  export MEASURE_WORK="$work"
  status=0
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$seconds" "$build" --inner || status=$?
  exit "$status"
fi

cd "$build"
work=$MEASURE_WORK
ticks_per_second=$(getconf CLK_TCK)
export SDL_AUDIODRIVER=pulseaudio

# utime + stime of a process or a thread, in clock ticks (the fields after the name).
# A thread that has ended meanwhile counts 0.
cpu_ticks() {
  local rest
  rest=$(sed 's/^.*) //' "$1/stat" 2>/dev/null) || { echo 0; return; }
  awk '{print $12 + $13}' <<<"$rest"
}

# Samples process $1 over $seconds: prints "cpu% | peak RSS | threads" and, in
# $work/threads, the busiest threads as "name cpu%".
sample() {
  local pid=$1 t0 t1 c0 c1 task
  declare -A before
  for task in /proc/"$pid"/task/*; do before[$task]=$(cpu_ticks "$task"); done
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "/proc/$pid")
  sleep "$seconds"
  t1=$(date +%s.%N)
  c1=$(cpu_ticks "/proc/$pid")
  : >"$work/threads"
  for task in /proc/"$pid"/task/*; do
    [[ -r "$task/comm" ]] || continue
    local name
    name=$(cat "$task/comm" 2>/dev/null || echo gone)
    [[ "${task##*/}" == "$pid" ]] && name="main"
    echo "$name $(( $(cpu_ticks "$task") - ${before[$task]:-0} ))" >>"$work/threads"
  done
  local hwm threads
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
  awk -v c="$((c1 - c0))" -v hz="$ticks_per_second" -v t0="$t0" -v t1="$t1" -v kb="$hwm" \
      -v n="$threads" 'BEGIN { printf "%.1f %% | %.1f MB | %d", 100 * c / hz / (t1 - t0), kb / 1024, n }'
  # The threads' shares, busiest first.
  awk -v hz="$ticks_per_second" -v s="$seconds" '{ printf "%s %.1f\n", $1, 100 * $2 / hz / s }' \
      "$work/threads" | sort -k2 -rn >"$work/threads.sum"
}

busiest() {
  head -n 5 "$work/threads.sum" | awk '{ printf "%s%s %.1f %%", (NR > 1 ? ", " : ""), $1, $2 }'
}

# 1. The program, in a window at 44100 Hz, from the moment its window shows.
./tessarin --window --rate 44100 --frame-log "$work/frames.log" >"$work/tessarin.out" 2>&1 &
pid=$!
for ((i = 0; i < 100; i++)); do
  xdotool search --onlyvisible --classname '^mainWnd$' >/dev/null 2>&1 && break
  sleep 0.1
done
program=$(sample "$pid")
program_threads=$(busiest)
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
last=$(tail -n 1 "$work/frames.log")  # "<ms> <tick> <order>:<row>"
span_ms=$(awk '{print $1}' <<<"$last")
position=$(awk '{print $3}' <<<"$last")

# 2. openmpt123 playing the same song at 44100 Hz to the same sink.
openmpt123 --batch -q --no-details --samplerate 44100 music/music.xm >"$work/openmpt.out" 2>&1 &
pid=$!
sleep 0.5
player=$(sample "$pid")
player_threads=$(busiest)
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

# 3. The headless drawing cost of the same stretch: capture up to the position the program
#    reached, the song mixed at 8000 Hz (its share is small there), one PNG written.
TIMEFORMAT='%U %S'
capture_cpu=$( { time ./capture -q --rate 8000 --stills "$position" -o "$work/stills" >/dev/null 2>&1; } 2>&1 )
drawing=$(awk -v c="$capture_cpu" -v ms="$span_ms" 'BEGIN { split(c, t, " "); printf "%.1f", 100 * (t[1] + t[2]) / (ms / 1000) }')

echo "| run | CPU (of one core) | peak RSS | threads |"
echo "|---|---|---|---|"
echo "| tessarin --window --rate 44100, ${seconds} s | ${program} |"
echo "| openmpt123 music/music.xm at 44 100 Hz, ${seconds} s | ${player} |"
echo
echo "Busiest threads of tessarin: ${program_threads}"
echo "Busiest threads of openmpt123: ${player_threads}"
span_s=$(awk -v ms="$span_ms" 'BEGIN { printf "%.0f", ms / 1000 }')
echo "Headless drawing of the same ${span_s} s of the demo (to ${position}): ${drawing} % of one core"
cpu=$(awk -F' [|] ' '{print $1+0}' <<<"$program")
rss=$(awk -F' [|] ' '{print $2+0}' <<<"$program")
player_cpu=$(awk -F' [|] ' '{print $1+0}' <<<"$player")
awk -v cpu="$cpu" -v rss="$rss" -v p="$player_cpu" -v d="$drawing" 'BEGIN {
  limit = 3 * p + d
  printf "Goals: CPU at most 3 x %.1f %% + %.1f %% = %.1f %%: %s; peak RSS at most 64 MB: %s\n",
         p, d, limit, (cpu <= limit ? "met" : "NOT met"), (rss <= 64 ? "met" : "NOT met")
}'
