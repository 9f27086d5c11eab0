#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: every item of File and Edit
# is chosen with Alt and the menu's letter, then the item's own letter, and does its work at
# once (a letter two items shared would only highlight one of them). A dialog item shows its
# dialog; Undo, Redo, Copy, Paste, Cut and Delete change the program, saved with File > Save
# and compared with what the steps make of it; Open opens another program, Close leaves none,
# Exit ends the editor. Set VANTOR_E2E_SHOTS to a directory to keep the screenshots of the two
# menus.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")
needs import

make_home "$program" part.ngc original.ngc other.ngc

drive 1280x1024 <<'INNER'
# Alt+MENU opens the menu of that letter.
menu() {
  focus "$win" 0.2 || fail "no focus on the editor before Alt+$1"
  xdotool key --delay 150 "alt+$1"
  sleep 0.5 # the menu must be open before its letter
}
# MENU LETTER: the item of that letter in that menu.
choose() {
  menu "$1"
  xdotool key --delay 150 "$2"
}
# Choosing MENU LETTER shows the dialog TITLE, which KEYS (Escape unless told) close.
dialog() {
  choose "$1" "$2"
  local d
  d=$(window "$3") || fail "Alt+$1, $2 showed no '$3'"
  focus "$d" || fail "no focus on '$3'"
  xdotool key --delay 150 "${4:-Escape}"
  sleep 0.3
}
# File > Save, and the program on disk is then EXPECTED (after STEP).
saved() {
  cp part.ngc before-save.ngc
  choose f s
  wait_change part.ngc before-save.ngc "File > Save saved nothing after $2"
  cmp -s part.ngc "$1" || { diff "$1" part.ngc | head; fail "after $2 the program is not as expected"; }
}

open_editor part.ngc
menu e
import -window root edit-menu.png
xdotool key Escape Escape
dialog e w "^MOVE TO ROW$"
dialog e l "^MOVE TO LINE NUMBER$"
dialog e f "^Find$"
dialog e e "^FIND AND REPLACE$"

# The first row typed on and saved, then undone and saved.
# Typed on again, undone, redone, saved.
sed '1s/^/(A)/' original.ngc > typed.ngc
sed '1s/^/(C)/' original.ngc > redone.ngc
xdotool type --delay 60 "(A)"
saved typed.ngc "typing"
choose e u
saved original.ngc "Edit > Undo"
xdotool key --delay 150 Home
xdotool type --delay 60 "(C)"
choose e u
choose e r
saved redone.ngc "Edit > Undo, Edit > Redo"

# The first row copied and pasted before the fifth; the pasted row cut; the row after it
# deleted.
sed '4r /dev/stdin' redone.ngc <<< "$(head -n 1 redone.ngc)" > pasted.ngc
sed '5d' redone.ngc > deleted.ngc
xdotool key --delay 150 Home shift+Down
choose e c
xdotool key --delay 150 Down Down Down
choose e p
saved pasted.ngc "Edit > Copy, Edit > Paste"
# Paste leaves the caret after the pasted row.
xdotool key --delay 150 Up Home shift+Down
choose e t
saved redone.ngc "Edit > Cut"
xdotool key --delay 150 shift+Down
choose e d
saved deleted.ngc "Edit > Delete"

menu f
import -window root file-menu.png
xdotool key Escape Escape
dialog f a "^Save As $"
dialog f m "^Merge File$" alt+n
dialog f p "^Print$"
choose f r
files=$(window "^Open file $") || fail "Alt+F, R showed no open dialog"
focus "$files" 0.5 || fail "no focus on the open dialog of Compare"
xdotool type --delay 20 "$PWD/other.ngc"
xdotool key --delay 150 Return
dialog=$(window "^COMPARE FILES$") || fail "Alt+F, R did not compare"
focus "$dialog" || fail "no focus on COMPARE FILES"
xdotool key --delay 150 Escape
sleep 0.3
choose f o
files=$(window "^Open file $") || fail "Alt+F, O showed no open dialog"
focus "$files" 0.5 || fail "no focus on the open dialog"
xdotool type --delay 20 "$PWD/other.ngc"
xdotool key --delay 150 Return
window "^other.ngc" > /dev/null || fail "Alt+F, O did not open other.ngc"
choose f c
for _ in $(seq 1 100); do
  [ "$(xdotool getwindowname "$win")" = "Vantor NC Editor" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowname "$win")" = "Vantor NC Editor" ] || fail "Alt+F, C closed nothing"
choose f x
ends "Alt+F, X did not end the editor"
INNER

keep_shots edit-menu.png file-menu.png
cmp other.ngc original.ngc || fail "the other program changed"
echo "ok"
