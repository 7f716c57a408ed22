#pragma once

#include <QObject>

namespace qv {

// Whether the app has been asked to quit. Once asked, it stays asked for the rest of the run. The
// start-up steps ask here before they begin (the window, the scan, the connect, the web views, the
// update check) and do not begin once a quit was asked: a quit asked while the app still starts
// ends it as quickly as one asked later, rather than after everything the start would have made.
//
// A quit signal marks it in its handler, so asked() is true from that moment on every thread, also
// while the main thread is still busy and has not read the signal yet. The window's close and the
// timed quit mark it on the main thread (ask()). quitAsked is emitted once, on the main thread, as
// the main thread learns of it: work already under way (a connect) ends there.
class QuitRequest : public QObject
{
    Q_OBJECT
public:
    static QuitRequest &instance();

    // From any thread.
    static bool asked();
    // Async-signal-safe: all a signal handler may do.
    static void markFromSignalHandler() noexcept;

    // On the main thread: marks the quit as asked (if it was not) and emits quitAsked once.
    void ask();
    // A new app in the same process starts unasked (tests run one app after another). A quit
    // signal that came stays.
    void forgetForNextApp();

signals:
    void quitAsked();

private:
    QuitRequest() = default;
    bool m_announced = false;
};

} // namespace qv
