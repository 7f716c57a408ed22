#!/usr/bin/env bash
# Builds with clang under ThreadSanitizer into build-tsan/ and runs the tests that start threads
# (the parser queue, workers reading the clock or the shared settings), or the tests named.
#   scripts/tsan.sh [test ...]
# Any report fails the run. QORVIEW_JOBS caps the parallel compiles. CI does not run it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
  tests=(tst_scheduler tst_backgroundqueue tst_onboarding tst_systemsounds tst_markerstyles
         tst_rendertimer tst_streamrouting tst_ibi tst_digitalfilter tst_plotscalesettings
         tst_ingestsimulated tst_quitwatchdog)
fi

bash "$root/scripts/install-deps.sh" clang

build="$root/build-tsan"
# ccache keys on paths relative to the checkout, so that another clone of the project (a CI run,
# a second work tree) reuses what this machine compiled before.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS=-gline-tables-only -DQORVIEW_SANITIZE=thread -DQORVIEW_QML_CACHEGEN=OFF >/dev/null
cmake --build "$build" --parallel "${QORVIEW_JOBS:-$(nproc)}" --target "${tests[@]}"

export QT_QPA_PLATFORM=offscreen QORVIEW_TESTING=1
# The system's Qt and C library are not instrumented: the sanitizer cannot see the locks inside
# them (QtTest's watchdog thread, glibc's time-zone cache), so calls made from them are not checked.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 ${TSAN_OPTIONS:-}"
failed=()
for t in "${tests[@]}"; do
  echo "== $t"
  "$build/tests/$t" || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed under ThreadSanitizer: ${failed[*]}"
  exit 1
fi
