#!/usr/bin/env bash
# The real editor under Xvfb on a program of some gigabytes: the window and the first rows are
# on screen while the file is still being indexed, the row count grows on the status line, and
# keys pressed meanwhile (Ctrl+End, typing) take effect once the load is done.
# Usage: huge_first_screen.sh EDITOR GEN_NC_FILE [LINES] [SHOTS_DIR]
# Not part of the suite: the program (about 44 bytes a line) is made under TMPDIR and
# deleted at the end. Prints when the window appeared; screenshots at about 0.3 s, 1 s, and
# later while and after the load runs.
set -euo pipefail
editor="$1"
gen="$2"
lines="${3:-100000000}"
shots="${4:-$PWD}"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb-run and xdotool"; exit 77; }

home=$(mktemp -d)
export VANTOR_HOME="$home"
trap 'rm -rf "$home"' EXIT
"$gen" "$home/huge.nc" "$lines" >/dev/null
ls -l "$home/huge.nc"
cd "$home"

cat > drive.sh <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
editor="$1"; shots="$2"
now() { date +%s.%N; }
start=$(now)
"$editor" huge.nc &
pid=$!
win=""
for _ in $(seq 1 500); do
  win=$(xdotool search --name "Vantor NC Editor" 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.01
done
[ -n "$win" ] || { echo "no editor window"; kill $pid; exit 1; }
echo "window after $(echo "$(now) - $start" | bc) s"
sleep 0.15
import -window root "$shots/huge-0.3s.png"
echo "first shot at $(echo "$(now) - $start" | bc) s"
sleep 0.7
import -window root "$shots/huge-1s.png"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key ctrl+End
xdotool type --delay 30 "(END)"
for t in 4 7 10; do
  sleep 3
  import -window root "$shots/huge-${t}s.png"
done
echo "last shot at $(echo "$(now) - $start" | bc) s"
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
INNER
chmod +x drive.sh
xvfb-run -a -s "-screen 0 1280x1024x24" ./drive.sh "$editor" "$shots"
