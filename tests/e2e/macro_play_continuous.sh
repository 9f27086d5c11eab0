#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: on a program of 300 rows,
# record a macro that types a word at column 0 and moves down one row, play it continuously
# with F8 until it has passed the last row, save, and check that every row from the one the
# recording started on begins with the word and that no other row changed.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1

make_home
for i in $(seq 1 300); do echo "N$((i * 10)) G01 X$i.5 Y-$i"; done > part.nc
cp part.nc original.nc

drive 1280x800 <<'INNER'
# Waits up to $2 tenths of a second for the window titled $1 to go away.
gone() {
  for _ in $(seq 1 "$2"); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window $1 stayed" >&2
  return 1
}

start_editor part.nc
main=$(window "^part.nc .*Vantor NC Editor$")   # the title names the file
sleep 1
focus "$main"
xdotool key --delay 80 Down Down Down Down        # the fifth row

xdotool key --delay 150 alt+m
sleep 1                                           # the menu must be open before its letter
xdotool key --delay 150 r
record=$(window "^Record Macro$")
focus "$record"
xdotool type --delay 60 "stamp"
xdotool key --delay 100 Return
gone "Record Macro" 50
focus "$main"
xdotool key --delay 80 Home
xdotool type --delay 80 "(MAC)"
xdotool key --delay 80 Down
xdotool key --delay 150 alt+m
sleep 1
xdotool key --delay 150 e
for _ in $(seq 1 50); do
  [ -f MACROS/MACRO.001 ] && break
  sleep 0.1
done
[ -f MACROS/MACRO.001 ] || fail "End Record wrote no macro file"

xdotool key --delay 150 F8
play=$(window "^Play Macro$")
focus "$play"
xdotool key --delay 100 Return                    # Run Continuously, the first macro chosen
window "^Macro Run$" >/dev/null
if [ -n "${SHOT:-}" ]; then sleep 0.5; import -window root "$SHOT"; fi
gone "Macro Run" 900                              # it ends by itself after the last row
focus "$main"
xdotool key --delay 150 ctrl+s
wait_change part.nc original.nc
exit_editor
INNER

awk 'NR < 5 { print; next } { print "(MAC)" $0 }' original.nc > expected.nc
if ! cmp -s part.nc expected.nc; then
  echo "the saved file is not the program with (MAC) at the start of rows 5 to 300"
  diff expected.nc part.nc | head -20 || true
  exit 1
fi
echo "ok"
