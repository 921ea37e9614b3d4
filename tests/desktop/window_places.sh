#!/usr/bin/env bash
# The program under a real window manager (openbox on Xvfb): started and quit again and again,
# every window keeps its place and size to the pixel; a settings file with windows placed off the
# screen (the main window at y = -500) starts with every title bar and the menu row on the screen.
# Usage: tests/desktop/window_places.sh [PROGRAM] [RESTARTS]   (build/kaldo, 10)
# Needs Xvfb, openbox, xdotool and xwininfo (x11-utils); exits 0 when every check held.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
program=${1:-$root/build/kaldo}
restarts=${2:-10}
for tool in Xvfb openbox xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "window_places: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

# A display of its own; Xvfb names the one it took.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 display <&3 || { echo "window_places: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$display"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

export KALDO_HOME="$work/home" KALDO_NO_REGISTER=1
unset QT_QPA_PLATFORM
mkdir -p "$KALDO_HOME"
windows=("KALDO 1.0.0.0" "Рабочая область" "Текстовый редактор" "Инспектор объектов")
failures=0

window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

# "left top width height" of the window's frame: the window manager's parent of the client.
frame_of() {
  local id=$1 parent
  parent=$(xwininfo -id "$id" -tree | awk '/Parent window id/ {print $4}')
  xwininfo -id "$parent" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
# "left top" of the client area.
client_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

start() {
  "$program" >>"$work/kaldo.log" 2>&1 &
  kaldo=$!
  for _ in $(seq 100); do
    local shown=0
    for name in "${windows[@]}"; do [ -n "$(window_of "$name")" ] && shown=$((shown + 1)); done
    [ "$shown" = "${#windows[@]}" ] && { sleep 1; return 0; }
    sleep 0.1
  done
  echo "window_places: the windows did not come up" >&2
  exit 1
}

quit() {
  xdotool windowactivate --sync "$(window_of "KALDO 1.0.0.0")" key --clearmodifiers ctrl+q
  for _ in $(seq 100); do kill -0 "$kaldo" 2>/dev/null || return 0; sleep 0.1; done
  echo "window_places: the program did not end on Ctrl+Q" >&2
  exit 1
}

places() { for name in "${windows[@]}"; do echo "$name: $(frame_of "$(window_of "$name")")"; done; }

# First start with the built-in places; then every window somewhere else, as a user puts them.
start
xdotool windowmove "$(window_of "Рабочая область")" 420 330 windowsize "$(window_of "Рабочая область")" 700 400
xdotool windowmove "$(window_of "Текстовый редактор")" 800 260
xdotool windowmove "$(window_of "Инспектор объектов")" 30 210
xdotool windowmove "$(window_of "KALDO 1.0.0.0")" 12 40
sleep 1
places >"$work/before"
quit

for round in $(seq "$restarts"); do
  start
  places >"$work/now"
  quit
  if ! diff -u "$work/before" "$work/now" >"$work/diff"; then
    echo "window_places: restart $round moved a window:" >&2
    cat "$work/diff" >&2
    failures=$((failures + 1))
  fi
done
echo "window_places: $restarts restarts, every window at:"
sed 's/^/  /' "$work/before"

# Windows placed off the screen come back onto it: the main window's menu row too.
ini="$KALDO_HOME/tevan.ini"
sed -i -e 's/^GalvFormTop=.*/GalvFormTop=-500\r/' -e 's/^InspectorTop=.*/InspectorTop=-300\r/' \
       -e 's/^TevanFormLeft=.*/TevanFormLeft=5000\r/' -e 's/^TextFormTop=.*/TextFormTop=3000\r/' "$ini"
start
read -r -a screen <<<"$(xdotool getdisplaygeometry)"
for name in "${windows[@]}"; do
  read -r left top width height <<<"$(frame_of "$(window_of "$name")")"
  # Its title bar, and enough of it to take hold of, on the screen.
  if [ "$top" -lt 0 ] || [ "$left" -lt 0 ] || [ $((left + 100)) -gt "${screen[0]}" ] || [ $((top + 24)) -gt "${screen[1]}" ]; then
    echo "window_places: $name is out of reach at $left $top ($width x $height)" >&2
    failures=$((failures + 1))
  else
    echo "window_places: saved off the screen, $name starts at $left $top"
  fi
done
# The menu row of the main window, under its title bar, lies on the screen.
read -r mainLeft mainTop <<<"$(client_of "$(window_of "KALDO 1.0.0.0")")"
if [ "$mainTop" -lt 0 ] || [ "$mainLeft" -lt 0 ]; then
  echo "window_places: the main window's menu row is off the screen at $mainLeft $mainTop" >&2
  failures=$((failures + 1))
else
  echo "window_places: the main window's menu row starts at $mainLeft $mainTop"
fi
quit

[ "$failures" = 0 ] && echo "window_places: every check held"
exit $((failures > 0))
