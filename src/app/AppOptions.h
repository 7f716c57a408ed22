#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// What the command line asked for.
struct AppOptions
{
    enum class Ble { Automatic, Simulated, Bluetooth };
    enum class Idiom { Default, Phone, Tablet };

    Ble ble = Ble::Automatic;
    Idiom idiom = Idiom::Default;
    bool hashLeaderPassword = false;
    bool simulatedRecording = false; // --simulated-recording: simulated recorders record from power-on
    bool simulatedAlarms = false; // --simulated-alarms: simulated recorders start low on battery and card, an electrode loose
    bool resetEdaLayout = false;  // -ui_testing_reset_eda_layout
    double quitAfterSeconds = -1; // --quit-after, for start-up tests
    QString screenshotFile;       // --screenshot: the window as a PNG, taken as the app quits
    QString error;                // set when the arguments could not be used
};

// Parses the arguments (argv[0] included). Unknown options are left to Qt.
AppOptions parseAppOptions(const QStringList &arguments);

} // namespace qv
