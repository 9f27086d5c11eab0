#!/usr/bin/env bash
# The real editor under Xvfb, as a user works with it: started from a terminal in one folder
# of NC programs, handed a file from a terminal in another folder, edited and saved; then,
# with changes unsaved, handed the first file back: the later start ends at once while the
# editor asks about its changes. Afterwards both folders hold only their programs, and the
# editor's own files are where the README says. E2E_SHOTS names a folder for screenshots.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")

make_home
top="$home"
mkdir -p "$top/shop/programs" "$top/shop/from-cam" "$top/home" "$top/tmp" "$top/runtime"
chmod 700 "$top/runtime"
cp "$program" "$top/shop/programs/first.ngc"
cp "$program" "$top/shop/from-cam/second.ngc"
cp "$program" "$top/original.ngc"

drive 1280x800 "$top" <<'INNER'
top="$1"
export VANTOR_HOME="$top/home" TMPDIR="$top/tmp" XDG_RUNTIME_DIR="$top/runtime"
shot() { if [ -n "${E2E_SHOTS:-}" ]; then import -window root "$E2E_SHOTS/$1.png" || true; fi; }
# The file under a folder that the editor has open.
open_file() { for fd in "/proc/$pid/fd"/*; do t=$(readlink "$fd" || true); case "$t" in "$1"/*) echo "$t"; return;; esac; done; }
wait_open() { for _ in $(seq 1 100); do [ "$(open_file "$top/shop")" = "$1" ] && return 0; sleep 0.1; done
              echo "the editor does not have $1 open (it has $(open_file "$top/shop"))"; return 1; }

cd "$top/shop/programs"
start_editor first.ngc
win=$(window "Vantor NC Editor") || fail "no editor window"
wait_open "$top/shop/programs/first.ngc"

# From a terminal in another folder, by the file's relative name.
cd "$top/shop/from-cam"
timeout 10 "$editor" second.ngc || fail "the hand-over did not end with 0"
wait_open "$top/shop/from-cam/second.ngc"
sleep 0.5
focus "$win"
xdotool type --delay 60 "(E2E)"
xdotool key --delay 100 ctrl+s
wait_change second.ngc "$top/original.ngc"
shot 1-handed-over-edited-saved

# Unsaved changes, then a hand-over: the later start ends while the editor asks.
xdotool type --delay 60 "Z"
cd "$top/shop/programs"
start=$(date +%s)
timeout 10 "$editor" first.ngc || fail "the later start hung or failed"
echo "the later start ended after $(( $(date +%s) - start )) s"
window "VidoVizi" >/dev/null || fail "no question about the unsaved changes"
sleep 0.5
shot 2-question-after-the-hand-over
xdotool key --delay 150 alt+n
wait_open "$top/shop/programs/first.ngc"
sleep 0.3
exit_editor
INNER

sed '1s/^/(E2E)/' "$program" > "$top/expected.ngc"
cmp -s "$top/shop/from-cam/second.ngc" "$top/expected.ngc" || fail "the handed-over file was not saved with the edit"
cmp -s "$top/shop/programs/first.ngc" "$top/original.ngc" || fail "the first file changed"
[ "$(ls -A "$top/shop/programs")" = "first.ngc" ] || fail "the folder of programs holds: $(ls -A "$top/shop/programs")"
[ "$(ls -A "$top/shop/from-cam")" = "second.ngc" ] || fail "the other folder holds: $(ls -A "$top/shop/from-cam")"
{ [ -f "$top/home/VTED.INI" ] && [ -d "$top/home/MACROS" ]; } || fail "no settings or macros in the home directory"
[ ! -e "$top/home/newnm.fil" ] || fail "the hand-off file was left behind"
work="$top/tmp/vantor-$(id -u)"
{ [ -d "$work" ] && [ -z "$(ls -A "$work")" ]; } || fail "work files left in $work: $(ls -A "$work" 2>&1)"
[ "$(stat -c %a "$work")" = 700 ] || fail "the work directory is open to others"
echo "ok"
