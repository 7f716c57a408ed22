#pragma once

#include "Scheduler.h"
#include "SerialQueue.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <type_traits>
#include <utility>

namespace qv {

// Slow one-off work of the screens (the leader password's hash) away from the main thread: one
// serial worker queue whose results come back on the main thread through the scheduler. A result
// goes to a receiver object; when the receiver is gone by then (its screen went away), the result
// is dropped. The app creates one (AppEntry); tests give it an inline or manual queue and drive it
// with their manual clock.
class BackgroundQueue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates its background queue")
public:
    explicit BackgroundQueue(Scheduler &scheduler, SerialQueue::Mode mode = SerialQueue::Mode::Thread,
                             QObject *parent = nullptr);
    // Waits for the work already queued (a hash takes under a second).
    ~BackgroundQueue() override;

    // Runs `work()` on the worker, then `done(result)` on the main thread at the scheduler's next
    // turn (never from inside this call), unless `receiver` has been destroyed by then. `work`
    // must not touch main-thread objects: give it copies of what it needs. Main thread only.
    template<typename Work, typename Done>
    void run(QObject *receiver, Work work, Done done)
    {
        using Result = std::invoke_result_t<Work &>;
        Scheduler *scheduler = m_scheduler;
        m_queue.async([scheduler, guard = QPointer<QObject>(receiver), work = std::move(work),
                       done = std::move(done)]() mutable {
            Result result = work();
            scheduler->post([guard = std::move(guard), done = std::move(done), result = std::move(result)]() mutable {
                if (guard)
                    done(std::move(result));
            });
        });
    }

    // The worker queue itself: a test's manual queue runs what is queued when the test says so.
    SerialQueue &queue() { return m_queue; }
    const SerialQueue &queue() const { return m_queue; }

private:
    Scheduler *m_scheduler;
    SerialQueue m_queue;
};

} // namespace qv
