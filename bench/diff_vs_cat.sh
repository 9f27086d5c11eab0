#!/usr/bin/env bash
# The full report of `vantor --diff` on two identical programs, written to a file as a user
# redirects it, against `cat` writing a copy of that report: the report at the speed of
# writing it. Prints the median of the runs and the ratio vantor / cat.
#   bench/diff_vs_cat.sh [BUILD_DIR] [LINES...]      (default: build, 1000000 10000000)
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

seconds() { /usr/bin/time -f "%e" -o "$work/time" "$@" || true; cat "$work/time"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf "%-10s %12s %10s %10s %7s\n" lines report_MB vantor_s cat_s ratio
for lines in "${sizes[@]}"; do
  "$gen" "$work/a.nc" "$lines" 1 0 >/dev/null
  cp "$work/a.nc" "$work/b.nc"
  "$vantor" --diff "$work/a.nc" "$work/b.nc" > "$work/report.txt" || true
  : > "$work/v"; : > "$work/c"
  for _ in 1 2 3 4 5; do
    # In pairs, so that both meet the same state of the page cache.
    seconds sh -c "'$vantor' --diff '$work/a.nc' '$work/b.nc' > '$work/out.txt'; [ \$? -le 1 ]" >> "$work/v"
    seconds sh -c "cat '$work/report.txt' > '$work/copy.txt'" >> "$work/c"
    rm -f "$work/out.txt" "$work/copy.txt"
  done
  vs=$(median < "$work/v"); cs=$(median < "$work/c")
  printf "%-10s %12s %10s %10s %7s\n" "$lines" \
    "$(awk -v b="$(stat -c %s "$work/report.txt")" 'BEGIN { printf "%.0f", b / 1048576 }')" "$vs" "$cs" \
    "$(awk -v a="$vs" -v b="$cs" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }')"
  rm -f "$work/report.txt"
done
