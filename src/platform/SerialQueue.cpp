/*
 * Runs submitted closures one at a time, in the order they were submitted: in Thread mode on a
 * worker started by the constructor, in Inline mode at once in the caller, in Manual mode only
 * when runNext or drain takes them. One mutex guards the deque and the stop, shutdown and running
 * flags. m_cv wakes the worker for new work or for stopping, and m_idleCv wakes drain callers when
 * the queue empties or is shut down.
 */
#include "SerialQueue.h"

namespace qv {

SerialQueue::SerialQueue(QString label, Mode mode) : m_label(std::move(label)), m_mode(mode)
{
    if (m_mode == Mode::Thread)
        m_thread = std::thread([this] { workerLoop(); });
}

// Only m_stop is set here, so the worker goes on running every task still queued and returns only
// once the deque is empty; the join waits for that.
SerialQueue::~SerialQueue()
{
    if (m_mode == Mode::Thread && m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
}

std::size_t SerialQueue::shutDown()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        m_stop = true;
        dropped.swap(m_tasks);
    }
    m_cv.notify_all();
    m_idleCv.notify_all();
    // The join is skipped when shutDown runs on the worker itself, because a thread joining itself
    // throws.
    if (m_mode == Mode::Thread && m_thread.joinable() && !isCurrent())
        m_thread.join();
    // The dropped tasks' captures go here, outside the lock.
    return dropped.size();
}

void SerialQueue::async(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown)
            return;
    }
    if (m_mode == Mode::Inline) {
        task();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_cv.notify_one();
}

void SerialQueue::drain()
{
    if (m_mode == Mode::Manual) {
        while (runNext()) {
        }
        return;
    }
    if (m_mode == Mode::Thread && !isCurrent()) {
        std::unique_lock lock(m_mutex);
        // Waits until nothing is queued or running, or until shutDown was called. The worker skips
        // this wait, because it could never become idle while blocked here.
        m_idleCv.wait(lock, [this] { return (m_tasks.empty() && !m_running) || m_shutDown; });
    }
}

bool SerialQueue::runNext()
{
    if (m_mode != Mode::Manual)
        return false;
    std::function<void()> task;
    {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty())
            return false;
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    task();
    return true;
}

std::size_t SerialQueue::queuedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

bool SerialQueue::isCurrent() const
{
    return m_mode == Mode::Thread && std::this_thread::get_id() == m_thread.get_id();
}

void SerialQueue::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
        if (m_tasks.empty() && m_stop)
            return;
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running = true;
        lock.unlock();
        task();
        lock.lock();
        m_running = false;
        if (m_tasks.empty())
            m_idleCv.notify_all();
    }
}

} // namespace qv
