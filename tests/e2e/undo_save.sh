#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: open a program, delete a
# block of rows, renumber, type on a row, Ctrl+Z three times, Ctrl+S: the file on disk is the
# original. Then Ctrl+Y three times and Ctrl+S: the file holds the three edits; Ctrl+Z three
# times (back over that save) and Ctrl+S: the original again, byte for byte.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")

make_home "$program" part.ngc original.ngc

drive 1280x800 <<'INNER'
open_editor part.ngc
# Waits until the file on disk equals a file (the save back to it has come).
wait_equals() { for _ in $(seq 1 100); do cmp -s part.ngc "$1" && return 0; sleep 0.1; done; return 0; }

# Delete rows 3 to 6 (a block marked with Shift+Down), renumber (NC Utils, Renumber, OK,
# and the "Renumber Complete." box), type on row 2.
keys Down Down shift+Down shift+Down shift+Down shift+Down Delete
keys alt+n r
sleep 0.8
keys Return
sleep 0.8
keys Return
keys ctrl+Home Down
xdotool type --delay 60 "(E2E)"
sleep 0.3
keys ctrl+z ctrl+z ctrl+z
keys ctrl+s
sleep 1
cp part.ngc after_undo.ngc

keys ctrl+y ctrl+y ctrl+y
keys ctrl+s
wait_change part.ngc original.ngc "the save did not come"
cp part.ngc after_redo.ngc

keys ctrl+z ctrl+z ctrl+z
keys ctrl+s
wait_equals original.ngc
sleep 0.5
cp part.ngc after_second_undo.ngc

# Nothing is left unsaved: Exit ends without a question.
exit_editor
INNER

cmp after_undo.ngc original.ngc || fail "three edits undone, then saved: not the original"
if cmp -s after_redo.ngc original.ngc; then fail "the edits redone and saved changed nothing"; fi
grep -q "(E2E)" after_redo.ngc || fail "the typed text is not in the file after redo"
[ "$(wc -l < after_redo.ngc)" -eq $(( $(wc -l < original.ngc) - 4 )) ] || fail "the deleted block is not gone after redo"
cmp after_second_undo.ngc original.ngc || { echo "undone over a save, then saved: not the original"; diff <(od -c after_second_undo.ngc | head) <(od -c original.ngc | head) || true; exit 1; }
cmp part.ngc original.ngc || fail "Exit changed the file"
echo "ok"
