#!/usr/bin/env bash
# Shows the chart demo page (src/charts/ChartDemo.qml: six live charts over synthetic data)
# under a virtual display and saves it as a PNG.
#   scripts/chart-demo-screenshot.sh [--dark] [output.png]    (default: build/chart-demo.png)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dark=""
if [ "${1:-}" = "--dark" ]; then
  dark=1
  shift
fi
out="${1:-$root/build/chart-demo.png}"
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"

if [ ! -f "$root/build/build.ninja" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$root/build" --target tst_gui_chartdemo >/dev/null

QORVIEW_DEMO_SCREENSHOT="$out" QORVIEW_DEMO_DARK="$dark" QORVIEW_TESTING=1 \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$root/build/tests/tst_gui_chartdemo" demoPageDrawsItsCharts >/dev/null 2>&1
echo "Saved $out"
