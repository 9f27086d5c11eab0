#!/usr/bin/env bash
# The real editor under Xvfb: type on three rows of a program, wait 3 seconds, kill -9 the
# editor, start it again and answer Yes to "... has unsaved changes from an editor that ended
# unexpectedly ...": the three rows are there, and Ctrl+S writes the file with them.
# SHOT=path.png keeps screenshots of the question and of the recovered rows.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")

make_home "$program" part.ngc original.ngc

drive 1280x1024 <<'INNER'
open_editor part.ngc
xdotool type --delay 60 "(A)"
keys Down Down Home
xdotool type --delay 60 "(B)"
keys Down Down Home
xdotool type --delay 60 "(C)" # still being typed when the editor dies
sleep 3
kill -9 $pid
wait $pid 2>/dev/null || true
cmp -s part.ngc original.ngc || fail "the file changed before any save"

start_editor
question=$(window "VidoVizi") || fail "no recovery question"
sleep 0.5
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
focus "$question"
keys alt+y
win=$(window "Vantor NC Editor")
focus "$win"
[ -n "${SHOT:-}" ] && import -window root "${SHOT%.png}-recovered.png"
keys ctrl+s
wait_change part.ngc original.ngc
exit_editor
INNER

sed '1s/^/(A)/;3s/^/(B)/;5s/^/(C)/' original.ngc > expected.ngc
cmp part.ngc expected.ngc || { echo "the saved file is not the program with the three typed rows"; diff <(head -6 part.ngc | od -c) <(head -6 expected.ngc | od -c) || true; exit 1; }
[ -z "${TMPDIR:-}" ] || leftover=$(find "$TMPDIR" -maxdepth 2 -name '????jrnl.vtj' 2>/dev/null | wc -l)
[ "${leftover:-0}" -eq 0 ] || fail "a journal was left after the clean exit"
echo "ok"
