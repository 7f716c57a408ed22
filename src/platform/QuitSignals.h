#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

class QSocketNotifier;

namespace qv {

// A desktop app is asked to quit by signals too: SIGTERM when the session logs out or someone
// runs `kill`, SIGINT on Ctrl+C in a terminal. Their default action ends the process on the spot,
// past the one quit path; with this installed they end the app as closing its window does. The
// handler only writes the signal's number to a socket, all a signal handler may safely do; the
// main thread reads it there, logs one line and asks for the quit. A second signal after the
// first ends the process at once by its default action: someone insists, or the main thread is
// stuck and never got to the first. One instance at a time; does nothing where there are no such
// signals.
//
// The app watches from the first line of main() (watchFromStart): a signal that comes before the
// application object exists waits in the socket until an instance, made once the event loop can
// run, takes it; one that comes while the app quits changes nothing. The watch then stays for the
// life of the process, and an instance only takes what it receives.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    // Puts back the actions that were there before (not those of the watch from the start).
    ~QuitSignals() override;

    // Installs the watch for the life of the process, before anything else exists. onFirstSignal
    // runs once, on a thread of its own, as the first signal arrives, whatever the main thread
    // is doing (the quit's time limit starts there). Once only; false where it could not be set up.
    static bool watchFromStart(std::function<void()> onFirstSignal);
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    bool installed() const { return m_readFd >= 0; }
    // Reads the signals waiting in the socket now, each logged and emitted as quitRequested: the
    // event loop does it as they come; main() before the loop, when a quit was asked meanwhile.
    void takeSignals();
    // "SIGTERM", "SIGINT", else "signal <number>".
    static QString signalName(int signalNumber);

signals:
    // On the main thread, once per signal taken.
    void quitRequested(int signalNumber);

private:

    int m_readFd = -1;
    int m_writeFd = -1;
    // Taken over from the watch from the start: nothing to put back.
    bool m_adopted = false;
    QSocketNotifier *m_notifier = nullptr;
#ifdef Q_OS_UNIX
    std::array<struct sigaction, 2> m_previous{};
#endif
};

} // namespace qv
