#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: open a program from the
# command line, type on a row, Ctrl+S, check the file on disk differs in that row only; then
# type again, Exit, answer No to the save question, and check the file is as saved.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")

make_home "$program" part.ngc original.ngc

drive 1280x800 <<'INNER'
open_editor part.ngc
xdotool type --delay 60 "(E2E)"
xdotool key --delay 100 ctrl+s
wait_change part.ngc original.ngc
cp part.ngc saved.ngc
xdotool type --delay 60 "Z"
exit_editor alt+n
INNER

sed '1s/^/(E2E)/' "$program" > expected.ngc
cmp saved.ngc expected.ngc || { echo "saved file differs from the original with row 1 typed on"; diff <(od -c saved.ngc | head) <(od -c expected.ngc | head) || true; exit 1; }
cmp part.ngc saved.ngc || fail "Exit without saving changed the file"
echo "ok"
