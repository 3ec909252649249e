# The helpers of the window scripts that drive the real program under Xvfb with xdotool (sourced
# by scripts/test-extra-*.sh). They read `program` (the binary), `work` (a scratch folder),
# `shots` (where screenshots go) and `wid` (the window, from wait_window); they keep `pid` (the
# running program) and count `passes` and `failures`. Window 1024 x 768 at UI scale 1: a canvas
# unit is 1.28 pixels.
failures=0
pid=
passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; passes=$((passes + 1)); }
check() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', expected '$3'"; fi; }

# new_home THEME: a home folder with RootPath set and a 1024 x 768 window at UI scale 1.
new_home() {
  local home
  home=$(mktemp -d -p "$work")
  mkdir -p "$home/.config/Morvantic/Lapizor" "$home/Documents/Lapizor"
  printf 'S RootPath %s/Documents/\n' "$home" >"$home/.config/Morvantic/Lapizor/registry"
  printf 'I WINDOW_WIDTH 1024\nI WINDOW_HEIGHT 768\nF UI_SCALE 1\nS THEME %s\n' "$1" >"$home/Documents/Lapizor/config"
  echo "$home"
}

start_app() {
  local home=$1
  shift
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" LAPIZOR_UNATTENDED=1 LAPIZOR_NO_UPDATE_CHECK=1 \
    LAPIZOR_TEST_DIALOG_ANSWER="$home/answer" LAPIZOR_TEST_RECTS="$home/rects" \
    "$program" "$@" >"$home/stdout" 2>"$home/stderr" &
  pid=$!
}

wait_window() {
  local id
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name '^Lapizor' 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A design left modified asks before quitting: after a grace period the program is killed.
stop_app() {
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Canvas units to window pixels.
px() { python3 -c "print(round($1 * 1.28))"; }
click() { xdotool mousemove --window "$wid" "$(px "$1")" "$(px "$2")" click 1; sleep 0.3; }
drag() {
  xdotool mousemove --window "$wid" "$(px "$1")" "$(px "$2")" mousedown 1
  sleep 0.2
  local steps=8 i
  for i in $(seq 1 $steps); do
    xdotool mousemove --window "$wid" "$(px "$1 + ($3 - $1) * $i / $steps")" "$(px "$2 + ($4 - $2) * $i / $steps")"
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.3
}
key() { xdotool key --window "$wid" "$@"; sleep 0.4; }

pixel() {
  import -window "$wid" "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -crop "1x1+$(px "$1")+$(px "$2")" \
    -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info:
}
shot() { import -window "$wid" "$shots/$1.png" 2>/dev/null; }
