#!/usr/bin/env bash
# The one clang build under the address and undefined-behaviour sanitizers, in build-fuzz/: the
# fuzz targets (scripts/fuzz.sh) and the whole-app tests (scripts/asan.sh) build there with one
# configure, so that the core library compiles once for both.
#   scripts/clang-build.sh target ...
# Everything is built with -fsanitize=address,undefined (undefined behaviour is fatal) and the
# fuzzer's coverage (-DQORVIEW_FUZZ=ON); the QML is left to the engine (-DQORVIEW_QML_CACHEGEN=OFF),
# since compiling it ahead of time is most of the library's compile time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh" clang

build="$root/build-fuzz"
# Line tables are enough for the sanitizers' reports and compile much faster than full debug info.
# ccache keys on paths relative to the checkout, so that another clone of the project (a CI run,
# a second work tree) reuses what this machine compiled before.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS=-gline-tables-only -DQORVIEW_FUZZ=ON -DQORVIEW_QML_CACHEGEN=OFF >/dev/null
# As many compiles at once as scripts/jobs.sh says (QORVIEW_JOBS sets it).
cmake --build "$build" --parallel "$(bash "$root/scripts/jobs.sh")" --target "$@"
