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
    // Options that print a text and end the app.
    enum class Print { None, Help, HelpAll, Version };

    Ble ble = Ble::Automatic;
    Idiom idiom = Idiom::Default;
    Print print = Print::None;
    bool hashLeaderPassword = false;
    bool simulatedRecording = false; // --simulated-recording: simulated recorders record from power-on
    bool simulatedAlarms = false; // --simulated-alarms: simulated recorders start low on battery and card, an electrode loose
    bool resetEdaLayout = false;  // -ui_testing_reset_eda_layout, exactly
    double quitAfterSeconds = -1; // --quit-after, for start-up tests
    bool drive = false;           // --drive: steps from standard input, for the seeded walk
    QString screenshotFile;       // --screenshot: the window as a PNG, taken as the app quits
    QString error;                // set when the value of one of our options could not be used
    // Arguments that are none of ours, in order (a launcher's "-NSDocumentRevisionsDebugMode YES",
    // a misspelt option): the app starts without them and logs them once.
    QStringList ignored;
};

// Parses the arguments (argv[0] included). Qt's own platform arguments are gone by then.
AppOptions parseAppOptions(const QStringList &arguments);

// The one log line for ignored arguments, empty when there are none.
QString ignoredArgumentsText(const QStringList &ignored);

} // namespace qv
