#pragma once

#include <QObject>
#include <QString>

#include <array>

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
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    // Puts back the actions that were there before.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    bool installed() const { return m_readFd >= 0; }
    // "SIGTERM", "SIGINT", else "signal <number>".
    static QString signalName(int signalNumber);

signals:
    // On the main thread, once per signal taken.
    void quitRequested(int signalNumber);

private:
    void takeSignals();

    int m_readFd = -1;
    int m_writeFd = -1;
    QSocketNotifier *m_notifier = nullptr;
#ifdef Q_OS_UNIX
    std::array<struct sigaction, 2> m_previous{};
#endif
};

} // namespace qv
