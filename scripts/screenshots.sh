#!/usr/bin/env bash
# Renders the device-selection screen (split and phone layouts, light and dark, with devices and
# empty, and the display settings sheet) to PNG files under a virtual display.
# Usage: scripts/screenshots.sh [output folder, default build/screenshots]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots}"
if [ ! -f "$root/build/build.ninja" ]; then
  bash "$root/scripts/build.sh" >/dev/null
fi
cmake --build "$root/build" --target tst_gui_selectdevicescreens >/dev/null
mkdir -p "$out"
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_selectdevicescreens" >/dev/null
ls -1 "$out"/*.png
