#!/usr/bin/env bash
# The save question and the recovery offer as a user meets them, under openbox on Xvfb: an
# example opened, its unit text edited, Ctrl+Q (the question, answered Cancel), an autosave, a
# kill -9, a new start (the offer, answered Yes), Ctrl+S, Ctrl+Q. The pictures go to FOLDER.
# Usage: tests/desktop/file_screenshots.sh FOLDER [PROGRAM]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$(cd "${1:?usage: file_screenshots.sh FOLDER [PROGRAM]}" && pwd)
program=${2:-$root/build/kaldo}
work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 display <&3
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
export KALDO_HOME="$work/home" KALDO_NO_REGISTER=1 LANG=C.UTF-8
unset QT_QPA_PLATFORM
mkdir -p "$KALDO_HOME" "$work/models"
printf '[Extensions]\r\nAutosaveSeconds=2\r\n' >"$KALDO_HOME/tevan.ini"
cp "$root/examples/bank.ALF" "$root/examples/bank.ald" "$work/models/"

wait_for() {  # a window whose name matches, visible
  for _ in $(seq 100); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "file_screenshots: no window '$1'" >&2
  exit 1
}
# The window with its frame, as the screen shows it.
shot() {
  local id=$1 name=$2 frame
  frame=$(xwininfo -id "$id" -tree | awk '/Parent window id/ {print $4}')
  sleep 0.5
  import -window "$frame" "$out/$name"
  echo "file_screenshots: $out/$name"
}
box_title="KALDO - Система моделирования на основе E-сетей"

"$program" "$work/models/bank.ALF" >/dev/null 2>&1 &
kaldo=$!
pids+=($kaldo)
editor=$(wait_for '^bank\.ald$')
sleep 1
xdotool windowactivate --sync "$editor"
xdotool key --clearmodifiers ctrl+End Return
xdotool type --delay 20 '// edited'
wait_for '^\*bank\.ald$' >/dev/null
xdotool key --clearmodifiers ctrl+q
shot "$(wait_for "^$box_title\$")" save-question.png
xdotool key Escape
sleep 3  # an autosave
[ -f "$KALDO_HOME/autosave/autosave.index" ] || { echo "file_screenshots: no autosave" >&2; exit 1; }
kill -9 "$kaldo"
wait "$kaldo" 2>/dev/null || true

"$program" >/dev/null 2>&1 &
kaldo=$!
pids+=($kaldo)
shot "$(wait_for "^$box_title\$")" recovery-offer.png
xdotool key Return
editor=$(wait_for '^\*bank\.ald$')
xdotool windowactivate --sync "$editor" key --clearmodifiers ctrl+s
wait_for '^bank\.ald$' >/dev/null
grep -q '// edited' "$work/models/bank.ald" && echo "file_screenshots: the restored edit was saved into bank.ald"
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 50); do kill -0 "$kaldo" 2>/dev/null || break; sleep 0.1; done
kill -0 "$kaldo" 2>/dev/null && { echo "file_screenshots: the program did not end" >&2; exit 1; }
[ -f "$KALDO_HOME/autosave/autosave.index" ] && { echo "file_screenshots: the autosave was left" >&2; exit 1; }
echo "file_screenshots: done"
