#!/usr/bin/env bash
# Renders the screens to PNG files under a virtual display:
# - from the screen test (the device service on a fake central): split and phone layouts, light
#   and dark, with devices and empty, at the minimum window size with keyboard focus on a row, with
#   the Bluetooth notice and (split layout, one column at a time there) with the reader, and the
#   display settings sheet;
# - from the selector test (simulated recorders): both signal selectors open in the bottom bar's
#   overlay over the raw charts, tablet and phone widths, light and dark;
# - from the recording screen test (simulated recorders): tablet and phone, light and dark, idle,
#   live with the bottom bar and strip, both pop-ups, the marker pop-up, the loose-electrode alert,
#   the timed measurement, and a recording on the recorder started with its alarms (battery and card
#   in red in the device status, the loose-electrode alert from its own report);
# - from the keyboard walk (the whole app on the simulated recorders): the focus ring on a device
#   row, a section header, a time-window chip and the settings page scrolled to "Log Out", light
#   and dark;
# - from the app screens test: each sign-in step and the password error, and the content view with
#   the marker pop-up, tablet and phone, light and dark;
# - from the marker pop-up test: split and phone, light and dark, the pop-up empty, with its list,
#   in edit mode, with the editor sheet and with the symbol picker;
# - from the settings test: the settings page over a simulated recorder;
# - from the processed screen test: with and without a participant picture, every chart, the EDA
#   mode, the time-window chip rows after Tab has walked them, phone and tablet, light and dark;
# - from the EDA views test: the screen's menus open (the phone's preset and readability pickers, a
#   card's window, the analysis sheet's "Primary") and the pinned header in windows 420 and 360
#   wide, phone and tablet, light and dark;
# - from the live-data test (the Kalo that streams legacy blocks only): the raw screen after
#   "Default" and "Up Acceleration" back on, the processed screen after three minutes with the heart
#   rate, intervals and HRV, phone and tablet, light and dark; the phone's heart-beat indicator over
#   12 frames around a beat, side by side, light and dark;
# - from the app itself on the simulated recorders (--ble=simulated): split and phone, light and
#   dark, with the recorders listed; connected to a remembered recorder; the alarms of a recorder
#   low on battery and card with a loose electrode (--simulated-alarms); the sign-in when it is
#   not completed; the EDA charts alone (UI_TEST_SHOW_EDA_VIEW=1); and, on the real backend
#   without an adapter, the empty list with the Bluetooth notice.
# Usage: scripts/screenshots.sh [output folder, default build/screenshots]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots}"
if [ ! -f "$root/build/build.ninja" ]; then
  bash "$root/scripts/build.sh" >/dev/null
fi
cmake --build "$root/build" --target tst_gui_selectdevicescreens tst_gui_markerpopup tst_gui_updatebanners tst_gui_signalselectorscreens tst_gui_recordinfo tst_gui_recordingscreen tst_gui_timerview tst_gui_rawscreens tst_gui_settings tst_gui_processedscreens tst_gui_livedata tst_gui_appscreens tst_gui_readerscreens tst_gui_keyboardwalk tst_gui_edaviews qorview >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_selectdevicescreens" >/dev/null
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_markerpopup" >/dev/null
# The record-info panel on the simulated recorders: connected, idle, recording, the three alerts,
# an EDA Vorn (phone and tablet, light and dark).
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_recordinfo" >/dev/null
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_recordingscreen" >/dev/null
# The timed measurement: every phase, a morning and an evening question and the explanation alert.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_timerview" >/dev/null
# The update banners over the device-selection screen: each alone and both, both layouts and looks.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_updatebanners" >/dev/null
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_signalselectorscreens" >/dev/null
# The raw data screen with every pane shown, and the compact time-window control open.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_rawscreens" >/dev/null
# The EDA screen's menus open (the phone's pickers, a card's window, the analysis "Primary"): the
# chosen entry marked, light and dark; its header in narrow windows.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_edaviews" menus narrowHeader >/dev/null
# The processed data screen: the Kalo content with and without a participant picture and with every
# chart, the EDA mode, the loose-electrode alert and the chip rows (phone and tablet, light and dark).
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_processedscreens" >/dev/null
# The live charts on the simulated Kalo: the raw screen after "Default" and a motion signal back on,
# the processed screen after three minutes, the heart-beat indicator frame by frame.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_livedata" >/dev/null
# Each sign-in step and the password error, and the content view with the marker pop-up, both
# layouts and looks.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_appscreens" >/dev/null
# The focus ring as the keyboard leaves it, light and dark.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_keyboardwalk" focusPictures >/dev/null
# The settings page over a simulated Kalo or EDA Vorn: leader and participant, recording with
# auto-stop, and the form scrolled to the lights, the BLE debug figures and the account.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_settings" >/dev/null
# The reader on the device-selection screen: each tab (the manual from a loopback page), the wiki
# searched and with the warning for another recorder, both layouts and looks.
QORVIEW_SCREENSHOT_DIR="$out" QORVIEW_TESTING=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/build/tests/tst_gui_readerscreens" >/dev/null

# One run of the app with its own settings folder. Arguments: picture name, preference lines
# (for the [General] group of the app's settings file), then the app's options.
shoot() {
  local name="$1" prefs="$2"
  shift 2
  local config
  config="$(mktemp -d)"
  mkdir -p "$config/QorView"
  printf '[General]\n%b' "$prefs" >"$config/QorView/QorView.conf"
  # The app asks its update server at start: a closed loopback port here, so no banner and no
  # network.
  printf 'updateServer=https://127.0.0.1:9\n' >"$config/QorView/deployment.ini"
  XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$config" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$root/build/src/qorview" "$@" --screenshot="$out/$name.png" >/dev/null 2>&1 || {
      echo "screenshot $name failed" >&2
      rm -rf "$config"
      return 1
    }
  rm -rf "$config"
}

remembered='SelectedDeviceName=V2-0417\nSelectedDeviceIdentifier=7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417\n'
# The recorder without the skin-conductance circuit: the one the "Loose Back Electrode" alert is for.
rememberedNoScl='SelectedDeviceName=V2-0388\nSelectedDeviceIdentifier=2B8E9F13-6C4D-4A27-9E01-5F3C7D8A0388\n'
for idiom in tablet phone; do
  for look in light dark; do
    shoot "app-$idiom-$look-recorders" "appAppearance=$look\n" --ble=simulated --idiom="$idiom" --quit-after=3
  done
  shoot "app-$idiom-connected" "appAppearance=light\n$remembered" --ble=simulated --idiom="$idiom" --quit-after=4
  # The remembered recorder is recording already: the recording screen with its live charts (the
  # processed view first, as the service starts).
  for look in light dark; do
    shoot "app-$idiom-$look-live" "appAppearance=$look\n$remembered" --ble=simulated --simulated-recording \
      --idiom="$idiom" --quit-after=8
  done
  # The alarms: the sidebar's battery and card rows in red and the "Loose Back Electrode" alert (the
  # low-battery, low-storage and electrode notifications go to the desktop's notifier).
  for look in light dark; do
    shoot "app-$idiom-$look-alarms" "appAppearance=$look\n$rememberedNoScl" --ble=simulated --simulated-recording \
      --simulated-alarms --idiom="$idiom" --quit-after=8
  done
  shoot "app-$idiom-dark-noadapter" "appAppearance=dark\n" --ble=bluetooth --idiom="$idiom" --quit-after=2
  shoot "app-$idiom-light-signin" "appAppearance=light\nonboardingCompleted=false\n" --ble=simulated --idiom="$idiom" --quit-after=2
  # The interface tests' root: the EDA charts alone.
  UI_TEST_SHOW_EDA_VIEW=1 shoot "app-$idiom-dark-edaroot" "appAppearance=dark\n" --ble=simulated --idiom="$idiom" --quit-after=2
done
ls -1 "$out"/*.png
