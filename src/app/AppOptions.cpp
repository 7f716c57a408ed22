/*
 * Turns the launch arguments into an AppOptions and builds the one log line for arguments it does
 * not know. parseAppOptions walks the list once from index 1, splits "--name=value" forms, matches
 * each argument against the known options, and records unusable values in error and unknown
 * arguments in ignored. A last check ties --screenshot to --quit-after. ignoredArgumentsText
 * formats the ignored list that the parse produced.
 */
#include "AppOptions.h"

namespace qv {

AppOptions parseAppOptions(const QStringList &arguments)
{
    AppOptions o;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString original = arguments.at(i);
        QString arg = original;
        QString value;
        const int eq = arg.indexOf(QLatin1Char('='));
        // Only a "--" argument with an '=' after its first character is split. "--ble=simulated"
        // becomes arg "--ble" and value "simulated". "-h=1" stays whole, matches nothing and ends
        // up ignored.
        const bool hasValue = arg.startsWith(QLatin1String("--")) && eq > 0;
        if (hasValue) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
        }
        // Returns the inline value if there is one. Otherwise it consumes the next argument,
        // advancing i so the loop skips it. At the end of the list it returns an empty string, so
        // a trailing "--ble" reports not "".
        auto takeValue = [&]() -> QString {
            if (hasValue)
                return value;
            if (i + 1 < arguments.size())
                return arguments.at(++i);
            return {};
        };
        // A flag given "=value" is not the flag.
        const auto flag = [&](QLatin1String name) { return !hasValue && arg == name; };
        // Value options compare arg after the split, so "--ble x" and "--ble=x" both work. Each
        // bad value overwrites error, so only the last one is reported.
        if (arg == QLatin1String("--ble")) {
            const QString v = takeValue();
            if (v == QLatin1String("simulated"))
                o.ble = AppOptions::Ble::Simulated;
            else if (v == QLatin1String("bluetooth"))
                o.ble = AppOptions::Ble::Bluetooth;
            else
                o.error = QStringLiteral("--ble takes simulated or bluetooth, not \"%1\"").arg(v);
        } else if (arg == QLatin1String("--idiom")) {
            const QString v = takeValue();
            if (v == QLatin1String("phone"))
                o.idiom = AppOptions::Idiom::Phone;
            else if (v == QLatin1String("tablet"))
                o.idiom = AppOptions::Idiom::Tablet;
            else
                o.error = QStringLiteral("--idiom takes phone or tablet, not \"%1\"").arg(v);
        } else if (flag(QLatin1String("--simulated-recording"))) {
            o.simulatedRecording = true;
        } else if (flag(QLatin1String("--simulated-alarms"))) {
            o.simulatedAlarms = true;
        } else if (flag(QLatin1String("--drive"))) {
            o.drive = true;
        } else if (flag(QLatin1String("--hash-leader-password"))) {
            o.hashLeaderPassword = true;
        } else if (original == QLatin1String("-ui_testing_reset_eda_layout")) {
            // Exactly this spelling, one dash: the interface tests' argument. Any other (two dashes,
            // a value, inside another word) is an unknown argument and clears nothing.
            o.resetEdaLayout = true;
        } else if (arg == QLatin1String("--screenshot")) {
            o.screenshotFile = takeValue();
            if (o.screenshotFile.isEmpty())
                o.error = QStringLiteral("--screenshot takes a file name");
        } else if (arg == QLatin1String("--quit-after")) {
            bool ok = false;
            o.quitAfterSeconds = takeValue().toDouble(&ok);
            if (!ok)
                o.error = QStringLiteral("--quit-after takes a number of seconds");
        } else if (flag(QLatin1String("--help")) || flag(QLatin1String("-h")) || flag(QLatin1String("-?"))) {
            // Only the first print option counts: "--version --help" prints the version.
            if (o.print == AppOptions::Print::None)
                o.print = AppOptions::Print::Help;
        } else if (flag(QLatin1String("--help-all"))) {
            if (o.print == AppOptions::Print::None)
                o.print = AppOptions::Print::HelpAll;
        } else if (flag(QLatin1String("--version")) || flag(QLatin1String("-v"))) {
            if (o.print == AppOptions::Print::None)
                o.print = AppOptions::Print::Version;
        } else {
            // Kept with its original spelling, any "=value" included.
            o.ignored.append(original);
        }
    }
    // Runs only when no option value failed, so that error wins. A quitAfterSeconds below zero is
    // the default -1, meaning --quit-after was not given.
    if (o.error.isEmpty() && !o.screenshotFile.isEmpty() && o.quitAfterSeconds < 0)
        o.error = QStringLiteral("--screenshot needs --quit-after: the picture is taken as the app quits");
    return o;
}

QString ignoredArgumentsText(const QStringList &ignored)
{
    // Empty text when there is nothing, so the caller can skip the log line.
    if (ignored.isEmpty())
        return {};
    QStringList quoted;
    // Each argument is quoted so that spaces inside one stay visible: ["-x", "a b"] ends with "-x"
    // "a b".
    for (const QString &a : ignored)
        quoted.append(QLatin1Char('"') + a + QLatin1Char('"'));
    return QStringLiteral("Ignoring launch arguments the app does not know: ") + quoted.join(QLatin1Char(' '));
}

} // namespace qv
