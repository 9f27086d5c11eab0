#!/usr/bin/env bash
# The real editor under Xvfb while a second program rewrites the open file by renaming a new
# version over it (as CAM systems save): when the editor gets the focus back it asks; Keep
# then Ctrl+S writes the user's version; after another new version, Reload shows that one.
# SHOT=path.png keeps a screenshot of the question.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")
needs xmessage

make_home "$program" part.ngc original.ngc
printf '(SECOND PROGRAM)\nG00 X0 Y0\nM30\n' > version2.ngc
printf '(THIRD VERSION)\nG01 X5\nM30\n' > version3.ngc

drive 1280x1024 <<'INNER'
# Another program's window takes the focus, then the editor gets it back.
away_and_back() {
  xmessage -name other -title "Other program" "working" &
  local other=$!
  local w
  w=$(window "Other program")
  focus "$w" 0.5
  focus "$1" 0.5
  kill $other 2>/dev/null || true
}
# What a second program does when it saves: a new file renamed over the open one.
rename_over() { cp "$1" incoming.tmp; mv incoming.tmp part.ngc; }

open_editor part.ngc
xdotool type --delay 60 "(MINE)"
keys Down

rename_over version2.ngc
away_and_back "$win"
question=$(window "VidoVizi") || fail "no question after the file was renamed over"
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
focus "$question" 0.5
keys alt+k
focus "$win" 0.5
keys ctrl+s
wait_change part.ngc version2.ngc
cp part.ngc kept.ngc

rename_over version3.ngc
away_and_back "$win"
question=$(window "VidoVizi") || fail "no question after the second rename"
focus "$question" 0.5
keys alt+r
focus "$win" 0.5
# The row typed now lands in the version reloaded, which the save then shows.
keys ctrl+Home
xdotool type --delay 60 "(X)"
keys Down ctrl+s
wait_change part.ngc version3.ngc
exit_editor
INNER

sed '1s/^/(MINE)/' original.ngc > expected_kept.ngc
cmp kept.ngc expected_kept.ngc || fail "Keep then Save did not write the user's version"
sed '1s/^/(X)/' version3.ngc > expected_reloaded.ngc
cmp part.ngc expected_reloaded.ngc || { echo "Reload did not show the new version"; cat part.ngc; exit 1; }
echo "ok"
