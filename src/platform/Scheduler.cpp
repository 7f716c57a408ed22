/*
 * Keeps delayed main-thread work in a map ordered by deadline, then id, plus a map from id to key
 * that cancel and isPending use; post() brings in work from other threads. QtScheduler re-aims one
 * single-shot timer after each change to the queue. ManualScheduler runs due items as advance()
 * moves its clock. WorkItem, WorkItemSet and RepeatingTimer hold ids that they cancel when
 * destroyed.
 */
#include "Scheduler.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace qv {

Scheduler::Scheduler(QObject *parent) : QObject(parent) {}
Scheduler::~Scheduler() = default;

Scheduler::ItemId Scheduler::schedule(double delaySeconds, Task task)
{
    // Negative and NaN delays fail this test and become 0.
    if (!(delaySeconds > 0.0))
        delaySeconds = 0.0;
    const ItemId id = m_nextId++;
    // Ids only grow, so items with equal deadlines run in the order they were scheduled.
    const Key key{monotonicSeconds() + delaySeconds, id};
    m_items.emplace(key, std::move(task));
    m_keys.emplace(id, key);
    queueChanged();
    return id;
}

void Scheduler::cancel(ItemId id)
{
    // An id that has already run or been cancelled is gone from m_keys, so nothing happens.
    auto it = m_keys.find(id);
    if (it == m_keys.end())
        return;
    m_items.erase(it->second);
    m_keys.erase(it);
    queueChanged();
}

bool Scheduler::isPending(ItemId id) const { return m_keys.count(id) != 0; }

void Scheduler::post(Task task)
{
    {
        std::lock_guard lock(m_postedMutex);
        m_posted.push_back(std::move(task));
    }
    // Wakes the main thread once for everything posted until it gets there; the posted tasks join
    // the queue there, in the order they came.
    if (!m_hasPosted.exchange(true, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(this, [this] { takePosted(); }, Qt::QueuedConnection);
}

void Scheduler::takePosted()
{
    // The flag is cleared before the vector is taken. A task posted after the swap sets the flag
    // again and queues its own wake, so it is not left behind.
    if (!m_hasPosted.exchange(false, std::memory_order_acq_rel))
        return;
    std::vector<Task> posted;
    {
        std::lock_guard lock(m_postedMutex);
        posted.swap(m_posted);
    }
    for (auto &t : posted)
        schedule(0.0, std::move(t));
}

int Scheduler::runDue(double upTo)
{
    takePosted();
    int ran = 0;
    while (!m_items.empty()) {
        auto it = m_items.begin();
        if (it->first.deadline > upTo)
            break;
        // The item leaves both maps before it runs, so the task may cancel or re-arm itself, and
        // isPending is false for its own id.
        Task task = std::move(it->second);
        m_keys.erase(it->first.seq);
        m_items.erase(it);
        if (task)
            task();
        ++ran;
        // Work the task posted joins the queue now, and runs in this same pass if its deadline is
        // within upTo.
        takePosted();
    }
    return ran;
}

double Scheduler::nextDeadline() const
{
    return m_items.empty() ? -1.0 : m_items.begin()->first.deadline;
}

// --- QtScheduler

QtScheduler::QtScheduler(QObject *parent) : Scheduler(parent)
{
    m_start = std::chrono::steady_clock::now();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { fire(); });
}

double QtScheduler::monotonicSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

QDateTime QtScheduler::now() const
{
    // The local clock reads the time-zone data on every call; the app reads this clock on every
    // tick and converts only what it shows.
    return QDateTime::currentDateTimeUtc();
}

void QtScheduler::queueChanged()
{
    const double next = nextDeadline();
    if (next < 0) {
        m_timer.stop();
        return;
    }
    const double wait = next - monotonicSeconds();
    // The wait is rounded up so the timer never fires before the deadline: a wait of 2.3 ms
    // becomes 3 ms.
    const int ms = wait <= 0 ? 0 : int(std::ceil(wait * 1000.0));
    // Arming and cancelling items behind the first one (watchdogs re-armed on every packet) leave
    // the timer aimed where it is; an item due within the same millisecond runs on the same wake.
    if (ms > 0 && m_timer.isActive() && std::abs(m_timer.remainingTime() - ms) <= 1)
        return;
    m_timer.start(ms);
}

void QtScheduler::fire()
{
    runDue(monotonicSeconds());
    queueChanged();
}

// --- ManualScheduler

ManualScheduler::ManualScheduler(QObject *parent)
    : Scheduler(parent), m_wallBase(QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC))
{
}

QDateTime ManualScheduler::now() const
{
    // Wall time follows the manual clock: the base plus the monotonic seconds since setWallClock,
    // rounded to milliseconds. For example, 1.5 s later adds 1500 ms.
    return m_wallBase.addMSecs(qint64(std::llround((m_now.load() - m_wallBaseMono) * 1000.0)));
}

void ManualScheduler::setWallClock(const QDateTime &wall)
{
    m_wallBase = wall;
    m_wallBaseMono = m_now.load();
}

void ManualScheduler::advance(double seconds)
{
    const double target = m_now.load() + (seconds > 0 ? seconds : 0.0);
    for (;;) {
        takePosted();
        const double next = nextDeadline();
        if (next < 0 || next > target)
            break;
        // With setRunLateBy(0.5) and an advance to 1002.0, an item due at 1001.0 runs with the
        // clock at 1001.5. One due at 1001.8 runs at 1002.0, capped by the target.
        const double runAt = std::min(next + m_runLateBy, target);
        if (runAt > m_now.load())
            m_now.store(runAt);
        runDue(m_now.load());
    }
    m_now.store(target);
}

// --- WorkItem

void WorkItem::arm(double delaySeconds, Task task)
{
    cancel();
    // The id is cleared before the task runs, so a task that re-arms this item keeps its new id.
    m_id = m_scheduler->schedule(delaySeconds, [this, task = std::move(task)] {
        m_id = 0;
        task();
    });
}

void WorkItem::cancel()
{
    if (m_id) {
        m_scheduler->cancel(m_id);
        m_id = 0;
    }
}

bool WorkItem::isArmed() const { return m_id != 0 && m_scheduler->isPending(m_id); }

// --- RepeatingTimer

void WorkItemSet::schedule(double delaySeconds, Task task)
{
    // Forget the ids of items that have run, so the list stays as short as what is pending.
    std::erase_if(m_ids, [this](Scheduler::ItemId id) { return !m_scheduler->isPending(id); });
    m_ids.push_back(m_scheduler->schedule(delaySeconds, std::move(task)));
}

void WorkItemSet::cancelAll()
{
    for (Scheduler::ItemId id : m_ids)
        m_scheduler->cancel(id);
    m_ids.clear();
}

std::size_t WorkItemSet::pendingCount() const
{
    return std::size_t(std::count_if(m_ids.begin(), m_ids.end(),
                                     [this](Scheduler::ItemId id) { return m_scheduler->isPending(id); }));
}

RepeatingTimer::RepeatingTimer(Scheduler &scheduler, double intervalSeconds, Task tick)
    : m_scheduler(&scheduler), m_interval(intervalSeconds), m_tick(std::move(tick)), m_next(scheduler)
{
}

void RepeatingTimer::resume()
{
    if (m_cancelled || !m_suspended)
        return;
    m_suspended = false;
    armNext(m_interval);
}

void RepeatingTimer::suspend()
{
    if (m_cancelled || m_suspended)
        return;
    m_suspended = true;
    m_next.cancel();
}

void RepeatingTimer::cancel()
{
    m_cancelled = true;
    m_suspended = true;
    m_next.cancel();
}

void RepeatingTimer::setInterval(double seconds)
{
    m_interval = seconds;
    // A running timer restarts its wait with the new interval from now. A suspended one picks up
    // the new interval when it resumes.
    if (!m_suspended && !m_cancelled)
        armNext(m_interval);
}

void RepeatingTimer::armNext(double delaySeconds)
{
    m_due = m_scheduler->monotonicSeconds() + delaySeconds;
    m_next.arm(delaySeconds, [this] {
        const double late = m_scheduler->monotonicSeconds() - m_due;
        // The next tick is armed before this one runs, so a tick that suspends or cancels the
        // timer also cancels the new item. With an interval of 0.1 and a tick 0.03 late, the next
        // wait is 0.07; if the tick is 0.1 late or more, the wait is a full 0.1.
        armNext(late > 0 && late < m_interval ? m_interval - late : m_interval);
        if (m_tick)
            m_tick();
    });
}

} // namespace qv
