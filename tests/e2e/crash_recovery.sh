#!/usr/bin/env bash
# The real editor under Xvfb: type on three rows of a program, wait 3 seconds, kill -9 the
# editor, start it again and answer Yes to "... has unsaved changes from an editor that ended
# unexpectedly ...": the three rows are there, and Ctrl+S writes the file with them.
# SHOT=path.png keeps screenshots of the question and of the recovered rows.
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
window() {
  local win=""
  for _ in $(seq 1 100); do
    win=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  echo "$win"
}
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.3; }
keys() { xdotool key --delay 120 "$@"; sleep 0.3; }

"$editor" part.ngc &
pid=$!
win=$(window "Vantor NC Editor")
[ -n "$win" ] || { echo "no editor window"; kill $pid; exit 1; }
sleep 1
focus "$win"
xdotool type --delay 60 "(A)"
keys Down Down Home
xdotool type --delay 60 "(B)"
keys Down Down Home
xdotool type --delay 60 "(C)" # still being typed when the editor dies
sleep 3
kill -9 $pid
wait $pid 2>/dev/null || true
cmp -s part.ngc original.ngc || { echo "the file changed before any save"; exit 1; }

"$editor" &
pid=$!
question=$(window "VidoVizi")
[ -n "$question" ] || { echo "no recovery question"; kill $pid; exit 1; }
sleep 0.5
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
focus "$question"
keys alt+y
win=$(window "Vantor NC Editor")
focus "$win"
[ -n "${SHOT:-}" ] && import -window root "${SHOT%.png}-recovered.png"
keys ctrl+s
for _ in $(seq 1 100); do
  cmp -s part.ngc original.ngc || break
  sleep 0.1
done
sleep 0.5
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
xvfb-run -a -s "-screen 0 1280x1024x24" ./drive.sh "$editor"

sed '1s/^/(A)/;3s/^/(B)/;5s/^/(C)/' original.ngc > expected.ngc
cmp part.ngc expected.ngc || { echo "the saved file is not the program with the three typed rows"; diff <(head -6 part.ngc | od -c) <(head -6 expected.ngc | od -c) || true; exit 1; }
[ -z "${TMPDIR:-}" ] || leftover=$(find "$TMPDIR" -maxdepth 2 -name '????jrnl.vtj' 2>/dev/null | wc -l)
[ "${leftover:-0}" -eq 0 ] || { echo "a journal was left after the clean exit"; exit 1; }
echo "ok"
