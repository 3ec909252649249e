#!/usr/bin/env bash
# Runs a command on the current display, or under a private Xvfb when there is none.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
fdfile=$(mktemp)
# The display server gets its turn ahead of the work under test (root may raise a priority, as in
# CI): on a loaded machine it still stamps each input when the input was sent, as a desktop's
# server does for a hand, so that the program's double clicks read as the gestures made.
server_priority=()
[ "$(id -u)" != 0 ] || server_priority=(nice -n -10)
# -noreset: by default the server resets whenever its last client leaves, and drops every
# connection still being set up at that moment; a program starting just as an xdotool call ends
# then dies of SIGPIPE before it shows a window. -r: no key repeats; a press whose release comes
# late on a loaded machine would otherwise repeat as if held, and act twice.
"${server_priority[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -r 3>"$fdfile" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 1 100); do
  [ -s "$fdfile" ] && break
  sleep 0.1
done
if [ ! -s "$fdfile" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$fdfile")"
"$@"
