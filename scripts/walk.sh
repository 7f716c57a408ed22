#!/usr/bin/env bash
# Walks the built app at random from fresh seeds for about the given seconds (default 60), or
# replays one walk; builds nothing.
#   scripts/walk.sh [seconds] [--jobs N] [--steps N]
#   scripts/walk.sh --seed N
# The app is build/src/qorview, or the one QORVIEW_APP names; the walker is build/tests/qorview_walk
# (QORVIEW_WALK names another). Prints each failing walk's seed, set-up and steps, and the app's
# last log lines; exits non-zero when one failed. Needs a display: without one it runs itself under
# a virtual one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QORVIEW_APP="${QORVIEW_APP:-$root/build/src/qorview}"
walker="${QORVIEW_WALK:-$root/build/tests/qorview_walk}"
for f in "$QORVIEW_APP" "$walker"; do
  [ -x "$f" ] || { echo "walk.sh: $f is not built (scripts/build.sh builds it)" >&2; exit 2; }
done
args=()
if [ "${1:-}" = "--seed" ]; then
  [ -n "${2:-}" ] || { echo "walk.sh: --seed takes a number" >&2; exit 2; }
  args=(--seed "$2"); shift 2
else
  seconds=60
  if [[ "${1:-}" =~ ^[0-9]+$ ]]; then seconds="$1"; shift; fi
  args=(--seconds "$seconds" --jobs 2)
fi
args+=("$@")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$walker" "${args[@]}"
fi
exec "$walker" "${args[@]}"
