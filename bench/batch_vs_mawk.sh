#!/usr/bin/env bash
# Whole runs of the command-line NC utilities, measured as a user measures them, against
# equivalent mawk programs: renumbering every row in place against mawk writing a new file,
# and shifting X on every row likewise; with the peak memory of each run, from a thousand to
# ten million lines. Prints the median of the runs and the ratio vantor / mawk.
#   bench/batch_vs_mawk.sh [BUILD_DIR] [LINES...]      (default: build, 1000 1000000 10000000)
set -euo pipefail
build="${1:-build}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 1000000 10000000)
vantor="$build/vantor"
gen="$build/bench/gen_nc_file"
for tool in "$vantor" "$gen"; do [ -x "$tool" ] || { echo "build $tool first"; exit 1; }; done
command -v mawk >/dev/null || { echo "needs mawk (scripts/install-deps.sh installs it)"; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"

renumber_awk='{ $1 = sprintf("N%04d", NR); print }'
shift_awk='{ for (i = 1; i <= NF; i++) if (substr($i, 1, 1) == "X") $i = sprintf("X%.2f", substr($i, 2) + 1); print }'

# Seconds and peak kilobytes of one run: "SECONDS KB".
measure() { /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true; cat "$work/time"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf "%-10s %-9s %10s %10s %7s %12s %10s\n" lines utility vantor_s mawk_s ratio vantor_MB mawk_MB
for lines in "${sizes[@]}"; do
  "$gen" "$work/source.nc" "$lines" 1 0 >/dev/null
  runs=5; [ "$lines" -ge 10000000 ] && runs=3
  for utility in renumber shift; do
    : > "$work/v"; : > "$work/m"
    for _ in $(seq 1 "$runs"); do
      cp "$work/source.nc" "$work/edited.nc"
      if [ "$utility" = renumber ]; then
        measure "$vantor" --renumber --quiet "$work/edited.nc" >> "$work/v"
        /usr/bin/time -f "%e %M" -o "$work/time" sh -c "mawk '$renumber_awk' '$work/source.nc' > '$work/new.nc'"
      else
        measure "$vantor" --shift 1 --axes X --quiet "$work/edited.nc" >> "$work/v"
        /usr/bin/time -f "%e %M" -o "$work/time" sh -c "mawk '$shift_awk' '$work/source.nc' > '$work/new.nc'"
      fi
      cat "$work/time" >> "$work/m"
    done
    vs=$(cut -d' ' -f1 "$work/v" | median); ms=$(cut -d' ' -f1 "$work/m" | median)
    vk=$(cut -d' ' -f2 "$work/v" | median); mk=$(cut -d' ' -f2 "$work/m" | median)
    printf "%-10s %-9s %10s %10s %7s %12s %10s\n" "$lines" "$utility" "$vs" "$ms" \
      "$(awk -v a="$vs" -v b="$ms" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }')" \
      "$(awk -v k="$vk" 'BEGIN { printf "%.1f", k / 1024 }')" "$(awk -v k="$mk" 'BEGIN { printf "%.1f", k / 1024 }')"
  done
done
