#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, address and undefined-behaviour sanitizers into
# build-fuzz/ and runs each for a given time, seeded from the byte fixtures of the tests.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Targets: fuzz_legacy_stream, fuzz_qor7_frames, fuzz_value_decoders (all when none is named).
# Inputs that crash are written to build-fuzz/findings/<target>/; the growing corpus is kept in
# build-fuzz/corpus/<target>/ for the next run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
if [ $# -gt 0 ]; then shift; fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_legacy_stream fuzz_qor7_frames fuzz_value_decoders)
fi

bash "$root/scripts/install-deps.sh"
# Fuzz tooling only: clang with its sanitizer and libFuzzer runtimes.
if ! command -v clang++ >/dev/null 2>&1 || ! dpkg-query -W -f='${Status}' libclang-rt-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang libclang-rt-dev
fi

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORVIEW_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]}"
python3 "$root/fuzz/seeds.py" "$root/tests" "$build/seeds"

export QT_QPA_PLATFORM=offscreen
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  echo "== $target for ${seconds}s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "$build/seeds/$target"
done
