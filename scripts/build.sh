#!/usr/bin/env bash
# Installs what is missing, configures and builds everything into build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build_number=0
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  build_number=$(git -C "$root" rev-list --count HEAD 2>/dev/null || echo 0)
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORVIEW_BUILD_NUMBER="$build_number" >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" "$@"
