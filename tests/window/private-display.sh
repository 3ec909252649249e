#!/usr/bin/env bash
# The private display of scripts/with-display.sh keeps every client it accepts: three processes
# open and close connections side by side, as the window scripts' xdotool calls and a starting
# program do. A display server that resets when its last client leaves drops the connections
# still being set up at that moment, and a program starting then dies of SIGPIPE before it shows
# a window; here that shows as a connection that could not be opened or was lost.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/display-clients" "$here/tests/window/display-clients.c" -lX11

# Run under a display of its own even when the caller has one (ctest runs under with-display.sh).
env -u DISPLAY bash "$here/scripts/with-display.sh" bash -c '
  pids=()
  for _ in 1 2 3; do
    "$1" 1000 &
    pids+=($!)
  done
  status=0
  for p in "${pids[@]}"; do wait "$p" || status=1; done
  exit "$status"
' clients "$work/display-clients"
echo "ok: 3 x 1000 connections side by side, none dropped"
