/*
 * Arms one countdown thread that calls the give-up callback when the limit passes, unless finish()
 * sets m_done first. m_mutex and m_cv link start(), finish() and that thread, and m_done set
 * before start() keeps start() from arming.
 */
#include "QuitWatchdog.h"

#include "Logging.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {
void endProcess(const QString &line, int exitCode)
{
    qCCritical(lcPlatform).noquote() << line;
    std::fflush(stdout);
    std::fflush(stderr);
    // No destructor may run now: one of them is what hangs.
    std::_Exit(exitCode);
}
} // namespace

QuitWatchdog::QuitWatchdog(GiveUp giveUp) : m_giveUp(giveUp ? std::move(giveUp) : GiveUp(endProcess)) {}

QuitWatchdog::~QuitWatchdog()
{
    finish();
}

void QuitWatchdog::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_cv.notify_all();
    std::thread countdown;
    {
        std::lock_guard lock(m_mutex);
        // The thread is taken out under the lock and joined without it, because the countdown
        // needs m_mutex to leave wait_for; a second finish() then finds nothing to join.
        countdown = std::move(m_thread);
    }
    if (countdown.joinable())
        countdown.join();
}

void QuitWatchdog::start(double limitSeconds, int exitCode)
{
    std::lock_guard lock(m_mutex);
    if (m_started || m_done)
        return;
    m_started = true;
    // A limit of zero or less gives up at once.
    const auto limit = std::chrono::duration<double>(limitSeconds > 0 ? limitSeconds : 0.0);
    m_thread = std::thread([this, limit, limitSeconds, exitCode] {
        std::unique_lock lock(m_mutex);
        if (m_cv.wait_for(lock, limit, [this] { return m_done; }))
            return;
        lock.unlock();
        m_giveUp(giveUpLine(limitSeconds), exitCode);
    });
}

QString QuitWatchdog::giveUpLine(double limitSeconds)
{
    return QStringLiteral("Quit: not done after %1 s; ending the process without waiting any longer").arg(limitSeconds);
}

} // namespace qv
