#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qv {

// A serial work queue (the parser and snapshot queues). In the app it owns one worker thread;
// tests choose Inline (runs at once, in the caller) or Manual (runs when the test says so).
class SerialQueue
{
public:
    enum class Mode { Thread, Inline, Manual };

    explicit SerialQueue(QString label, Mode mode = Mode::Thread);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const QString &label() const { return m_label; }
    Mode mode() const { return m_mode; }

    void async(std::function<void()> task);

    // Blocks until every task queued so far has run (Thread mode); runs them (Manual mode).
    void drain();
    // For an owner that is going: the tasks not started yet are dropped, the one running ends,
    // and nothing queued later runs. The owner calls it before its own members go, so no task
    // runs on a half-destroyed owner. Returns how many tasks were dropped.
    std::size_t shutDown();
    // Manual mode: runs the oldest queued task; false when none was queued.
    bool runNext();
    std::size_t queuedCount() const;
    // True while the caller runs on this queue's worker.
    bool isCurrent() const;

private:
    void workerLoop();

    QString m_label;
    Mode m_mode;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_idleCv;
    std::deque<std::function<void()>> m_tasks;
    bool m_running = false;
    bool m_stop = false;
    bool m_shutDown = false;
    std::thread m_thread;
};

} // namespace qv
