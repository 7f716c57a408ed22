#!/usr/bin/env bash
# What a live session costs: starts the app on the simulated recorders (--ble=simulated) under a
# virtual display, once per screen, lets it warm up, then reads the CPU time of each of its threads
# from /proc/<pid>/task/*/stat over a window and counts the frames the scene graph drew in it.
# Prints, per screen, the CPU share of one core of the whole app and of each thread group (GUI
# thread and app workers, the scene graph's render thread, Mesa llvmpipe's raster threads, Qt's
# reader of the X display connection), the
# frames per second, how even they came ("uneven": the share of frame intervals longer than 1.5
# render ticks, i.e. frames that skipped a tick; the tick is read off the frames themselves, as
# the interval a quarter of them are no longer than) and how often the GUI thread woke up (its
# voluntary context switches).
# The first line is the floor: an empty window of the app's size redrawn at about a live screen's
# frame rate (bench/cost_floor of the app's build), which costs what clearing and presenting a
# frame costs on this renderer. Each screen's CPU per frame is also given as a multiple of the
# floor's.
#
# Usage: scripts/cost.sh [--brief] [screen ...]
#   screens: device-list raw-default processed eda raw-every-pane (default: all; the floor always)
#   --brief: a few seconds per screen (./test.sh runs this; it only reports, it never fails).
#   COST_WARMUP and COST_WINDOW (seconds) override the warm-up and the measured window
#   (default 20 and 60; brief 10 and 3); COST_APP runs another build of the app (the floor is
#   that build's bench/cost_floor unless COST_FLOOR names another); COST_TICK_MS fixes the render
#   tick the pacing is judged against (1000/30 for the 30-a-second tick).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${COST_APP:-$root/build/src/qorview}"
# The floor of the same build: <build>/src/qorview beside <build>/bench/cost_floor.
floor_app="${COST_FLOOR:-$(cd "$(dirname "$app")/.." 2>/dev/null && pwd)/bench/cost_floor}"
tick_ms="${COST_TICK_MS:-}"

brief=0
screens=()
for arg in "$@"; do
  case "$arg" in
    --brief) brief=1 ;;
    *) screens+=("$arg") ;;
  esac
done
[ ${#screens[@]} -gt 0 ] || screens=(device-list raw-default processed eda raw-every-pane)
if [ "$brief" = 1 ]; then
  warmup="${COST_WARMUP:-10}"; window="${COST_WINDOW:-3}"
else
  warmup="${COST_WARMUP:-20}"; window="${COST_WINDOW:-60}"
fi
if [ ! -x "$app" ]; then
  echo "cost: $app is not built" >&2
  exit 0
fi
ticks="$(getconf CLK_TCK)"

kalo='SelectedDeviceName=V2-0417\nSelectedDeviceIdentifier=7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417\n'
vorn='SelectedDeviceName=V7-1205\nSelectedDeviceIdentifier=C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205\n'

# One line per thread of process $1: "tid group ticks" (utime + stime, fields 14 and 15).
thread_ticks() {
  local pid="$1" task stat name rest group
  for task in /proc/"$pid"/task/*; do
    # The name sits in parentheses and may hold spaces.
    read -r stat 2>/dev/null <"$task/stat" || continue
    name="${stat#*(}"; name="${name%)*}"
    rest="${stat##*) }"
    read -r -a fields <<<"$rest"
    case "$name" in
      QSGRenderThread) group=render ;;
      llvmpipe*) group=raster ;;
      # Qt's reader of the display connection: it wakes for the X server's replies to each
      # presented frame, twice a frame in the app as in the floor, and runs no app code.
      QXcbEventQueue) group=x11 ;;
      *) group=gui ;;
    esac
    echo "${task##*/} $group $(( fields[11] + fields[12] ))"
  done
}

# Ticks per group between two samples, as "gui render raster x11": threads in both count their
# difference, threads started in between all of theirs (a thread that ended is not counted).
group_ticks() {
  awk 'NR == FNR { before[$1] = $3; next }
       { t[$2] += $3 - ($1 in before ? before[$1] : 0) }
       END { printf "%d %d %d %d\n", t["gui"], t["render"], t["raster"], t["x11"] }' "$1" "$2"
}

# Voluntary context switches of the process's main (GUI) thread: each is one sleep and wake-up.
gui_wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status" 2>/dev/null || echo 0; }

percent() { awk -v t="$1" -v hz="$ticks" -v s="$2" 'BEGIN { printf "%.1f", 100 * t / hz / s }'; }

floor_ms=""
measure() {
  local screen="$1" prefs="" env=() args=(--ble=simulated --idiom=tablet) bin="$app"
  case "$screen" in
    floor) bin="$floor_app"; args=(--interval=47) ;;
    device-list) ;;
    raw-default) prefs="$kalo"; args+=(--simulated-recording); env=(UI_TEST_LIVE_VIEW=raw) ;;
    processed) prefs="$kalo"; args+=(--simulated-recording) ;;
    eda) prefs="$vorn"; args+=(--simulated-recording) ;;
    raw-every-pane) prefs="$kalo"; args+=(--simulated-recording); env=(UI_TEST_LIVE_VIEW=raw-every-pane) ;;
    *) echo "cost: unknown screen $screen" >&2; return 0 ;;
  esac
  local config log
  config="$(mktemp -d)"; log="$config/log"
  mkdir -p "$config/QorView"
  printf '[General]\nappAppearance=light\n%b' "$prefs" >"$config/QorView/QorView.conf"
  # A closed loopback port as update server: no banner, no network.
  printf 'updateServer=https://127.0.0.1:9\n' >"$config/QorView/deployment.ini"
  local quit=$((warmup + window + 20))
  # Each frame the render loop draws logs one line with the time since the process started. The
  # display search starts at a random number: other programs start virtual displays meanwhile.
  env "${env[@]}" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$config" XDG_CACHE_HOME="$config/cache" QT_QPA_PLATFORM=xcb \
    QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true" \
    QT_MESSAGE_PATTERN="%{time process} %{category} %{message}" \
    xvfb-run -a -n $((1000 + RANDOM % 8000)) -s "-screen 0 1280x1024x24" "$bin" "${args[@]}" --quit-after="$quit" >"$log" 2>&1 &
  local runner=$!
  sleep "$warmup"
  # This run's app: the process running the binary with this run's settings folder.
  local pid="" candidate exe
  exe="$(readlink -f "$bin")"
  for candidate in $(pgrep -f -- "$bin"); do
    [ "$(readlink "/proc/$candidate/exe" 2>/dev/null)" = "$exe" ] || continue
    tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null | grep -qx "XDG_CONFIG_HOME=$config" && pid="$candidate"
  done
  if [ -z "$pid" ]; then
    echo "$screen: the app did not start"; wait "$runner"; rm -rf "$config"; return 0
  fi
  # The share is over the time between the two samples as measured, not as asked for.
  local t0 t1 w0 w1
  thread_ticks "$pid" >"$config/before"
  w0="$(gui_wakeups "$pid")"
  t0="$(date +%s.%N)"
  sleep "$window"
  thread_ticks "$pid" >"$config/after"
  w1="$(gui_wakeups "$pid")"
  t1="$(date +%s.%N)"
  local elapsed
  elapsed="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')"
  if [ ! -s "$config/after" ]; then
    echo "$screen: the app ended before the window did"; wait "$runner"; [ -n "${COST_KEEP:-}" ] || rm -rf "$config"; return 0
  fi
  local ticks_by_group
  ticks_by_group=($(group_ticks "$config/before" "$config/after"))
  wait "$runner"
  local gui=${ticks_by_group[0]} render=${ticks_by_group[1]} raster=${ticks_by_group[2]} x11=${ticks_by_group[3]}
  local whole=$((gui + render + raster + x11))
  # Frames drawn in the window, and the share of the intervals between them longer than 1.5
  # render ticks: frames that came a tick late or more.
  local frames uneven tick
  awk -v a="$warmup" -v b="$((warmup + window))" \
    '$2 == "qt.scenegraph.time.renderloop" && /[Ff]rame rendered/ && $1 >= a && $1 < b {
       if (have) printf "%.3f\n", ($1 - last) * 1000
       last = $1; have = 1
     }' "$log" | sort -n >"$config/intervals"
  frames="$(awk -v a="$warmup" -v b="$((warmup + window))" \
    '$2 == "qt.scenegraph.time.renderloop" && /[Ff]rame rendered/ && $1 >= a && $1 < b { n++ } END { print n + 0 }' "$log")"
  tick="${tick_ms:-$(awk '{ v[NR] = $1 } END { if (NR > 0) print v[int((NR - 1) / 4) + 1] }' "$config/intervals")}"
  uneven="$(awk -v tick="${tick:-0}" '{ n++; if (tick > 0 && $1 > 1.5 * tick) late++ }
    END { if (n > 0 && tick > 0) printf "%.1f", 100 * late / n; else print "-" }' "$config/intervals")"
  # The interval 95 % of the frames come within.
  local p95
  p95="$(awk '{ v[NR] = $1 } END { if (NR > 0) printf "%.0f", v[int((NR - 1) * 0.95) + 1]; else print "-" }' "$config/intervals")"
  # CPU milliseconds of the whole process per frame drawn, and that as a multiple of the floor's.
  local per_frame ratio="-"
  per_frame="$(awk -v t=$whole -v hz="$ticks" -v f="$frames" 'BEGIN { if (f > 0) printf "%.1f", 1000 * t / hz / f; else print "-" }')"
  if [ "$screen" = floor ]; then
    floor_ms="$per_frame"
  elif [ -n "$floor_ms" ] && [ "$floor_ms" != "-" ] && [ "$per_frame" != "-" ]; then
    ratio="$(awk -v a="$per_frame" -v b="$floor_ms" 'BEGIN { if (b > 0) printf "%.1fx", a / b; else print "-" }')"
  fi
  printf '%-15s whole %6s%%  gui+workers %5s%%  render %5s%%  raster %6s%%  x11 %4s%%  frames/s %5s  uneven %5s%% (tick %5s, p95 %4s ms)  ms/frame %5s (%5s floor)  gui wake-ups/s %5s\n' "$screen" \
    "$(percent "$whole" "$elapsed")" "$(percent "$gui" "$elapsed")" "$(percent "$render" "$elapsed")" \
    "$(percent "$raster" "$elapsed")" "$(percent "$x11" "$elapsed")" "$(awk -v f="$frames" -v s="$window" 'BEGIN { printf "%.1f", f / s }')" "$uneven" \
    "$(awk -v t="${tick:-}" 'BEGIN { if (t != "") printf "%.1f", t; else print "-" }')" "$p95" \
    "$per_frame" "$ratio" \
    "$(awk -v a="${w0:-0}" -v b="${w1:-0}" -v s="$elapsed" 'BEGIN { printf "%.0f", (b - a) / s }')"
  rm -rf "$config"
}

echo "CPU share of one core and frames/s, ${window} s after ${warmup} s of warm-up ($app):"
if [ -x "$floor_app" ]; then
  measure floor
else
  echo "floor: $floor_app is not built"
fi
for screen in "${screens[@]}"; do
  measure "$screen"
done
exit 0
