#!/usr/bin/env bash
# Prints how many jobs the build and the test run start at once (compiles, ctest's slots).
# QORVIEW_JOBS sets it. Otherwise one a core; but on a machine that other work keeps busy (a
# 1-minute load average above one and a half times the cores, more than our own stages make) twice
# that: the scheduler shares the cores out among all runnable jobs, so with one a core ours would
# get a quarter of a machine at load 30 and the run would take hours. Twice as many jobs each take a
# little longer (every entry stays well inside its limit) and together get about twice the share.
set -euo pipefail
if [ -n "${QORVIEW_JOBS:-}" ]; then
  echo "$QORVIEW_JOBS"
  exit 0
fi
cores=$(nproc)
load=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo 0)
if awk -v load="$load" -v cores="$cores" 'BEGIN { exit !(load > 1.5 * cores) }'; then
  echo $((2 * cores))
else
  echo "$cores"
fi
