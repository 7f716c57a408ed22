#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, and ends the display with it:
#   tests/own-display.sh command [argument ...]
# The GUI tests activate their windows and drive the keyboard focus: two tests on one display take
# the active window from each other (and a busy display runs out of client connections), so under
# ctest each GUI entry has its own. Xvfb picks a free display number itself (-displayfd), so that
# entries started at once never race for one; it writes the number once it accepts clients.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [argument ...]" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX")
mkfifo "$work/number"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/number" 2>"$work/xvfb.log" &
xvfb=$!
finish() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
# The command runs in the background so that a signal reaches this script at once: it ends the
# command (a background command ignores SIGINT, so SIGTERM both times) and then the display.
child=""
stop() {
  [ -n "$child" ] && kill -TERM "$child" 2>/dev/null && wait "$child" 2>/dev/null
  exit "$1"
}
trap 'stop 143' TERM
trap 'stop 130' INT
# Blocks until Xvfb is ready (or has ended, closing the pipe with nothing written).
read -r number <"$work/number" || true
if [ -z "${number:-}" ]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@" &
child=$!
wait "$child"
