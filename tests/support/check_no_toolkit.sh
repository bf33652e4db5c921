#!/bin/sh
# check_no_toolkit.sh PROGRAM...: fails when any of the programs loads SDL, GTK, X11 or
# PulseAudio, so that the headless core (capture, the benchmarks, the tests below the platform
# layer) stays free of the toolkits. Lists each offending program with the libraries it pulled in.
status=0
for program in "$@"; do
  if ! libraries=$(ldd "$program"); then
    echo "check_no_toolkit: ldd failed on $program" >&2
    status=1
    continue
  fi
  found=$(printf '%s\n' "$libraries" | grep -E 'lib(SDL2|gtk-3|gdk-3|X11|pulse)[-.]')
  if [ -n "$found" ]; then
    echo "$program links a toolkit:" >&2
    printf '%s\n' "$found" >&2
    status=1
  fi
done
exit $status
