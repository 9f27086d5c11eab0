#!/usr/bin/env bash
# The real editor under Xvfb, driven from the keyboard with xdotool as a user would: open a
# program, type on its second row without saving, F6, type the other file's path into the
# open dialog, Enter for Compare, and the Compare Results screen shows the differences with
# their markers in colour (the edited row as a MOD in green, a line only the other file has
# as DEL> in purple); SEARCH FWD, EXIT, leave the editor without saving. The program on disk
# is as it was. Set VANTOR_E2E_SHOTS to a directory to keep the screenshots.
set -euo pipefail
editor=$(realpath "$1")
program=$(realpath "$2")
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
done

home=$(mktemp -d)
export VANTOR_HOME="$home" # the settings of this run, not of the user running it
trap 'rm -rf "$home"' EXIT
cp "$program" "$home/part.ngc"
cp "$program" "$home/original.ngc"
# The other file: the same program with a line of its own after the tenth.
sed '10a\
(E2E ONLY IN THE OTHER FILE)' "$program" > "$home/other.ngc"
cd "$home"

cat > drive.sh <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
editor="$1"
window() {
  local w=""
  for _ in $(seq 1 100); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}
focus_on() {
  for _ in $(seq 1 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.1
  done
  echo "window $1 never got the focus"
  return 1
}
fail() { echo "$1"; kill $pid 2>/dev/null || true; exit 1; }
"$editor" part.ngc &
pid=$!
win=$(window "Vantor NC Editor")
[ -n "$win" ] || fail "no editor window"
sleep 1
focus_on "$win" || fail "no focus"
sleep 0.3
xdotool key --delay 100 Down
xdotool type --delay 60 "(E2E)"
xdotool key --delay 150 F6
files=$(window "^Open file $")
[ -n "$files" ] || fail "no open dialog"
focus_on "$files" || fail "no focus on the open dialog"
sleep 0.5
xdotool type --delay 20 "$PWD/other.ngc"
xdotool key --delay 150 Return
dialog=$(window "^COMPARE FILES$")
[ -n "$dialog" ] || fail "no COMPARE FILES dialog"
focus_on "$dialog" || fail "no focus on COMPARE FILES"
sleep 0.3
import -window root compare.png
xdotool key --delay 150 Return
results=$(window "^Compare Results$")
[ -n "$results" ] || fail "no Compare Results screen"
focus_on "$results" || fail "no focus on the results"
sleep 0.8
import -window root results.png
xdotool key --delay 200 alt+f
sleep 0.5
xdotool key --delay 200 alt+f
sleep 0.5
import -window root search.png
xdotool key --delay 150 Escape
sleep 0.5
focus_on "$win" || fail "no focus back on the editor"
xdotool key --delay 150 alt+f
sleep 0.5
xdotool key --delay 150 x
sleep 1
xdotool key --delay 150 alt+n
for _ in $(seq 1 150); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "editor did not end"
wait $pid
INNER
chmod +x drive.sh
xvfb-run -a -s "-screen 0 1280x1024x24" ./drive.sh "$editor"

if [ -n "${VANTOR_E2E_SHOTS:-}" ]; then
  mkdir -p "$VANTOR_E2E_SHOTS"
  cp compare.png results.png search.png "$VANTOR_E2E_SHOTS"/
fi

cmp part.ngc original.ngc || { echo "the compare or the exit changed the program on disk"; exit 1; }
# Pixels of a marker's colour, within a little of it for the edges of the letters.
pixels() { convert "$1" -alpha off -fuzz 6% -fill black +opaque "$2" -fill white -opaque "$2" \
             -format "%[fx:round(mean*w*h)]" info:; }
green=$(pixels results.png "#00C800")
purple=$(pixels search.png "#C800C8")
before=$(pixels compare.png "#00C800")
echo "MOD green pixels $green, DEL> purple pixels $purple"
[ "$before" -eq 0 ] || { echo "green on the screen before the results"; exit 1; }
[ "$green" -gt 15 ] || { echo "the edited row is not shown as a MOD in green"; exit 1; }
[ "$purple" -gt 15 ] || { echo "the other file's line is not shown as DEL> in purple"; exit 1; }
echo "ok"
