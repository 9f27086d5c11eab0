#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: File > Print, choose
# printing to a PDF file in the print dialog, and the PDF appears with the file's rows; then
# mark three rows and print again, and the dialog's preselected selection prints only them.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")
needs pdftotext

make_home "$program" part.ngc

drive 1280x1024 <<'INNER'
open_editor part.ngc

# File > Print; in the dialog the last printer is printing to a PDF file; name the file.
print_to() {
  xdotool key --delay 150 alt+f
  sleep 0.5
  xdotool key p
  window "^Print$" >/dev/null || fail "no Print dialog"
  sleep 0.5
  xdotool key alt+n
  sleep 0.2
  xdotool key End
  sleep 0.2
  xdotool key alt+f
  sleep 0.2
  xdotool key ctrl+a
  xdotool type --delay 20 "$PWD/$1"
  sleep 0.3
  xdotool key Return
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "no $1 appeared"
  return 1
}

print_to all.pdf
xdotool key Down
xdotool key shift+Down shift+Down shift+Down
sleep 0.3
print_to block.pdf
sleep 0.3
exit_editor
INNER

# The text of a PDF, without the page margin and trailing blanks, empty lines dropped, and
# without the page number at each page's foot, once every page is seen to have its own.
text_of() {
  local pages
  pages=$(pdfinfo "$1" | sed -n 's/^Pages: *//p')
  for p in $(seq 1 "$pages"); do
    pdftotext -layout -fixed 5.4 -f "$p" -l "$p" "$1" - | grep -q "Page $p of $pages *$" ||
      fail "page $p of $1 has no \"Page $p of $pages\""
  done
  pdftotext -layout -fixed 5.4 "$1" - | tr -d '\f' | sed -e 's/^ *//' -e 's/ *$//' -e '/^$/d' |
    grep -v '^Page [0-9]* of [0-9]*$'
}

rows=$(wc -l < part.ngc)
expected_all=$( (echo "$home/part.ngc"; sed -e 's/\r$//' -e 's/^ *//' -e 's/ *$//' -e '/^$/d' part.ngc) )
[ "$(text_of all.pdf)" = "$expected_all" ] || {
  echo "all.pdf does not hold the file's $rows rows under its path"
  diff <(text_of all.pdf) <(echo "$expected_all") | head -20
  exit 1
}
expected_block=$( (echo "$home/part.ngc"; sed -n '2,4p' part.ngc | sed -e 's/\r$//' -e 's/ *$//') )
[ "$(text_of block.pdf)" = "$expected_block" ] || {
  echo "block.pdf does not hold rows 2 to 4 only"
  diff <(text_of block.pdf) <(echo "$expected_block") | head -20
  exit 1
}
echo "ok"
