#!/usr/bin/env bash
# vantor C FILE2 FILE1 under Xvfb: the COMPARE FILES dialog comes up by itself, Enter
# compares, the Compare Results screen shows the changed line as a MOD in green, and EXIT
# (Esc) ends the editor with exit code 0. Set VANTOR_E2E_SHOTS to keep the screenshot.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")
needs import convert

make_home "$program" part.ngc
sed '5s/$/ (E2E CHANGED)/' "$program" > other.ngc

drive 1280x1024 <<'INNER'
start_editor C other.ngc part.ngc
dialog=$(window "^COMPARE FILES$") || fail "no COMPARE FILES dialog"
focus "$dialog" 0.5 || fail "no focus on COMPARE FILES"
xdotool key --delay 150 Return
results=$(window "^Compare Results$") || fail "no Compare Results screen"
focus "$results" 0.8 || fail "no focus on the results"
import -window root results.png
xdotool key --delay 150 Escape
ends "the editor did not end after EXIT"
INNER

keep_shots results.png
on_one_row "$(pane_of results.png)" "#00C800" || fail "the changed line is not shown as a MOD in green"
echo "ok"
