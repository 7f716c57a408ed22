#!/usr/bin/env bash
# Installs what is missing, configures and builds everything into build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
# ccache keys on paths relative to the checkout, so that another clone of the project (a CI run,
# a second work tree) reuses what this machine compiled before.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
build_number=0
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  build_number=$(git -C "$root" rev-list --count HEAD 2>/dev/null || echo 0)
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORVIEW_BUILD_NUMBER="$build_number" >/dev/null
# moc misses a header added to an existing build folder ("undefined reference to vtable"): when
# the set of source files changed since the last build, make the moc steps run again.
sources=$(cd "$root" && find src tests -name '*.h' -o -name '*.cpp' -o -name '*.qml' | LC_ALL=C sort | md5sum)
if [ "$(cat "$root/build/.source-list" 2>/dev/null)" != "$sources" ]; then
  rm -f "$root/build/src/qorview_core_autogen/timestamp" "$root/build/tests/qorview_testsupport_autogen/timestamp"
fi
# As many compiles at once as scripts/jobs.sh says (QORVIEW_JOBS sets it).
cmake --build "$root/build" --parallel "$(bash "$root/scripts/jobs.sh")" "$@"
echo "$sources" > "$root/build/.source-list"
