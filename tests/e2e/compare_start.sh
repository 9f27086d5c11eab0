#!/usr/bin/env bash
# vantor C FILE2 FILE1 under Xvfb: the COMPARE FILES dialog comes up by itself, Enter
# compares, the Compare Results screen shows the changed line as a MOD in green, and EXIT
# (Esc) ends the editor with exit code 0. Set VANTOR_E2E_SHOTS to keep the screenshot.
set -euo pipefail
editor=$(realpath "$1")
program=$(realpath "$2")
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
done

home=$(mktemp -d)
export VANTOR_HOME="$home" # the settings of this run, not of the user running it
trap 'rm -rf "$home"' EXIT
cp "$program" "$home/part.ngc"
sed '5s/$/ (E2E CHANGED)/' "$program" > "$home/other.ngc"
cd "$home"

cat > drive.sh <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
editor="$1"
window() {
  local w=""
  for _ in $(seq 1 100); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}
focus_on() {
  for _ in $(seq 1 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.1
  done
  echo "window $1 never got the focus"
  return 1
}
fail() { echo "$1"; kill $pid 2>/dev/null || true; exit 1; }
"$editor" C other.ngc part.ngc &
pid=$!
dialog=$(window "^COMPARE FILES$")
[ -n "$dialog" ] || fail "no COMPARE FILES dialog"
focus_on "$dialog" || fail "no focus on COMPARE FILES"
sleep 0.5
xdotool key --delay 150 Return
results=$(window "^Compare Results$")
[ -n "$results" ] || fail "no Compare Results screen"
focus_on "$results" || fail "no focus on the results"
sleep 0.8
import -window root results.png
xdotool key --delay 150 Escape
for _ in $(seq 1 150); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the editor did not end after EXIT"
code=0
wait $pid || code=$?
[ "$code" -eq 0 ] || { echo "the editor ended with $code"; exit 1; }
INNER
chmod +x drive.sh
xvfb-run -a -s "-screen 0 1280x1024x24" ./drive.sh "$editor"

if [ -n "${VANTOR_E2E_SHOTS:-}" ]; then
  mkdir -p "$VANTOR_E2E_SHOTS"
  cp results.png "$VANTOR_E2E_SHOTS"/
fi
green=$(convert results.png -alpha off -fuzz 6% -fill black +opaque "#00C800" -fill white \
          -opaque "#00C800" -format "%[fx:round(mean*w*h)]" info:)
echo "MOD green pixels $green"
[ "$green" -gt 15 ] || { echo "the changed line is not shown as a MOD in green"; exit 1; }
echo "ok"
