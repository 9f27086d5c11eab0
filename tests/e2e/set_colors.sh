#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: open Set Colors from the
# View menu, pick "X.." by its first letter, Tab to the red swatch and press Space, Tab on to
# Include Numbers and press Space, Enter for OK. Then the X words show in red on the screen,
# and record 23 (X) of VTED.INI holds the colour 0x000000FF with the flag 1.
# It starts from a settings file of zeros. Set VANTOR_E2E_SHOTS to a directory to keep the screenshots.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")
needs import convert od

make_home "$program" part.ngc
# A settings file of zeros: every entry black, Include Numbers off, read as it is.
head -c 2224 /dev/zero > VTED.INI

drive 1280x1024 <<'INNER'
open_editor part.ngc
import -window root before.png
cp VTED.INI first-start.ini
xdotool key --delay 150 alt+v
sleep 0.5
xdotool key --delay 150 s
dialog=$(window "Choose Variable Color") || fail "no Set Colors dialog"
focus "$dialog" 0.5 || fail "no focus on Set Colors"
xdotool key --delay 120 x
xdotool key --delay 120 Tab Tab Tab Tab Tab space
xdotool key --delay 120 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
import -window root dialog.png
xdotool key --delay 120 Return
# OK has saved when record 23 has changed.
wait_change VTED.INI first-start.ini
import -window root after.png
focus "$win" || fail "no focus back on the editor"
exit_editor
INNER

keep_shots before.png dialog.png after.png

record() { od -An -tx1 -j $(($2 * 8)) -N 8 "$1" | tr -s ' ' | sed 's/^ //'; }
got=$(record VTED.INI 23)
[ "$got" = "ff 00 00 00 01 00 00 00" ] || fail "record 23 of VTED.INI is '$got'"
# Only X changed: every other record is as it was.
for i in $(seq 0 27); do
  [ "$i" = 23 ] && continue
  [ "$(record VTED.INI "$i")" = "$(record first-start.ini "$i")" ] || fail "record $i changed"
done
[ "$(stat -c %s VTED.INI)" = 2224 ] || fail "VTED.INI is not 2224 bytes"

# Pure red text: none before, the X words after.
before=$(pixels before.png "#FF0000")
after=$(pixels after.png "#FF0000")
echo "red pixels: before $before, after $after"
[ "$before" -eq 0 ] || fail "red on the screen before any colour was chosen"
[ "$after" -gt 500 ] || fail "the X words are not red"
echo "ok"
