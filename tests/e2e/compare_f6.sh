#!/usr/bin/env bash
# The real editor under Xvfb, driven from the keyboard with xdotool as a user would: open a
# program, type on its second row without saving, F6, type the other file's path into the
# open dialog, Enter for Compare, and the Compare Results screen shows the differences with
# their markers in colour (the edited row as a MOD in green, a line only the other file has
# as DEL> in purple); SEARCH FWD, EXIT, leave the editor without saving. The program on disk
# is as it was. Set VANTOR_E2E_SHOTS to a directory to keep the screenshots.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")
needs import convert

make_home "$program" part.ngc original.ngc
# The other file: the same program with a line of its own after the tenth.
sed '10a\
(E2E ONLY IN THE OTHER FILE)' "$program" > other.ngc

drive 1280x1024 <<'INNER'
open_editor part.ngc
xdotool key --delay 100 Down
xdotool type --delay 60 "(E2E)"
xdotool key --delay 150 F6
files=$(window "^Open file $") || fail "no open dialog"
focus "$files" 0.5 || fail "no focus on the open dialog"
xdotool type --delay 20 "$PWD/other.ngc"
xdotool key --delay 150 Return
dialog=$(window "^COMPARE FILES$") || fail "no COMPARE FILES dialog"
focus "$dialog" || fail "no focus on COMPARE FILES"
import -window root compare.png
xdotool key --delay 150 Return
results=$(window "^Compare Results$") || fail "no Compare Results screen"
focus "$results" 0.8 || fail "no focus on the results"
import -window root results.png
xdotool key --delay 200 alt+f
sleep 0.5
xdotool key --delay 200 alt+f
sleep 0.5
import -window root search.png
xdotool key --delay 150 Escape
sleep 0.5
focus "$win" || fail "no focus back on the editor"
exit_editor alt+n
INNER

keep_shots compare.png results.png search.png
cmp part.ngc original.ngc || fail "the compare or the exit changed the program on disk"
# Each marker in its colour on one row of the results, none of that green before.
read -r before _ < <(colour_rows compare.png "#00C800")
[ "$before" -eq 0 ] || fail "green on the screen before the results"
on_one_row "$(pane_of results.png)" "#00C800" || fail "the edited row is not shown as a MOD in green"
on_one_row "$(pane_of search.png)" "#C800C8" || fail "the other file's line is not shown as DEL> in purple"
echo "ok"
