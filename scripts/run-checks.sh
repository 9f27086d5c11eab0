#!/usr/bin/env bash
# The checks beyond the test suite: the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (the unit and headless tests, the Qt layer on the offscreen desktop
# and the program itself in its command-line modes and as a second editor), then every fuzz
# target for a while on a fresh fuzzing build.
# An input that breaks a target is printed; keep it in tests/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh checks
jobs="$(nproc)"
fuzz_seconds="${VANTOR_FUZZ_SECONDS:-60}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== sanitizers: unit, headless, Qt and command-line tests"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON \
      -DVANTOR_BUILD_QT=ON -DVANTOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
# Every process writes what a sanitizer finds into reports/, the programs the tests start too,
# whose exit a test may not look at. The tests under Xvfb (the window driven through X, not
# offscreen) and the package check stay with the plain build. The tests hold whatever TMPDIR
# is: here a long one inside a folder of mode 0700.
mkdir "$work/reports"
tmp="$work/$(printf 'tmp%.0s' {1..30})"
mkdir "$tmp"
chmod 0700 "$work"
status=0
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$work/reports/asan" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$work/reports/ubsan" \
QT_QPA_PLATFORM=offscreen TMPDIR="$tmp" \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 900 \
        -E '^(e2e_.*|install_check)$' || status=1
for report in "$work"/reports/*; do
  [ -f "$report" ] || continue
  echo "== $(basename "$report")" >&2
  cat "$report" >&2
  status=1
done
[ "$status" -eq 0 ] || exit 1

echo "== fuzzing: ${fuzz_seconds} s a target"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_FUZZ=ON \
      -DVANTOR_BUILD_QT=OFF -DVANTOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs"
failed=0
run_target() {
  local program="$1" name
  name="$(basename "$program")"; name="${name#fuzz_}"
  mkdir -p "$work/$name" "$work/artifacts-$name"
  # The corpus programs and the kept inputs are where each run starts.
  cp tests/corpus/*.* "$work/$name/" 2>/dev/null || true
  cp tests/fuzz/regressions/"$name"/* "$work/$name/" 2>/dev/null || true
  rm -f "$work/$name/SOURCES.md"
  if "$program" -max_total_time="$fuzz_seconds" -max_len=8192 -print_final_stats=1 \
       -artifact_prefix="$work/artifacts-$name/" "$work/$name" >"$work/$name.log" 2>&1; then
    echo "$name: $(grep -m1 'stat::number_of_executed_units' "$work/$name.log" | awk '{print $2}') runs," \
         "$(ls "$work/$name" | wc -l) inputs kept"
  else
    echo "$name: BROKEN" >&2
    tail -40 "$work/$name.log" >&2
    for a in "$work/artifacts-$name"/*; do
      [ -f "$a" ] && echo "input (base64): $(base64 -w0 "$a")" >&2
    done
    return 1
  fi
}
pids=()
for program in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$program" ] || continue
  run_target "$program" & pids+=($!)
  # As many at once as there are cores.
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
