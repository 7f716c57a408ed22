#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qv {

// How much slower our code runs in this build: three times under the address sanitizer (g++ says
// so with __SANITIZE_ADDRESS__, clang with __has_feature), else not at all.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QV_ADDRESS_SANITIZED)
inline constexpr double SanitizerSlowdown = 3.0;
#else
inline constexpr double SanitizerSlowdown = 1.0;
#endif

// Bounds the app's quit. Once started, a quit that has not ended within its limit (a worker that
// never finishes its task, a platform library waiting for something that will not come) is
// ended by force, with one log line, rather than left as a process that hangs. Everything the
// user made is stored as it is made, so ending the process then loses nothing.
class QuitWatchdog
{
public:
    // What the quit may take on a busy machine before it counts as hung: 20 s, three times that
    // in a build under the address sanitizer (the test run's sanitized stage), where our code runs
    // two to three times slower; there too a quit that hangs is ended.
    static constexpr double QuitLimitSeconds = 20.0 * SanitizerSlowdown;

    // Called once, on the watchdog's thread, with the log line, when the limit passes. The
    // default logs the line and ends the process with the exit code given to start().
    using GiveUp = std::function<void(const QString &line, int exitCode)>;

    explicit QuitWatchdog(GiveUp giveUp = {});
    // The quit has ended: the watch ends with it.
    ~QuitWatchdog();
    QuitWatchdog(const QuitWatchdog &) = delete;
    QuitWatchdog &operator=(const QuitWatchdog &) = delete;

    // The quit begins now; a second start does nothing, nor does one after finish(). Safe from
    // any thread (a quit signal starts it from the signal watch's thread).
    void start(double limitSeconds, int exitCode);
    // The quit has ended: the watch stops, and no later start arms it again.
    void finish();

    static QString giveUpLine(double limitSeconds);

private:
    GiveUp m_giveUp;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    bool m_started = false;
    std::thread m_thread;
};

} // namespace qv
