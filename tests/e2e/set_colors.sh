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

# Red text: none before; after, each X word with its number, where it stands, and nothing else,
# measured in the editor's cells: its rows of text one cell height apart from the top of the
# file, a cell as wide as the rows' ink over their characters (the last row may be cut short).
pixel_rows before.png "#FF0000" | text_rows text > before.rows
pixel_rows after.png "#FF0000" | text_rows text > after.rows
[ "$(mawk '{ red += $5 } END { print red + 0 }' before.rows)" -eq 0 ] ||
  fail "red on the screen before any colour was chosen"
tr -d '\r' < part.ngc | mawk -v cell="$(cell_height < after.rows)" '
  function far(a, b, by) { return a - b > by || b - a > by }
  BEGIN { n = 0 }
  FNR == NR { text[FNR - 1] = $0; next }
  { top[n] = $1; from[n] = $3; to[n] = $4; red[n] = $5; redFrom[n] = $6; redTo[n] = $7; ++n }
  END {
    if (cell < 1 || --n < 10) { print "only " n " rows of text on the screen"; exit 1 }
    for (k = 0; k < n; ++k) {
      row[k] = int((top[k] - top[0]) / cell + 0.5)
      width[k] = (to[k] - from[k] + 1) / (length(text[row[k]]) + (text[row[k]] == ""))
    }
    # The median, whatever a scroll bar adds to a row.
    for (k = 1; k < n; ++k)
      for (j = k; j > 0 && width[j - 1] > width[j]; --j) {
        t = width[j]; width[j] = width[j - 1]; width[j - 1] = t
      }
    w = width[int(n / 2)]
    for (k = 0; k < n; ++k) {
      line = text[row[k]]
      first = last = -1
      for (at = 0; match(substr(line, at + 1), /X[-+.0-9]*/); at += RSTART + RLENGTH - 1) {
        if (first < 0) first = at + RSTART - 1
        last = at + RSTART + RLENGTH - 2
      }
      if (first < 0) {
        if (red[k]) { print "row " row[k] " has red but no X word: " line; bad = 1 }
        continue
      }
      ++words
      if (!red[k]) { print "row " row[k] ": the X word is not red: " line; bad = 1 }
      else if (far(redFrom[k] - from[k], first * w, w) ||
               far(redTo[k] - redFrom[k] + 1, (last - first + 1) * w, w)) {
        print "row " row[k] ": the red is not the X word with its number: " line; bad = 1
      }
    }
    printf "cells of %.1f x %d pixels, %d rows, %d with an X word\n", w, cell, n, words
    if (!words) { print "no X word on the screen"; bad = 1 }
    exit bad
  }' - after.rows || fail "the X words are not red"
echo "ok"
