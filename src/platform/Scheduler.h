#pragma once

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

using Task = std::function<void()>;

// The main queue: delayed work on the main thread in deadline order (first in, first out on
// ties), a monotonic clock in seconds and the wall clock. The app drives it with a QTimer;
// tests use ManualScheduler and advance time by hand.
class Scheduler : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates its scheduler")
public:
    using ItemId = std::uint64_t;

    explicit Scheduler(QObject *parent = nullptr);
    ~Scheduler() override;

    // Seconds on a monotonic clock; only differences mean anything.
    virtual double monotonicSeconds() const = 0;
    // The wall clock. The app's is in UTC (reading it costs no time-zone lookup); show it with
    // toLocalTime().
    virtual QDateTime now() const = 0;

    // Runs task on the main thread after delaySeconds (0: as soon as the queue gets to it, never
    // from inside this call). Returns an id for cancel(). Main thread only.
    ItemId schedule(double delaySeconds, Task task);
    void cancel(ItemId id);
    bool isPending(ItemId id) const;

    // Runs task on the main thread as soon as possible. Safe from any thread.
    void post(Task task);

    std::size_t pendingCount() const { return m_items.size(); }

protected:
    // Runs every item whose deadline is at or before `upTo`, in deadline order, including items
    // armed by the items it runs. Returns the number of items run.
    int runDue(double upTo);
    // Deadline of the next pending item, or a negative number when nothing is pending.
    double nextDeadline() const;
    virtual void queueChanged() {}
    // Moves tasks posted from other threads into the queue.
    void takePosted();

private:
    struct Key
    {
        double deadline;
        ItemId seq;
        bool operator<(const Key &o) const { return deadline < o.deadline || (deadline == o.deadline && seq < o.seq); }
    };
    std::map<Key, Task> m_items;
    std::map<ItemId, Key> m_keys;
    ItemId m_nextId = 1;

    std::mutex m_postedMutex;
    std::vector<Task> m_posted;
    std::atomic<bool> m_hasPosted{false};
};

// The app's scheduler: one single-shot QTimer aimed at the next deadline.
class QtScheduler final : public Scheduler
{
    Q_OBJECT
public:
    explicit QtScheduler(QObject *parent = nullptr);
    double monotonicSeconds() const override;
    QDateTime now() const override;

protected:
    void queueChanged() override;

private:
    void fire();
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_start;
};

// Test scheduler: time stands still until advance() moves it.
class ManualScheduler final : public Scheduler
{
    Q_OBJECT
public:
    explicit ManualScheduler(QObject *parent = nullptr);
    // Workers (the parser queue) read the clock while the test advances it: an atomic.
    double monotonicSeconds() const override { return m_now.load(); }
    QDateTime now() const override;

    // Moves the clock forward by `seconds`, running every item that falls due on the way at its
    // own deadline (the clock reads that deadline while the item runs).
    void advance(double seconds);
    // Runs what is due now (posted work and zero-delay items) without moving the clock.
    void runPending() { advance(0.0); }
    void setWallClock(const QDateTime &wall);
    // Every item runs this many seconds after its deadline (never past the advance's end), as on
    // a busy main thread; 0, the default, runs each at its deadline.
    void setRunLateBy(double seconds) { m_runLateBy = seconds > 0 ? seconds : 0.0; }

private:
    std::atomic<double> m_now{1000.0};
    double m_runLateBy = 0.0;
    QDateTime m_wallBase;
    double m_wallBaseMono = 1000.0;
};

// A cancellable delayed action: arming it cancels the one armed before. Destroying it cancels it,
// so no action outlives its owner.
class WorkItem
{
public:
    explicit WorkItem(Scheduler &scheduler) : m_scheduler(&scheduler) {}
    ~WorkItem() { cancel(); }
    WorkItem(const WorkItem &) = delete;
    WorkItem &operator=(const WorkItem &) = delete;

    void arm(double delaySeconds, Task task);
    void cancel();
    bool isArmed() const;

private:
    Scheduler *m_scheduler;
    Scheduler::ItemId m_id = 0;
};

// Delayed actions that may overlap (each request keeps its own), all owned by one object:
// destroying the set cancels those still pending, so none runs on a destroyed owner.
class WorkItemSet
{
public:
    explicit WorkItemSet(Scheduler &scheduler) : m_scheduler(&scheduler) {}
    ~WorkItemSet() { cancelAll(); }
    WorkItemSet(const WorkItemSet &) = delete;
    WorkItemSet &operator=(const WorkItemSet &) = delete;

    void schedule(double delaySeconds, Task task);
    void cancelAll();
    std::size_t pendingCount() const;

private:
    Scheduler *m_scheduler;
    std::vector<Scheduler::ItemId> m_ids;
};

// A repeating timer on the main queue that starts suspended, like a dispatch timer source.
// Ticks come every interval from the moment it is resumed; suspend keeps it, cancel ends it. A
// tick that runs late does not push the later ones back (the next wait is shorter by as much),
// so a render tick keeps an even pace; one later than a whole interval starts the pace anew.
class RepeatingTimer
{
public:
    RepeatingTimer(Scheduler &scheduler, double intervalSeconds, Task tick);
    ~RepeatingTimer() { cancel(); }
    RepeatingTimer(const RepeatingTimer &) = delete;
    RepeatingTimer &operator=(const RepeatingTimer &) = delete;

    void resume();
    void suspend();
    void cancel();
    bool isSuspended() const { return m_suspended; }
    bool isCancelled() const { return m_cancelled; }
    double interval() const { return m_interval; }
    void setInterval(double seconds);

private:
    void armNext(double delaySeconds);
    Scheduler *m_scheduler;
    double m_due = 0; // monotonic deadline of the armed tick
    double m_interval;
    Task m_tick;
    WorkItem m_next;
    bool m_suspended = true;
    bool m_cancelled = false;
};

} // namespace qv
