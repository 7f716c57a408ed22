#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, address and undefined-behaviour sanitizers into
# build-fuzz/ and runs each for a given time, seeded from the byte fixtures of the tests.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#   scripts/fuzz.sh --smoke [seconds per target on average, default 20]
# Targets: every fuzz/fuzz_*.cpp (all when none is named). Inputs that crash are written to
# build-fuzz/findings/<target>/; the growing corpus is kept in build-fuzz/corpus/<target>/ for the
# next run.
# --smoke is the test run's check (test.sh): it builds only what the fuzz targets need, plus the
# two tests of the vector code (whose builtins differ between compilers), runs those tests, then
# runs every target from the seeds alone (a fresh corpus each time), four times the given seconds
# shared among them by smoke_quarters below. Any crash, sanitizer report or broken check fails it.
# Each target's output goes to build-fuzz/findings/<target>.log; the script prints a summary line
# per target (inputs run, inputs a second, coverage) and, for a target that failed, its report.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi
seconds="${1:-$([ $smoke -eq 1 ] && echo 20 || echo 60)}"
if [ $# -gt 0 ]; then shift; fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
# The tests that must give the same results under clang as under g++.
clang_tests=()
if [ $smoke -eq 1 ]; then
  clang_tests=(tst_decimation tst_snapshotdigests)
fi

# The clang build shared with scripts/asan.sh.
build="$root/build-fuzz"
bash "$root/scripts/clang-build.sh" "${targets[@]}" "${clang_tests[@]}"
python3 "$root/fuzz/seeds.py" "$root/tests" "$build/seeds"

export QT_QPA_PLATFORM=offscreen
failed=()
for t in "${clang_tests[@]}"; do
  echo "== $t (clang, address and undefined-behaviour sanitizers)"
  QORVIEW_TESTING=1 "$build/tests/$t" -silent || failed+=("$t")
done

# The smoke run shares four times the given seconds among the targets, in quarters: half to the
# whole-path target, which reaches by far the most code with the slowest inputs and still finds
# new edges at the end, little to the QOR7 frame and value decoders, which stop finding any within
# a few seconds.
smoke_quarters() {
  case "$1" in
    fuzz_notifications) echo 8 ;;
    fuzz_legacy_stream) echo 5 ;;
    fuzz_value_decoders) echo 2 ;;
    fuzz_qor7_frames) echo 1 ;;
    *) echo 4 ;;
  esac
}

# A target that finds a fault does not stop the others; the run fails at the end.
summary=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  run_seconds="$seconds"
  if [ $smoke -eq 1 ]; then
    corpus="$build/smoke/$target"
    rm -rf "$corpus"
    run_seconds=$(( (seconds * $(smoke_quarters "$target") + 3) / 4 ))
  fi
  mkdir -p "$corpus" "$build/findings/$target"
  log="$build/findings/$target.log"
  echo "== $target for ${run_seconds}s (log: $log)"
  status=0
  "$build/fuzz/$target" -max_total_time="$run_seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "$corpus" "$build/seeds/$target" >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    # The report, from its first line (sanitizer, crash, time-out or broken check) to the end;
    # the fuzzer's progress lines before it stay in the log.
    first=$(grep -n -m 1 -E '^==[0-9]+==|runtime error:|^ALARM:' "$log" | cut -d: -f1 || true)
    tail -n +"${first:-1}" "$log" | tail -n 200
    failed+=("$target")
  fi
  # The last progress line holds the coverage ("cov: <edges> ft: <features> corp: <inputs>/<size>").
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  coverage=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*/[0-9a-zA-Z]*' | tail -n 1)
  line=$(printf '%-22s %4ss %9s inputs %6s/s  %s' "$target" "$run_seconds" "${runs:-?}" "${rate:-?}" \
    "${coverage:-no coverage line}")
  echo "   $line"
  summary+=("$line")
done
echo "Fuzz targets:"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]} (inputs in $build/findings/)"
  exit 1
fi
