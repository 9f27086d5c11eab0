#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: open Set Colors from the
# View menu, pick "X.." by its first letter, Tab to the red swatch and press Space, Tab on to
# Include Numbers and press Space, Enter for OK. Then the X words show in red on the screen,
# and record 23 (X) of VTED.INI holds the colour 0x000000FF with the flag 1.
# It starts from a settings file of zeros. Set VANTOR_E2E_SHOTS to a directory to keep the screenshots.
set -euo pipefail
editor=$(realpath "$1")
program=$(realpath "$2")
for tool in xvfb-run xdotool import convert od; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp "$program" "$home/part.ngc"
cd "$home"
# A settings file of zeros: every entry black, Include Numbers off, read as it is.
head -c 2224 /dev/zero > VTED.INI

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
# Keys go to the window that has the input focus: wait until that is the one meant.
focus_on() {
  for _ in $(seq 1 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.1
  done
  echo "window $1 never got the focus"
  return 1
}
"$editor" part.ngc &
pid=$!
win=$(window "Vantor NC Editor")
[ -n "$win" ] || { echo "no editor window"; kill $pid; exit 1; }
sleep 1
focus_on "$win" || { kill $pid; exit 1; }
sleep 0.3
import -window root before.png
cp VTED.INI first-start.ini
xdotool key --delay 150 alt+v
sleep 0.5
xdotool key --delay 150 s
dialog=$(window "Choose Variable Color")
[ -n "$dialog" ] || { echo "no Set Colors dialog"; kill $pid; exit 1; }
focus_on "$dialog" || { kill $pid; exit 1; }
sleep 0.5
xdotool key --delay 120 x
xdotool key --delay 120 Tab Tab Tab Tab Tab space
xdotool key --delay 120 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
import -window root dialog.png
xdotool key --delay 120 Return
# OK has saved when record 23 has changed.
for _ in $(seq 1 100); do
  cmp -s VTED.INI first-start.ini || break
  sleep 0.1
done
sleep 0.5
import -window root after.png
focus_on "$win" || { kill $pid; exit 1; }
xdotool key --delay 150 alt+f
sleep 0.5
xdotool key --delay 150 x
for _ in $(seq 1 150); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then echo "editor did not end"; kill $pid; exit 1; fi
wait $pid
INNER
chmod +x drive.sh
export VANTOR_HOME="$home"
xvfb-run -a -s "-screen 0 1280x1024x24" ./drive.sh "$editor"

if [ -n "${VANTOR_E2E_SHOTS:-}" ]; then
  mkdir -p "$VANTOR_E2E_SHOTS"
  cp before.png dialog.png after.png "$VANTOR_E2E_SHOTS"/
fi

record() { od -An -tx1 -j $(($2 * 8)) -N 8 "$1" | tr -s ' ' | sed 's/^ //'; }
got=$(record VTED.INI 23)
[ "$got" = "ff 00 00 00 01 00 00 00" ] || { echo "record 23 of VTED.INI is '$got'"; exit 1; }
# Only X changed: every other record is as it was.
for i in $(seq 0 27); do
  [ "$i" = 23 ] && continue
  [ "$(record VTED.INI "$i")" = "$(record first-start.ini "$i")" ] || { echo "record $i changed"; exit 1; }
done
[ "$(stat -c %s VTED.INI)" = 2224 ] || { echo "VTED.INI is not 2224 bytes"; exit 1; }

# Pure red text: none before, the X words after.
red() { convert "$1" -alpha off -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
          -format "%[fx:round(mean*w*h)]" info:; }
before=$(red before.png)
after=$(red after.png)
echo "red pixels: before $before, after $after"
[ "$before" -eq 0 ] || { echo "red on the screen before any colour was chosen"; exit 1; }
[ "$after" -gt 500 ] || { echo "the X words are not red"; exit 1; }
echo "ok"
