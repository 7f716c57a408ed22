#pragma once

#include "AppOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

class Preferences;

// Which Bluetooth central the app runs on.
enum class BleBackend { Simulated, Bluetooth };

// The one screen the window shows: the EDA charts alone when asked for, the sign-in while it is
// not completed, else the content view.
enum class AppRoot { EdaCharts, Onboarding, Content };

namespace approutes {

// --ble=simulated and --ble=bluetooth are obeyed; without the option the real adapter is used
// when there is one, else the simulated recorders.
BleBackend chooseBleBackend(AppOptions::Ble option, bool hasAdapter);
// The log line that says which central was chosen and why.
QString bleBackendLogLine(AppOptions::Ble option, BleBackend backend);

// The recording screen is shown while a recorder is connected and the selected name is not
// "none" (a recorder connected without any name counts as chosen); otherwise the
// device-selection screen.
bool showsRecordingScreen(const std::optional<QString> &selectedDeviceName, const QString &peripheralStatus);
// The console line printed each time the device-selection screen shows:
// "connection status: true; device name: \"V2-0417\"" (an absent name reads `absent`).
QString deviceSelectionLine(const QString &peripheralStatus, const std::optional<QString> &selectedDeviceName);

// The environment variable with which interface tests show the EDA charts alone.
inline constexpr const char *ShowEdaViewVariable = "UI_TEST_SHOW_EDA_VIEW";
// Only the exact value "1" asks for it ("1 ", "01" and "yes" do not).
bool edaViewRequested(const std::optional<QString> &variableValue);
// The variable as this process got it; absent when unset.
std::optional<QString> showEdaViewVariable();

// The environment variable with which the cost script (scripts/cost.sh) opens the live charts on
// the raw screen: "raw" with the signals shown at start, "raw-every-pane" with every signal.
inline constexpr const char *LiveViewVariable = "UI_TEST_LIVE_VIEW";
enum class LiveView { Default, Raw, RawEveryPane };
LiveView liveViewRequested(const std::optional<QString> &variableValue);
// The variable as this process got it; absent when unset.
std::optional<QString> liveViewVariable();

// The root for the variable's verdict and the stored "onboardingCompleted".
AppRoot chooseRoot(bool edaViewRequested, bool onboardingCompleted);
// "edaCharts", "onboarding" or "content": what Main.qml compares with.
QString rootName(AppRoot root);

// "-ui_testing_reset_eda_layout": removes the stored EDA layout (chart orders, preset, analysis
// charts, series visibility: the 21 keys of EdaViewSettings::layoutResetKeys) and nothing else.
void resetEdaLayout(Preferences &preferences);

// What the app prints after asking for notification permission: the error line when the request
// failed, then the refusal line when it was not granted (both can appear).
QStringList notificationAuthorizationLines(bool granted, const QString &error);

} // namespace approutes

} // namespace qv
