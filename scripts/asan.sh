#!/usr/bin/env bash
# Builds the app and the tests that run the whole app with clang under the address and
# undefined-behaviour sanitizers, and runs them: its screens and the ways between them, the
# keyboard walk, its start-up options and its quit.
#   scripts/asan.sh [test ...]
# The build is scripts/fuzz.sh's (build-fuzz/, scripts/clang-build.sh): after the fuzz targets
# only the app's own entry, the tests and their links are left to build. ./test.sh runs it after
# the fuzz targets. Any report from our code, a crash or a failed check fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The whole-app tests, one a line.
whole_app_tests=(
  tst_appstartup
  tst_gui_transitions
  tst_gui_keyboardwalk
  tst_gui_keyboardlayers
  tst_gui_keyboardreturn
  tst_gui_appquit
  # One function of a test that is not whole-app: the EDA screen resized after a preset change.
  tst_gui_edaviews:widthChangesAfterAPresetChange
)

tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
  tests=("${whole_app_tests[@]}")
fi
build="$root/build-fuzz"
# tst_appstartup runs the app binary: build it too.
start=$SECONDS
bash "$root/scripts/clang-build.sh" qorview qorview_walk "${tests[@]%%:*}"
echo "   built in $((SECONDS - start)) s"

export QORVIEW_TESTING=1
# As root, the web engine runs only without Chromium's sandbox (the app and the reader's tests).
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# The system's Qt, Mesa and the web engine are not instrumented: they keep memory until the
# process ends (caches, driver state, static objects) and leak checking would only report that.
# Their accesses are not checked; every allocation is, and every access our code makes. Undefined
# behaviour is fatal in our code already (-fno-sanitize-recover); halt_on_error stops the rest.
# The web engine frees some of its own objects through a base of another size (seen as a view's
# contents go at quit, wholly inside libQt6WebEngineCore): the sized-delete check would stop every
# run there, so it is off; every other check stays.
export ASAN_OPTIONS="detect_leaks=0 new_delete_type_mismatch=0 halt_on_error=1 abort_on_error=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
# The sanitized app runs a few times slower: QtTest's limit per test function is raised (ctest's
# limit per entry, a row, still holds).
export QTEST_FUNCTION_TIMEOUT="${QTEST_FUNCTION_TIMEOUT:-1800000}"
failed=()
# Each row is a CTest entry of its own, on a display of its own (tests/CMakeLists.txt): ctest
# spreads them over the cores, two slots a whole-app entry, and names each failing row.
selection=()
for t in "${tests[@]}"; do
  selection+=("^${t}(:|$)")
done
regex=$(IFS='|'; echo "${selection[*]}")
echo "== ${tests[*]} (clang, address and undefined-behaviour sanitizers)"
start=$SECONDS
ctest --test-dir "$build" --output-on-failure \
  --parallel "$(bash "$root/scripts/jobs.sh")" -R "$regex" || failed+=("${tests[@]}")
echo "   the whole-app tests: $((SECONDS - start)) s"
# The seeded walk through the sanitized app: the fixed seeds' first four (both layouts and themes,
# each recorder), unless only some tests were asked for.
if [ $# -eq 0 ]; then
  echo "== the seeded walk (clang, address and undefined-behaviour sanitizers)"
  start=$SECONDS
  "$root/tests/own-display.sh" "$build/tests/qorview_walk" --app "$build/src/qorview" \
    --seeds "${QORVIEW_WALK_SEEDS:-0,1,2,3}" --steps 30 --jobs 2 || failed+=(qorview_walk)
  echo "   the walk: $((SECONDS - start)) s"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed under AddressSanitizer and UBSan: ${failed[*]}"
  exit 1
fi
