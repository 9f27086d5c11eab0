#!/usr/bin/env bash
# Whole runs of vantor --info against vantor --renumber of the same program, measured as a user
# measures them, with the peak memory of each run: the figures of a program must take no more
# than twice the renumber and keep memory flat (under 64 MB) whatever its length. Prints the
# median of the runs and the ratio info / renumber.
#   bench/info_vs_renumber.sh [BUILD_DIR] [LINES...]      (default: build, 1000000 10000000)
set -euo pipefail
build="${1:-build}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 10000000)
vantor="$build/vantor"
gen="$build/bench/gen_nc_file"
for tool in "$vantor" "$gen"; do [ -x "$tool" ] || { echo "build $tool first"; exit 1; }; done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export VANTOR_HOME="$work/home" # the default machine profile, whatever the user's

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf "%-10s %10s %12s %7s %9s %13s\n" lines info_s renumber_s ratio info_MB renumber_MB
for lines in "${sizes[@]}"; do
  "$gen" "$work/source.nc" "$lines" 1 0 >/dev/null
  runs=5; [ "$lines" -ge 10000000 ] && runs=3
  : > "$work/i"; : > "$work/r"
  for _ in $(seq 1 "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$vantor" --info --json "$work/source.nc" >/dev/null 2>&1 || true
    tail -1 "$work/time" >> "$work/i"
    cp "$work/source.nc" "$work/edited.nc"
    /usr/bin/time -f "%e %M" -o "$work/time" "$vantor" --renumber --quiet "$work/edited.nc" >/dev/null 2>&1 || true
    tail -1 "$work/time" >> "$work/r"
  done
  is=$(cut -d' ' -f1 "$work/i" | median); rs=$(cut -d' ' -f1 "$work/r" | median)
  ik=$(cut -d' ' -f2 "$work/i" | median); rk=$(cut -d' ' -f2 "$work/r" | median)
  printf "%-10s %10s %12s %7s %9s %13s\n" "$lines" "$is" "$rs" \
    "$(awk -v a="$is" -v b="$rs" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }')" \
    "$(awk -v k="$ik" 'BEGIN { printf "%.1f", k / 1024 }')" "$(awk -v k="$rk" 'BEGIN { printf "%.1f", k / 1024 }')"
done
