#!/usr/bin/env bash
# The one place that names the Debian packages QorView needs to build, run and test.
# Installs only what is missing; safe to run again.
#   scripts/install-deps.sh [clang]
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache lld
  # Qt 6.4
  qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-declarative-private-dev qt6-connectivity-dev
  qt6-multimedia-dev qt6-tools-dev qt6-shadertools-dev libqt6sql6-sqlite qt6-qpa-plugins
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qttest qml6-module-qtmultimedia
  # the reader's web view (Qt WebEngine)
  qt6-webengine-dev qml6-module-qtwebengine
  # GL for the scene graph, headless display for GUI tests
  libgl-dev libgl1-mesa-dri libegl1 xvfb xauth
  # a private message bus for the desktop-notification and screen-saver tests
  dbus-daemon
  # GStreamer plugins through which QtMultimedia finds a real webcam (no test needs one)
  gstreamer1.0-plugins-good
  # symbol glyphs
  fonts-materialdesignicons-webfont
  # benchmarks
  libbenchmark-dev
)

# clang with its sanitizer and libFuzzer runtimes, and llvm-symbolizer (in llvm), which names the
# lines of a sanitizer report, for the clang builds: the fuzz targets and the whole-app tests
# (which the test run also builds and runs) and ThreadSanitizer. `install-deps.sh clang` adds them.
CLANG_PACKAGES=(clang libclang-rt-dev llvm)
if [ "${1:-}" = "clang" ]; then
  PACKAGES+=("${CLANG_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
