#!/usr/bin/env bash
# The real editor under Xvfb, driven with xdotool as a user would: open a program, Ctrl+H,
# type a search text and its replacement, Tab to "Replace All" and press it, answer the closing
# message, Ctrl+S; the saved file must be what sed makes of the original with the same texts
# (letters A to Z in either case, every other character as itself).
set -euo pipefail
source "$(dirname "$0")/lib.sh" # the editor under test: $1
program=$(realpath "$2")
search="${3:-f400.0}"
replacement="${4:-F250.5}"

make_home "$program" part.ngc original.ngc

drive 1280x800 "$search" "$replacement" <<'INNER'
search="$1" replacement="$2"
open_editor part.ngc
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
wait_change part.ngc original.ngc
exit_editor
INNER

# The sed program of the same texts: each letter as [Aa], everything else as itself.
pattern=""
for ((i = 0; i < ${#search}; i++)); do
  c="${search:i:1}"
  case "$c" in
    [A-Za-z]) pattern+="[${c^^}${c,,}]" ;;
    [].*^\$/\\[]) pattern+="\\$c" ;;
    *) pattern+="$c" ;;
  esac
done
escaped=$(printf '%s' "$replacement" | sed 's/[&/\\]/\\&/g')
sed "s/$pattern/$escaped/g" original.ngc > expected.ngc
cmp -s expected.ngc original.ngc && fail "the texts do not occur in the program"
cmp part.ngc expected.ngc || { echo "saved file differs from sed's substitution"; diff <(od -c part.ngc) <(od -c expected.ngc) | head -20 || true; exit 1; }
echo "ok: $(diff original.ngc part.ngc | grep -c '^>') rows replaced"
