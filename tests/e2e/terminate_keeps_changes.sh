#!/usr/bin/env bash
# The real editor under Xvfb: type on a row, open the Exit question "Save current changes?",
# and send SIGTERM (as a kill or a logout does): the editor ends at once without waiting on
# the question, and the next start offers the typed row back. Then SIGHUP to an editor
# without unsaved changes: it ends and leaves no work files.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")

make_home "$program" part.ngc original.ngc

drive 1280x1024 <<'INNER'
open_editor part.ngc
xdotool type --delay 60 "(A)"
keys alt+f x
question=$(window "VidoVizi") || fail "no save question"
kill -TERM $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && fail "the editor waits on the question after SIGTERM"
code=0; wait $pid || code=$?
pid=""
[ "$code" -eq 143 ] || fail "SIGTERM ended the editor with $code"
cmp -s part.ngc original.ngc || fail "the file changed without a save"

start_editor
question=$(window "VidoVizi") || fail "no recovery question after SIGTERM"
focus "$question"
keys alt+y
win=$(window "Vantor NC Editor")
focus "$win"
kill -HUP $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && fail "the editor did not end on SIGHUP"
wait $pid 2>/dev/null || true
pid=""

# The recovered row was unsaved again: the next start offers it once more; No lets it go.
start_editor part.ngc
question=$(window "VidoVizi") || fail "no recovery question after SIGHUP"
focus "$question"
keys alt+n
win=$(window "Vantor NC Editor")
focus "$win"
kill -HUP $pid
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && fail "the editor without changes did not end on SIGHUP"
wait $pid 2>/dev/null || true
pid=""
INNER

cmp -s part.ngc original.ngc || fail "the file changed without a save"
leftover=$(find "${TMPDIR:-/tmp}" -maxdepth 2 \( -name '????jrnl.vtj' -o -name '????chng.txt' \) -user "$(id -u)" 2>/dev/null | wc -l)
[ "$leftover" -eq 0 ] || fail "work files were left by an editor without unsaved changes"
echo "ok"
