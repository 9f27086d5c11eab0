#!/usr/bin/env bash
# The real editor under Xvfb on a program of some gigabytes: the window and the first rows are
# on screen while the file is still being indexed, the row count grows on the status line, and
# keys pressed meanwhile (Ctrl+End, typing) take effect once the load is done.
# Usage: huge_first_screen.sh EDITOR GEN_NC_FILE [LINES] [SHOTS_DIR]
# Not part of the suite: the program (about 44 bytes a line) is made under TMPDIR and
# deleted at the end. Prints when the window appeared; screenshots at about 0.3 s, 1 s, and
# later while and after the load runs.
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
gen=$(realpath "$2")
lines="${3:-100000000}"
shots=$(realpath "${4:-$PWD}")
needs import bc

make_home
"$gen" "$home/huge.nc" "$lines" >/dev/null
ls -l "$home/huge.nc"

drive 1280x1024 "$shots" <<'INNER'
shots="$1"
# The editor is killed at the end: its work files and its socket go with the folder, not to
# the next start.
mkdir -m 700 runtime
export TMPDIR="$PWD" XDG_RUNTIME_DIR="$PWD/runtime"
now() { date +%s.%N; }
start=$(now)
start_editor huge.nc
win=$(window "Vantor NC Editor") || fail "no editor window"
echo "window after $(echo "$(now) - $start" | bc) s"
sleep 0.15
import -window root "$shots/huge-0.3s.png"
echo "first shot at $(echo "$(now) - $start" | bc) s"
sleep 0.7
import -window root "$shots/huge-1s.png"
focus "$win" 0 # the keys go in while the load runs
xdotool key ctrl+End
xdotool type --delay 30 "(END)"
for t in 4 7 10; do
  sleep 3
  import -window root "$shots/huge-${t}s.png"
done
echo "last shot at $(echo "$(now) - $start" | bc) s"
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
pid=""
INNER
