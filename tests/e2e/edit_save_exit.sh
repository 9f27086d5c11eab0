#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: open a program from the
# command line, type on a row, Ctrl+S, check the file on disk differs in that row only; then
# type again, Exit, answer No to the save question, and check the file is as saved.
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
xdotool type --delay 60 "(E2E)"
xdotool key --delay 100 ctrl+s
# The save is done when the file on disk has changed.
for _ in $(seq 1 100); do
  cmp -s part.ngc original.ngc || break
  sleep 0.1
done
sleep 0.3
cp part.ngc saved.ngc
xdotool type --delay 60 "Z"
xdotool key --delay 150 alt+f
sleep 0.5
xdotool key --delay 150 x
sleep 1
xdotool key --delay 150 alt+n
for _ in $(seq 1 150); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then echo "editor did not end"; kill $pid; exit 1; fi
wait $pid
INNER
chmod +x drive.sh
xvfb-run -a -s "-screen 0 1280x800x24" ./drive.sh "$editor"

sed '1s/^/(E2E)/' "$program" > expected.ngc
cmp saved.ngc expected.ngc || { echo "saved file differs from the original with row 1 typed on"; diff <(od -c saved.ngc | head) <(od -c expected.ngc | head) || true; exit 1; }
cmp part.ngc saved.ngc || { echo "Exit without saving changed the file"; exit 1; }
echo "ok"
