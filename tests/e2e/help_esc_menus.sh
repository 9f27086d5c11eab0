#!/usr/bin/env bash
# The real editor under Xvfb, without a window manager and with a small one (openbox, when it
# is installed): Help > Help Contents, Esc closes the viewer, and then Alt+E opens the Edit
# menu (its F gives Find) and Alt+F the File menu (its X ends the editor, which asks nothing
# because no letter went into the program).
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")

make_home "$program" part.ngc original.ngc

for manager in none openbox; do
  [ "$manager" = none ] || command -v "$manager" >/dev/null || { echo "no $manager: skipped"; continue; }
  MANAGER=$manager drive 1280x1024 <<'INNER'
if [ "$MANAGER" != none ]; then
  "$MANAGER" >/dev/null 2>&1 &
  manager_pid=$!
  sleep 1
fi
open_editor part.ngc
help_and_esc() {
  keys alt+h
  sleep 0.3
  keys c
  viewer=$(window "Vantor NC Editor Help") || fail "$MANAGER: no help viewer"
  focus "$viewer"
  keys Escape
  sleep 0.5
}
help_and_esc
xdotool key alt+e
sleep 0.5
xdotool key f
find=$(window "^Find$") || fail "$MANAGER: Alt+E after the help viewer opened no Edit menu"
focus "$find"
keys Escape
sleep 0.3
help_and_esc
xdotool key alt+f
sleep 0.5
xdotool key x
ends "$MANAGER: Alt+F after the help viewer opened no File menu"
cmp -s part.ngc original.ngc || fail "$MANAGER: letters went into the program"
[ -z "${manager_pid:-}" ] || kill "$manager_pid" 2>/dev/null || true
INNER
done
echo "ok"
