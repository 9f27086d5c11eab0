#!/usr/bin/env bash
# The real editor under Xvfb: a second start with V hands its file to the running editor,
# which opens it view-only (the title says so, typing changes nothing); a second start with
# a file that does not exist yet makes the running editor offer to create it (Yes creates
# it); a second start with C shows its COMPARE FILES in a window of its own.
# E2E_SHOTS names a folder for a screenshot of the view-only file.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")

make_home "$program" first.ngc viewed.ngc original.ngc

drive 1280x900 <<'INNER'
open_editor first.ngc
timeout 10 "$editor" V viewed.ngc || fail "the V start did not end with 0"
viewed=$(window "viewed.ngc \\(view-only\\)") || fail "the file handed over with V is not open view-only"
focus "$viewed"
xdotool type --delay 60 "ABC"
keys Delete Return
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/second-start-view-only.png"
cmp -s viewed.ngc original.ngc || fail "the view-only file changed"
window "viewed.ngc \*" >/dev/null 2>&1 && fail "typing marked the view-only file modified"

timeout 10 "$editor" brandnew.ngc || fail "the start with a new file did not end with 0"
question=$(window "^Vantor NC Editor$") || fail "no offer to create the new file"
focus "$question"
keys alt+y
window "brandnew.ngc" >/dev/null || fail "the new file was not opened"
[ -f brandnew.ngc ] || fail "the new file was not created"

timeout 20 "$editor" C first.ngc viewed.ngc &
compare=$!
dialog=$(window "COMPARE FILES") || fail "the compare start showed no COMPARE FILES"
focus "$dialog"
keys Escape
wait $compare || fail "the compare start did not end with 0"
win=$(window "brandnew.ngc")
focus "$win"
exit_editor
INNER
echo "ok"
