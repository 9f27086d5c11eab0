#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: open a program, Ctrl+H,
# type a search text and its replacement, Tab to "Replace All" and press it, answer the closing
# message, Ctrl+S; the saved file must be what sed makes of the original with the same texts
# (letters A to Z in either case, every other character as itself).
set -euo pipefail
editor="$1"
program="$2"
search="${3:-f400.0}"
replacement="${4:-F250.5}"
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
editor="$1" search="$2" replacement="$3"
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
xdotool key --delay 100 ctrl+h
sleep 0.8
xdotool type --delay 60 "$search"
xdotool key --delay 100 Tab
xdotool type --delay 60 "$replacement"
# "Find Next", then "Replace All".
xdotool key --delay 150 Tab Tab space
sleep 1
xdotool key --delay 150 Return
sleep 0.5
xdotool key --delay 100 ctrl+s
# The save is done when the file on disk has changed.
for _ in $(seq 1 100); do
  cmp -s part.ngc original.ngc || break
  sleep 0.1
done
sleep 0.3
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
xvfb-run -a -s "-screen 0 1280x800x24" ./drive.sh "$editor" "$search" "$replacement"

# The sed program of the same texts: each letter as [Aa], everything else as itself.
pattern=""
for ((i = 0; i < ${#search}; i++)); do
  c="${search:i:1}"
  case "$c" in
    [A-Za-z]) upper=$(printf '%s' "$c" | tr a-z A-Z); lower=$(printf '%s' "$c" | tr A-Z a-z)
              pattern+="[$upper$lower]" ;;
    [].*^\$/\\[]) pattern+="\\$c" ;;
    *) pattern+="$c" ;;
  esac
done
escaped=$(printf '%s' "$replacement" | sed 's/[&/\\]/\\&/g')
sed "s/$pattern/$escaped/g" original.ngc > expected.ngc
cmp -s expected.ngc original.ngc && { echo "the texts do not occur in the program"; exit 1; }
cmp part.ngc expected.ngc || { echo "saved file differs from sed's substitution"; diff <(od -c part.ngc) <(od -c expected.ngc) | head -20 || true; exit 1; }
echo "ok: $(diff original.ngc part.ngc | grep -c '^>') rows replaced"
