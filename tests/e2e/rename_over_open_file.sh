#!/usr/bin/env bash
# The real editor under Xvfb while a second program rewrites the open file by renaming a new
# version over it (as CAM systems save): when the editor gets the focus back it asks; Keep
# then Ctrl+S writes the user's version; after another new version, Reload shows that one.
# SHOT=path.png keeps a screenshot of the question.
set -euo pipefail
editor="$1"
program="$2"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xmessage >/dev/null ||
  { echo "needs xvfb-run, xdotool and xmessage"; exit 77; }

home=$(mktemp -d)
export VANTOR_HOME="$home"
trap 'rm -rf "$home"' EXIT
cp "$program" "$home/part.ngc"
cp "$program" "$home/original.ngc"
cd "$home"
printf '(SECOND PROGRAM)\nG00 X0 Y0\nM30\n' > version2.ngc
printf '(THIRD VERSION)\nG01 X5\nM30\n' > version3.ngc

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
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.5; }
keys() { xdotool key --delay 120 "$@"; sleep 0.3; }
# Another program's window takes the focus, then the editor gets it back.
away_and_back() {
  xmessage -name other -title "Other program" "working" &
  local other=$!
  local w
  w=$(window "Other program")
  focus "$w"
  focus "$1"
  kill $other 2>/dev/null || true
}
# What a second program does when it saves: a new file renamed over the open one.
rename_over() { cp "$1" incoming.tmp; mv incoming.tmp part.ngc; }

"$editor" part.ngc &
pid=$!
win=$(window "Vantor NC Editor")
[ -n "$win" ] || { echo "no editor window"; kill $pid; exit 1; }
sleep 1
focus "$win"
xdotool type --delay 60 "(MINE)"
keys Down

rename_over version2.ngc
away_and_back "$win"
question=$(window "VidoVizi")
[ -n "$question" ] || { echo "no question after the file was renamed over"; kill $pid; exit 1; }
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
focus "$question"
keys alt+k
focus "$win"
keys ctrl+s
for _ in $(seq 1 100); do
  cmp -s part.ngc version2.ngc || break
  sleep 0.1
done
sleep 0.5
cp part.ngc kept.ngc

rename_over version3.ngc
away_and_back "$win"
question=$(window "VidoVizi")
[ -n "$question" ] || { echo "no question after the second rename"; kill $pid; exit 1; }
focus "$question"
keys alt+r
focus "$win"
# The row typed now lands in the version reloaded, which the save then shows.
keys ctrl+Home
xdotool type --delay 60 "(X)"
keys Down ctrl+s
for _ in $(seq 1 100); do
  cmp -s part.ngc version3.ngc || break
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

sed '1s/^/(MINE)/' original.ngc > expected_kept.ngc
cmp kept.ngc expected_kept.ngc || { echo "Keep then Save did not write the user's version"; exit 1; }
sed '1s/^/(X)/' version3.ngc > expected_reloaded.ngc
cmp part.ngc expected_reloaded.ngc || { echo "Reload did not show the new version"; cat part.ngc; exit 1; }
echo "ok"
