#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: open a program, delete a
# block of rows, renumber, type on a row, Ctrl+Z three times, Ctrl+S: the file on disk is the
# original. Then Ctrl+Y three times and Ctrl+S: the file holds the three edits; Ctrl+Z three
# times (back over that save) and Ctrl+S: the original again, byte for byte.
set -euo pipefail
editor="$1"
program="$2"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb-run and xdotool"; exit 77; }

home=$(mktemp -d)
export VANTOR_HOME="$home" # the settings of this run, not of the user running it
trap 'rm -rf "$home"' EXIT
cp "$program" "$home/part.ngc"
cp "$program" "$home/original.ngc"
cd "$home"

cat > drive.sh <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
editor="$1"
"$editor" part.ngc &
pid=$!
win=""
for _ in $(seq 1 100); do
  win=$(xdotool search --name "Vantor NC Editor" 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no editor window"; kill $pid; exit 1; }
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
keys() { xdotool key --delay 120 "$@"; sleep 0.3; }
# Waits until the file on disk differs from (wait_differs) or equals (wait_equals) a file.
wait_differs() { for _ in $(seq 1 100); do cmp -s part.ngc "$1" || return 0; sleep 0.1; done; echo "the save did not come"; return 1; }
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
wait_differs original.ngc
sleep 0.5
cp part.ngc after_redo.ngc

keys ctrl+z ctrl+z ctrl+z
keys ctrl+s
wait_equals original.ngc
sleep 0.5
cp part.ngc after_second_undo.ngc

# Nothing is left unsaved: Exit ends without a question.
keys alt+f
sleep 0.5
keys x
for _ in $(seq 1 150); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then echo "editor did not end"; kill $pid; exit 1; fi
wait $pid
INNER
chmod +x drive.sh
xvfb-run -a -s "-screen 0 1280x800x24" ./drive.sh "$editor"

cmp after_undo.ngc original.ngc || { echo "three edits undone, then saved: not the original"; exit 1; }
if cmp -s after_redo.ngc original.ngc; then echo "the edits redone and saved changed nothing"; exit 1; fi
grep -q "(E2E)" after_redo.ngc || { echo "the typed text is not in the file after redo"; exit 1; }
[ "$(wc -l < after_redo.ngc)" -eq $(( $(wc -l < original.ngc) - 4 )) ] || { echo "the deleted block is not gone after redo"; exit 1; }
cmp after_second_undo.ngc original.ngc || { echo "undone over a save, then saved: not the original"; diff <(od -c after_second_undo.ngc | head) <(od -c original.ngc | head) || true; exit 1; }
cmp part.ngc original.ngc || { echo "Exit changed the file"; exit 1; }
echo "ok"
