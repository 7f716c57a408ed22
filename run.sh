#!/usr/bin/env bash
# Builds and starts QorView. Arguments go to the app (for example --ble=simulated, --idiom=phone).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$root/scripts/build.sh" --target qorview
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
exec "$root/build/src/qorview" "$@"
