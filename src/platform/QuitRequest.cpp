/*
 * Keeps the quit flag in two lock-free atomics: the signal handler sets one and ask() sets the
 * other, so asked() reads both from any thread. m_announced lets quitAsked fire once per app.
 */
#include "QuitRequest.h"

#include <atomic>

namespace qv {

namespace {
// Written by a signal handler: lock-free atomics only.
std::atomic<bool> s_signalled{false};
std::atomic<bool> s_asked{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

QuitRequest &QuitRequest::instance()
{
    static QuitRequest request;
    return request;
}

bool QuitRequest::asked() { return s_signalled.load() || s_asked.load(); }

void QuitRequest::markFromSignalHandler() noexcept { s_signalled.store(true); }

void QuitRequest::ask()
{
    s_asked.store(true);
    if (m_announced)
        return;
    m_announced = true;
    emit quitAsked();
}

void QuitRequest::forgetForNextApp()
{
    s_asked.store(false);
    // If a signal has already come, the announcement is kept, so a later ask() does not emit
    // quitAsked a second time.
    m_announced = s_signalled.load() && m_announced;
}

} // namespace qv
