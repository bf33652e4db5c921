#!/usr/bin/env bash
# Runs a command on an X server of its own: under_xvfb.sh COMMAND [ARG...]. Exits 77
# (skipped) when xvfb-run is missing; the whole run is bounded.
command -v xvfb-run >/dev/null 2>&1 || { echo "SKIP: xvfb-run is not installed"; exit 77; }
exec timeout -k 5 120 xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$@"
