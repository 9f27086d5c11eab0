#!/bin/bash
# The time from the start of the process to the first painted screen that shows text, for a
# program of a thousand lines and one of ten million, under Xvfb. Prints the median of the
# runs and the ratio large / small.
#   bench/first_screen.sh [BUILD_DIR] [RUNS]      (default: build, 5)
set -u
build="${1:-build}"
runs="${2:-5}"
vantor="$build/vantor"
gen="$build/bench/gen_nc_file"
for tool in "$vantor" "$gen"; do [ -x "$tool" ] || { echo "build $tool first"; exit 1; }; done
work=$(mktemp -d)
xvfb=""
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "needs Xvfb"; exit 1; }
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY="$display"
  sleep 1
fi
"$gen" "$work/small.nc" 1000 1 0 >/dev/null
"$gen" "$work/large.nc" 10000000 1 0 >/dev/null
cat "$work/large.nc" > /dev/null # in the page cache, as a file just written is

# Milliseconds from the start to the first paint with text.
one_run() {
  local file="$1" home="$work/home.$RANDOM$RANDOM" log="$work/paint.log"
  mkdir -p "$home"; rm -f "$log"
  local start; start=$(date +%s%N)
  VANTOR_HOME="$home" TMPDIR="$home" VANTOR_PAINT_LOG="$log" "$vantor" "$file" >/dev/null 2>&1 &
  local pid=$! first="" waited=0
  while [ -z "$first" ] && [ "$waited" -lt 3000 ]; do
    sleep 0.005; waited=$((waited + 5))
    [ -f "$log" ] && first=$(awk '$2 == 1 { print $1; exit }' "$log")
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  rm -rf "$home"
  if [ -n "$first" ]; then echo $(( (first - start) / 1000 )) | awk '{ printf "%.1f\n", $1 / 1000 }'; else echo "-"; fi
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: > "$work/s"; : > "$work/l"
for _ in $(seq 1 "$runs"); do
  one_run "$work/small.nc" >> "$work/s"
  one_run "$work/large.nc" >> "$work/l"
done
s=$(median < "$work/s"); l=$(median < "$work/l")
echo "first screen ms: 1k lines $s ($(tr '\n' ' ' < "$work/s")), 10M lines $l ($(tr '\n' ' ' < "$work/l"))"
awk -v a="$l" -v b="$s" 'BEGIN { if (b > 0) printf "ratio 10M / 1k: %.2f\n", a / b }'
