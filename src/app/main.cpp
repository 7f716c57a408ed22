#include "AppEntry.h"
#include "AppOptions.h"
#include "DeploymentSettings.h"
#include "DriveChannel.h"
#include "Logging.h"
#include "QuitRequest.h"
#include "QuitSignals.h"
#include "QuitWatchdog.h"
#include "RendererDefaults.h"
#include "Scheduler.h"
#include "WebEngineStartup.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

namespace {

// Options that print and exit need no window (and no display).
bool consoleOnly(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const qv::AppOptions o = qv::parseAppOptions(arguments);
    return o.hashLeaderPassword || o.print != qv::AppOptions::Print::None;
}

// One line from standard input, without its line end; echo off when it is a terminal.
QString readPasswordLine()
{
#ifdef Q_OS_UNIX
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fprintf(stderr, "Leader password: ");
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
#endif
    QByteArray line;
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.append(char(c));
    if (line.endsWith('\r'))
        line.chop(1);
#ifdef Q_OS_UNIX
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
#endif
    return QString::fromUtf8(line);
}

int hashLeaderPassword()
{
    const QString password = readPasswordLine();
    if (password.isEmpty()) {
        std::fprintf(stderr, "No password given on standard input.\n");
        return 2;
    }
    const QString line = QString::fromLatin1(qv::DeploymentSettings::LeaderPasswordHashKey) + QLatin1Char('=') +
                         qv::DeploymentSettings::hashPassword(password);
    std::fprintf(stdout, "%s\n", qPrintable(line));
    return 0;
}

int runApp(int argc, char *argv[], qv::QuitWatchdog &quitWatchdog)
{
    const bool windowless = consoleOnly(argc, argv);
    if (!windowless) {
        qv::applyRendererDefaults();
        // The reader's web view needs the engine started before the application object.
        qv::startWebEngine();
    }
    std::unique_ptr<QCoreApplication> app = windowless ? std::make_unique<QCoreApplication>(argc, argv)
                                                       : std::make_unique<QGuiApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QorView"));
    QCoreApplication::setApplicationName(QStringLiteral("QorView"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QORVIEW_VERSION));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("QorView: companion app of the Kalo and EDA Vorn recorders.\n\n"
                       "Deployment settings (update server, manual address, leader password hash, support contacts) "
                       "are read from %1 (set %2 to use another file).")
            .arg(qv::DeploymentSettings::filePath(), QString::fromLatin1(qv::DeploymentSettings::FileVariable)) +
        QStringLiteral("\n\nArguments the app does not know are ignored, with one line in the log.") +
        // Spelt with one dash, which the parser's option list cannot show (it prints "--").
        QStringLiteral("\n\n-ui_testing_reset_eda_layout (exactly so, with one dash): clear the stored EDA view layout "
                       "at start: the 21 eda.* keys of chart orders, preset, analysis charts and series visibility "
                       "(readability values stay)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("ble"), QStringLiteral("Bluetooth backend: simulated or bluetooth."), QStringLiteral("backend")});
    parser.addOption({QStringLiteral("idiom"), QStringLiteral("Layout: phone or tablet (default: the stored setting, else tablet)."), QStringLiteral("idiom")});
    parser.addOption({QStringLiteral("simulated-recording"),
                      QStringLiteral("The simulated recorders are already recording when they are switched on.")});
    parser.addOption({QStringLiteral("simulated-alarms"),
                      QStringLiteral("The simulated recorders start with a low battery, a nearly full card and a loose electrode.")});
    parser.addOption({QStringLiteral("hash-leader-password"),
                      QStringLiteral("Read a leader password from standard input, print its leaderPasswordHash= line for the deployment file and exit.")});
    parser.addOption({QStringLiteral("quit-after"), QStringLiteral("Quit after this many seconds."), QStringLiteral("seconds")});
    parser.addOption({QStringLiteral("drive"),
                      QStringLiteral("For tests: take key, click, resize and close steps from standard input, one a line, and answer each on standard output.")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("With --quit-after: save the window as a PNG file just before quitting."),
                      QStringLiteral("file")});

    const qv::AppOptions options = qv::parseAppOptions(QCoreApplication::arguments());
    // The parser only prints: it would stop at an argument it does not know, which the app ignores.
    const QString argv0 = QCoreApplication::arguments().value(0);
    switch (options.print) {
    case qv::AppOptions::Print::Help:
        parser.process(QStringList{argv0, QStringLiteral("--help")});
        break;
    case qv::AppOptions::Print::HelpAll:
        parser.process(QStringList{argv0, QStringLiteral("--help-all")});
        break;
    case qv::AppOptions::Print::Version:
        parser.process(QStringList{argv0, QStringLiteral("--version")});
        break;
    case qv::AppOptions::Print::None:
        break;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(options.error));
        return 2;
    }
    if (!options.ignored.isEmpty())
        qCInfo(qv::lcPlatform).noquote() << qv::ignoredArgumentsText(options.ignored);
    if (options.hashLeaderPassword)
        return hashLeaderPassword();

    // SIGTERM and SIGINT end the app as closing its window does: the loop ends, and the quit
    // below runs with its time limit. Every way to quit marks the quit as asked first, so that no
    // start-up step begins after it. Queued, so that a quit asked while the window is still being
    // built ends the loop as soon as it runs.
    qv::QuitSignals quitSignals;
    qv::QuitRequest &quitRequest = qv::QuitRequest::instance();
    QObject::connect(&quitSignals, &qv::QuitSignals::quitRequested, &quitRequest, &qv::QuitRequest::ask);
    if (auto *guiApp = qobject_cast<QGuiApplication *>(app.get()))
        QObject::connect(guiApp, &QGuiApplication::lastWindowClosed, &quitRequest, &qv::QuitRequest::ask);
    QObject::connect(&quitRequest, &qv::QuitRequest::quitAsked, app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
    // A signal before anything was made: nothing to make, nothing to save.
    if (qv::QuitRequest::asked()) {
        quitSignals.takeSignals();
        return 0;
    }

    qv::AppEntry entry(options);
    QQmlApplicationEngine engine;
    entry.exposeTo(engine);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, app.get(),
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    QQuickWindow *window = entry.loadWindow(engine);
    if (!window && !qv::QuitRequest::asked())
        return 1;

    int exitCode = 0;
    if (qv::QuitRequest::asked()) {
        // Asked while the app started: the loop does not run at all, so nothing of the start that
        // waits for it (the scan, the connect, the web view, the update check) begins.
        quitSignals.takeSignals();
    } else {
        if (options.quitAfterSeconds >= 0) {
            const QString screenshot = options.screenshotFile;
            entry.scheduler().schedule(options.quitAfterSeconds, [window, screenshot] {
                if (!screenshot.isEmpty() && window && !window->grabWindow().save(screenshot, "PNG")) {
                    std::fprintf(stderr, "Could not save the screenshot to %s\n", qPrintable(screenshot));
                    QCoreApplication::exit(1);
                    return;
                }
                qv::QuitRequest::instance().ask();
            });
        }
        std::unique_ptr<qv::DriveChannel> drive;
        if (options.drive)
            drive = std::make_unique<qv::DriveChannel>(window);
        exitCode = app->exec();
    }
    // Nothing in the quit may hang the process: it has a time limit as a whole (counted from the
    // quit signal, when one asked for it).
    quitWatchdog.start(qv::QuitWatchdog::QuitLimitSeconds, exitCode);
    entry.shutDown(engine);
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    qv::installLogPattern();
    // Made first and never destroyed, so that it outlasts everything the quit takes down, and a
    // quit signal's late arrival finds it.
    static auto *quitWatchdog = new qv::QuitWatchdog;
    // From the first moment: a quit signal while the window is being built, or while the app
    // already quits, ends the app through its quit path. The quit's time limit starts with the
    // signal, on a thread of its own, so that a main thread that never gets to it cannot keep the
    // process alive.
    qv::QuitSignals::watchFromStart([] { quitWatchdog->start(qv::QuitWatchdog::QuitLimitSeconds, 0); });
    const int exitCode = runApp(argc, argv, *quitWatchdog);
    quitWatchdog->finish();
    return exitCode;
}
