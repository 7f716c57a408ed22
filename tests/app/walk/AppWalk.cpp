/*
 * Runs one seeded random walk through the app. The seed picks a setup, and the app starts in a
 * fresh temporary home holding settings written for that setup. The walk then drives it over
 * standard input with keys, clicks, resizes and waits. runWalk starts the DrivenApp, pings it and
 * waits for its screen to settle, then takes the steps. At the end it quits the app the way the
 * setup chose and judges the exit, crash state and log. WalkRandom's sequence depends only on the
 * seed and setupFor draws from it first, so a seed repeats its setup and, while the app answers
 * alike, its steps. Every outcome goes through finish, which adds the last 40 log lines on
 * failure.
 */
#include "AppWalk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/types.h>
#include <signal.h>
#endif

namespace qv::walk {

// Each call advances the state by a fixed constant and mixes the result, so the whole sequence is
// fixed by the starting state alone.
std::uint64_t WalkRandom::next()
{
    // splitmix64
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int WalkRandom::below(int n)
{
    // Zero or negative n yields 0 without drawing, so the sequence only advances for a real range.
    return n <= 0 ? 0 : int(next() % std::uint64_t(n));
}

QString WalkSetup::describe() const
{
    // One line for the walk report; the quit-after time is appended only when that is the chosen
    // quit.
    QString text = QStringLiteral("%1, %2, %3%4, %5, EDA preset %6, %7x%8, quit by %9")
                       .arg(idiom, theme, recorder, recording ? QStringLiteral(" recording") : QString(), role, edaPreset)
                       .arg(width)
                       .arg(height)
                       .arg(quit);
    if (quit == QLatin1String("quit-after"))
        text += QStringLiteral(" %1 s").arg(quitAfterSeconds);
    return text;
}

WalkSetup setupFor(std::uint64_t seed, WalkRandom &random, int steps)
{
    static const QStringList recorders{QStringLiteral("V2-0417"), QStringLiteral("V2-0388"), QStringLiteral("V7-1205")};
    static const QStringList presets{QStringLiteral("Essential"), QStringLiteral("Advanced"), QStringLiteral("All")};
    static const QStringList quits{QStringLiteral("close"), QStringLiteral("SIGTERM"), QStringLiteral("SIGINT"),
                                   QStringLiteral("quit-after")};
    WalkSetup s;
    // Idiom, theme and recorder come from the seed itself, not the generator, so consecutive seeds
    // cover their combinations. For example, seed 5 gives phone, light and the third recorder.
    s.idiom = seed % 2 ? QStringLiteral("phone") : QStringLiteral("tablet");
    s.theme = (seed / 2) % 2 ? QStringLiteral("dark") : QStringLiteral("light");
    s.recorder = recorders.at(int(seed % 3));
    // The draws below consume the generator in a fixed order; adding, removing or moving one
    // changes every later choice of every seed.
    s.recording = random.chance(60);
    const int who = random.below(10);
    // who runs 0 to 9. Values 0 to 5 give leader, 6 to 8 give participant and 9 gives signed-out,
    // so 60, 30 and 10 percent.
    s.role = who < 6 ? QStringLiteral("leader") : who < 9 ? QStringLiteral("participant") : QStringLiteral("signed-out");
    s.edaPreset = presets.at(random.below(3));
    s.quit = quits.at(random.below(quits.size()));
    // Somewhere in the walk, or just after it.
    s.quitAfterSeconds = 4 + random.below(steps * 150 + 4000) / 1000.0;
    s.width = s.idiom == QLatin1String("phone") ? random.between(360, 480) : random.between(700, 1600);
    s.height = random.between(600, 1000);
    return s;
}

QStringList faultLines(const QStringList &log)
{
    // A line counts as a fault when it names one of the app's QML files or carries a sanitizer's
    // error or warning header.
    static const QRegularExpression fault(
        QStringLiteral("qrc:/QorView/[^ ]*\\.qml|ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|WARNING: ThreadSanitizer"));
    QStringList out;
    for (const QString &line : log)
        if (fault.match(line).hasMatch())
            out << line;
    return out;
}

namespace {

// One key a walk may press, with its relative weight in the draw.
struct Key
{
    const char *name;
    int weight;
};

// What a user presses, about as often as a keyboard user would.
constexpr Key keys[] = {
    {"Tab", 24}, {"Shift+Tab", 9}, {"Return", 12}, {"Space", 5}, {"Escape", 7}, {"Left", 3}, {"Right", 4},
    {"Up", 3}, {"Down", 4}, {"Alt+Up", 3}, {"Alt+Down", 3}, {"Menu", 1}, {"PageUp", 1}, {"End", 1},
};

QString pickKey(WalkRandom &random)
{
    // A weighted draw over the total of 80. A draw of 0 to 23 gives Tab, 24 to 32 gives Shift+Tab,
    // and each later key takes the next span of its weight.
    int total = 0;
    for (const Key &k : keys)
        total += k.weight;
    int at = random.below(total);
    for (const Key &k : keys) {
        if (at < k.weight)
            return QString::fromLatin1(k.name);
        at -= k.weight;
    }
    // Not reached while every weight is positive, since at starts below the total.
    return QStringLiteral("Tab");
}

// The app under the walk, driven over its standard input.
class DrivenApp
{
public:
    // The options are held by reference, so they must outlive this object; runWalk keeps both on
    // its stack.
    explicit DrivenApp(const WalkOptions &options) : m_options(options) {}

    bool start(const WalkSetup &setup, QString *failure)
    {
        // QTemporaryDir creates its folder when constructed; an invalid one means that failed, and
        // nothing else can be written.
        if (!m_dir.isValid()) {
            *failure = QStringLiteral("no temporary folder");
            return false;
        }
        const QString config = m_dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/QorView"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("cache")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
        {
            QSettings settings(config + QStringLiteral("/QorView/QorView.conf"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("appAppearance"), setup.theme);
            // Signed-out is stored as a leader whose onboarding is not completed; only
            // participants get a study name.
            settings.setValue(QStringLiteral("onboardingCompleted"), setup.role != QLatin1String("signed-out"));
            settings.setValue(QStringLiteral("userRole"), setup.role == QLatin1String("participant") ? QStringLiteral("participant")
                                                                                                       : QStringLiteral("leader"));
            if (setup.role == QLatin1String("participant"))
                settings.setValue(QStringLiteral("userStudy"), QStringLiteral("Walk study"));
            settings.setValue(QStringLiteral("eda.chartPreset.profile.edaVorn"), setup.edaPreset);
            settings.setValue(QStringLiteral("SelectedDeviceName"), setup.recorder);
            settings.setValue(QStringLiteral("SelectedDeviceIdentifier"), identifierOf(setup.recorder));
        }
        // Nothing reaches the network: the update checks and the manual ask a closed loopback port.
        QFile deployment(m_dir.filePath(QStringLiteral("deployment.ini")));
        if (!deployment.open(QIODevice::WriteOnly)) {
            *failure = QStringLiteral("could not write the deployment file");
            return false;
        }
        deployment.write("updateServer=https://127.0.0.1:9\nmanualAddress=https://127.0.0.1:9/manual.html\n");
        deployment.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The XDG paths point the app's settings, cache and data at the temporary folder, so the
        // app reads the settings written above and no walk sees another's files.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QORVIEW_DEPLOYMENT_FILE"), deployment.fileName());
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("MESA_SHADER_CACHE_DISABLE"), QStringLiteral("true"));
        m_process.setProcessEnvironment(env);
        // Standard error goes to a file, leaving standard output for the answers that ask reads;
        // log and the fault check read this file afterwards.
        m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("log.txt")));
        QStringList arguments{QStringLiteral("--ble=simulated"), QStringLiteral("--idiom=") + setup.idiom, QStringLiteral("--drive")};
        if (setup.recording)
            arguments << QStringLiteral("--simulated-recording");
        if (setup.quit == QLatin1String("quit-after"))
            arguments << QStringLiteral("--quit-after=%1").arg(setup.quitAfterSeconds);
        m_process.start(m_options.app, arguments);
        // Allows up to 30 s for the process to start.
        if (!m_process.waitForStarted(30000)) {
            *failure = QStringLiteral("the app did not start: %1").arg(m_process.errorString());
            return false;
        }
        return true;
    }

    // Each recorder name maps to a fixed identifier; any name other than the first two gets the
    // third.
    static QString identifierOf(const QString &recorder)
    {
        if (recorder == QLatin1String("V2-0417"))
            return QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");
        if (recorder == QLatin1String("V2-0388"))
            return QStringLiteral("2B8E9F13-6C4D-4A27-9E01-5F3C7D8A0388");
        return QStringLiteral("C41F0B7E-92A5-4E6D-B3F8-1A9D6E2C1205");
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // Sends one step and reads its answer up to the "ok" or "error" line; false when none came
    // within the limit (or the app is gone).
    bool ask(const QString &step, double limitSeconds, QStringList *answer)
    {
        if (!running())
            return false;
        // The step goes out as one newline-ended line, and the answer is read back line by line.
        m_process.write((step + QLatin1Char('\n')).toUtf8());
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (answer)
                    answer->append(line);
                // Lines before the ok or error line are kept in answer too, which is how the
                // controls list arrives; an error answer still counts as answered.
                if (line.startsWith(QLatin1String("ok")) || line.startsWith(QLatin1String("error")))
                    return true;
            }
            if (!running())
                return false;
            // The time left is recomputed each round, and each wait is at most 250 ms, so an app
            // that exits is noticed soon.
            const qint64 left = qint64(limitSeconds * 1000) - clock.elapsed();
            if (left <= 0)
                return false;
            // The return value is ignored: the loop rechecks lines, the running state and the time
            // either way.
            m_process.waitForReadyRead(int(std::min<qint64>(left, 250)));
        }
    }

    // Does nothing outside Unix, so a signal quit there would wait out its limit and be killed.
    void signal(int number)
    {
#ifdef Q_OS_UNIX
        if (running())
            ::kill(pid_t(m_process.processId()), number);
#endif
    }

    // Also true when the process was already gone, since waitForFinished returns false for a
    // process that is not running.
    bool waitForExit(double seconds) { return m_process.waitForFinished(int(seconds * 1000)) || !running(); }

    void kill()
    {
        if (running()) {
            m_process.kill();
            // Waits so that the exit status and code read afterwards belong to the ended process.
            m_process.waitForFinished(10000);
        }
    }

    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    int exitCode() const { return m_process.exitCode(); }

    QStringList log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("log.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Empty lines are dropped, so the 40-line tail holds only text.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    const WalkOptions &m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace

WalkResult runWalk(std::uint64_t seed, const WalkOptions &options)
{
    QElapsedTimer elapsed;
    elapsed.start();
    WalkResult result;
    result.seed = seed;
    WalkRandom random(seed);
    // The setup is drawn before any step, so it always uses the start of the seed's sequence.
    const WalkSetup setup = setupFor(seed, random, options.steps);
    result.setup = setup.describe();
    DrivenApp app(options);
    // Every result leaves through here: passed means an empty failure text, and only a failing run
    // carries the last 40 log lines.
    auto finish = [&](const QString &failure) {
        result.failure = failure;
        result.passed = failure.isEmpty();
        if (!result.passed)
            result.logTail = app.log().mid(std::max<qsizetype>(0, app.log().size() - 40));
        result.seconds = elapsed.elapsed() / 1000.0;
        return result;
    };
    auto note = [&](const QString &step) {
        result.steps << step;
        if (options.verbose)
            qInfo("seed %llu: %s", static_cast<unsigned long long>(seed), qPrintable(step));
    };
    QString failure;
    if (!app.start(setup, &failure))
        return finish(failure);
    // A hung app: the quit signal must still end it (the quit's time limit runs from the signal).
    auto hung = [&](const QString &what) {
        app.signal(SIGTERM);
        const bool ended = app.waitForExit(options.quitLimit);
        // The app is killed either way, so a hung process never outlives the walk.
        app.kill();
        return what + (ended ? QStringLiteral("; SIGTERM then ended it") : QStringLiteral("; not even SIGTERM ended it"));
    };
    // ping only checks that the app answers at all, within the start limit.
    if (!app.ask(QStringLiteral("ping"), options.startLimit, nullptr)) {
        // A quit-after that ended cleanly before the ping counts as the chosen quit. Later asks
        // fail at once, the loops are skipped, and the walk is judged as ended during the walk,
        // which quit-after allows.
        if (!app.running() && setup.quit == QLatin1String("quit-after") && !app.crashed() && app.exitCode() == 0)
            ; // --quit-after came before the first step: a quit like any other
        else if (!app.running())
            return finish(QStringLiteral("the app ended before its first step (%1, exit code %2)")
                              .arg(app.crashed() ? QStringLiteral("crashed") : QStringLiteral("exited"))
                              .arg(app.exitCode()));
        else
            return finish(hung(QStringLiteral("the app did not answer within %1 s of its start").arg(options.startLimit)));
    }
    const auto size = QStringLiteral("size %1 %2").arg(setup.width).arg(setup.height);
    note(size);
    // The answer is not checked here; a hang shows at the next ask that is checked.
    app.ask(size, options.answerLimit, nullptr);
    // The walk starts on a settled screen (the recorder connected, the first screen shown), so
    // that a seed's steps meet the same controls on a busy machine as on a quiet one.
    QStringList before;
    // Up to 40 polls, 400 ms apart. The loop stops once the controls list matches the last one,
    // but not before the seventh poll, so at least 2.4 s of sleep pass first.
    for (int polls = 0; polls < 40 && app.running(); ++polls) {
        QStringList now;
        if (!app.ask(QStringLiteral("controls"), options.answerLimit, &now))
            break;
        if (now == before && polls >= 6)
            break;
        before = now;
        QThread::msleep(400);
    }

    QSet<QString> clicked;
    for (int i = 0; i < options.steps && app.running(); ++i) {
        // kind splits the steps: 0 to 44 is a key (45 percent), 45 to 79 a click (35), 80 to 91 a
        // resize (12) and 92 to 99 a wait (8).
        const int kind = random.below(100);
        QString step;
        if (kind < 45) {
            step = QStringLiteral("key ") + pickKey(random);
        } else if (kind < 80) {
            QStringList controls;
            if (!app.ask(QStringLiteral("controls"), options.answerLimit, &controls)) {
                if (!app.running())
                    break;
                return finish(hung(QStringLiteral("no answer to \"controls\" within %1 s").arg(options.answerLimit)));
            }
            // Only lines starting with control are entries. Their words are control, the two words
            // the click sends back, and then the control's name.
            controls = controls.filter(QRegularExpression(QStringLiteral("^control ")));
            if (controls.isEmpty())
                continue;
            // A person trying everything goes for what they have not tried yet: of two controls
            // drawn, one not clicked before wins.
            int pick = random.below(int(controls.size()));
            const int other = random.below(int(controls.size()));
            const auto nameAt = [&](int i) { return controls.at(i).section(QLatin1Char(' '), 3); };
            if (clicked.contains(nameAt(pick)) && !clicked.contains(nameAt(other)))
                pick = other;
            // Controls are tracked by name alone, from the fourth word on.
            clicked.insert(nameAt(pick));
            const QStringList words = controls.at(pick).split(QLatin1Char(' '));
            step = QStringLiteral("click %1 %2").arg(words.value(1), words.value(2));
            // The note carries the control's name so the report shows what was clicked; the click
            // itself is sent right here.
            note(step + QStringLiteral("  (") + words.mid(3).join(QLatin1Char(' ')) + QLatin1Char(')'));
            if (!app.ask(step, options.answerLimit, nullptr)) {
                if (!app.running())
                    break;
                return finish(hung(QStringLiteral("no answer to \"%1\" within %2 s").arg(step).arg(options.answerLimit)));
            }
            // Cleared so that the shared send below does not send the click a second time.
            step.clear();
        } else if (kind < 92) {
            // Window widths from the narrowest to the widest, and back.
            const int width = random.chance(30) ? (random.chance(50) ? 360 : 1600) : random.between(360, 1600);
            step = QStringLiteral("size %1 %2").arg(width).arg(random.between(560, 1000));
        } else {
            const int ms = random.between(100, 1500);
            note(QStringLiteral("wait %1 ms").arg(ms));
            QThread::msleep(ms);
            // A wait skips both the shared send and the pace pause.
            continue;
        }
        if (!step.isEmpty()) {
            note(step);
            // No answer from a running app is a hang; if the app is gone, the loop ends and the
            // quit checks decide.
            if (!app.ask(step, options.answerLimit, nullptr)) {
                if (!app.running())
                    break;
                return finish(hung(QStringLiteral("no answer to \"%1\" within %2 s").arg(step).arg(options.answerLimit)));
            }
        }
        // A user's pace: some steps come hard on the last one, some after a moment.
        QThread::msleep(random.chance(30) ? 0 : random.between(20, 250));
    }

    // The same limit also covers an app that ended on its own during the walk.
    double limit = options.quitLimit;
    if (app.running()) {
        if (setup.quit == QLatin1String("close")) {
            note(QStringLiteral("quit: window closed"));
            // The answer to close is not checked; only the exit below counts.
            app.ask(QStringLiteral("close"), options.answerLimit, nullptr);
        } else if (setup.quit == QLatin1String("SIGTERM")) {
            note(QStringLiteral("quit: SIGTERM"));
            app.signal(SIGTERM);
        } else if (setup.quit == QLatin1String("SIGINT")) {
            note(QStringLiteral("quit: SIGINT"));
            app.signal(SIGINT);
        } else {
            note(QStringLiteral("quit: --quit-after %1 s").arg(setup.quitAfterSeconds));
            // The app's own timer ends it: it may still have some seconds to go.
            limit += setup.quitAfterSeconds;
        }
    } else {
        note(QStringLiteral("quit: the app ended during the walk"));
    }
    // An app not gone within the limit is killed and fails the walk.
    if (!app.waitForExit(limit)) {
        app.kill();
        return finish(QStringLiteral("the app did not end within %1 s of its quit").arg(limit));
    }
    if (app.crashed())
        return finish(QStringLiteral("the app crashed"));
    if (app.exitCode() != 0)
        return finish(QStringLiteral("the app ended with exit code %1").arg(app.exitCode()));
    // The last note tells which quit branch ran. An app that ended by itself passes only under
    // quit-after; otherwise it ended without being asked.
    if (setup.quit != QLatin1String("quit-after") && result.steps.last() == QLatin1String("quit: the app ended during the walk"))
        return finish(QStringLiteral("the app ended during the walk though nothing asked it to"));
    // Checked last, so a clean exit can still fail on a QML warning or sanitizer report in the
    // log.
    const QStringList faults = faultLines(app.log());
    if (!faults.isEmpty())
        return finish(QStringLiteral("the log holds %1 fault line(s), the first: %2").arg(faults.size()).arg(faults.first()));
    // An empty failure text marks the walk as passed.
    return finish({});
}

} // namespace qv::walk
