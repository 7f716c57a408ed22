#!/usr/bin/env bash
# Builds QorView and runs every test (under a virtual display) and every benchmark once, briefly;
# then builds the fuzz targets with clang and runs each briefly from its seeds (scripts/fuzz.sh),
# and in that build the tests that run the whole app (scripts/asan.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/build.sh"
cd "$root/build"
# Each GUI test entry starts a virtual display of its own (tests/own-display.sh). As many slots as
# scripts/jobs.sh says: one a core, twice that on a machine other work keeps busy.
ctest --output-on-failure --parallel "$(bash "$root/scripts/jobs.sh")" "$@"
echo "Benchmarks (a short run each, to keep them working):"
while read -r bench; do
  [ -n "$bench" ] || continue
  echo "== $bench"
  # The screen benchmarks draw with OpenGL: they need a display.
  runner=()
  case "$bench" in bench_*screen) runner=(xvfb-run -a -s "-screen 0 1600x1000x24") ;; esac
  "${runner[@]}" "$root/build/bench/$bench" --benchmark_min_time=0.01 >"$root/build/bench/$bench.out" 2>&1 || {
    cat "$root/build/bench/$bench.out"; echo "benchmark $bench failed"; exit 1; }
  tail -n +4 "$root/build/bench/$bench.out"
done < "$root/build/benchmarks.txt"
echo "Fuzz targets (clang, address and undefined-behaviour sanitizers, a short run each):"
bash "$root/scripts/fuzz.sh" --smoke "${QORVIEW_FUZZ_SECONDS:-20}"
# In the same clang build: the app's start-up, screens, keyboard walk and quit.
echo "The whole app (clang, address and undefined-behaviour sanitizers):"
bash "$root/scripts/asan.sh"
# What the live screens cost in CPU and frames, a few seconds each: it only reports.
echo "Live screen cost (brief; scripts/cost.sh for the full run):"
bash "$root/scripts/cost.sh" --brief || true
