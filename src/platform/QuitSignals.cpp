#include "QuitSignals.h"

#include "Logging.h"
#include "QuitRequest.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#endif

namespace qv {

#ifdef Q_OS_UNIX
namespace {

constexpr std::array<int, 2> QuitSignalNumbers{SIGTERM, SIGINT};

// Read by the handler, which may run on any thread at any moment: set before the handler is
// installed and cleared only after it is removed.
volatile std::sig_atomic_t s_writeFd = -1;
volatile std::sig_atomic_t s_received = 0;
// The watch from the start: its socket's read end, and the semaphore its thread waits on
// (sem_post is safe in a handler).
int s_processReadFd = -1;
bool s_adoptedOnce = false;
sem_t s_firstSignal;
volatile std::sig_atomic_t s_firstSignalReady = 0;

extern "C" void onQuitSignal(int signalNumber)
{
    if (s_received) {
        struct sigaction fallback{};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signalNumber, &fallback, nullptr);
        ::raise(signalNumber);
        return;
    }
    s_received = 1;
    // Known at once to every start-up step, before the main thread reads the socket.
    QuitRequest::markFromSignalHandler();
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_writeFd, &number, 1);
    if (s_firstSignalReady)
        ::sem_post(&s_firstSignal);
    errno = savedErrno;
}

bool setFlags(int fd)
{
    const int status = ::fcntl(fd, F_GETFL);
    const int descriptor = ::fcntl(fd, F_GETFD);
    return status != -1 && descriptor != -1 && ::fcntl(fd, F_SETFL, status | O_NONBLOCK) == 0 &&
           ::fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) == 0;
}

void installHandler(std::array<struct sigaction, 2> *previous)
{
    struct sigaction action{};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // One signal's handler is not interrupted by the other's.
    for (int number : QuitSignalNumbers)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        ::sigaction(QuitSignalNumbers[i], &action, previous ? &(*previous)[i] : nullptr);
}

} // namespace
#endif

bool QuitSignals::watchFromStart(std::function<void()> onFirstSignal)
{
#ifdef Q_OS_UNIX
    if (s_writeFd >= 0)
        return false;
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0 || !setFlags(fds[0]) || !setFlags(fds[1])) {
        if (fds[0] >= 0) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        return false;
    }
    if (::sem_init(&s_firstSignal, 0, 0) == 0) {
        s_firstSignalReady = 1;
        // Waits for the first signal, then starts what must run whatever the main thread does.
        std::thread([onFirstSignal = std::move(onFirstSignal)] {
            while (::sem_wait(&s_firstSignal) != 0) {
                if (errno != EINTR)
                    return;
            }
            if (onFirstSignal)
                onFirstSignal();
        }).detach();
    }
    s_processReadFd = fds[0];
    s_received = 0;
    s_writeFd = fds[1];
    installHandler(nullptr);
    return true;
#else
    Q_UNUSED(onFirstSignal);
    return false;
#endif
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (s_processReadFd >= 0 && s_writeFd >= 0 && !s_adoptedOnce) {
        // The watch from the start: a signal that came before now is waiting in its socket.
        s_adoptedOnce = true;
        m_adopted = true;
        m_readFd = s_processReadFd;
        m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::takeSignals);
        QMetaObject::invokeMethod(this, &QuitSignals::takeSignals, Qt::QueuedConnection);
        return;
    }
    if (s_writeFd >= 0) {
        qCWarning(lcPlatform, "Quit signals: already watched; this second watch does nothing");
        return;
    }
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0 || !setFlags(fds[0]) || !setFlags(fds[1])) {
        qCWarning(lcPlatform, "Quit signals: no socket for them (%s); SIGTERM and SIGINT end the app at once",
                  std::strerror(errno));
        if (fds[0] >= 0) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
        return;
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    s_received = 0;
    s_writeFd = m_writeFd;
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::takeSignals);

    installHandler(&m_previous);
#endif
}

QuitSignals::~QuitSignals()
{
#ifdef Q_OS_UNIX
    if (m_readFd < 0)
        return;
    if (m_adopted) {
        // The watch stays with the process: a signal while the app quits changes nothing.
        delete m_notifier;
        return;
    }
    for (std::size_t i = 0; i < QuitSignalNumbers.size(); ++i)
        ::sigaction(QuitSignalNumbers[i], &m_previous[i], nullptr);
    s_writeFd = -1;
    delete m_notifier;
    ::close(m_readFd);
    ::close(m_writeFd);
#endif
}

QString QuitSignals::signalName(int signalNumber)
{
#ifdef Q_OS_UNIX
    if (signalNumber == SIGTERM)
        return QStringLiteral("SIGTERM");
    if (signalNumber == SIGINT)
        return QStringLiteral("SIGINT");
#endif
    return QStringLiteral("signal %1").arg(signalNumber);
}

void QuitSignals::takeSignals()
{
#ifdef Q_OS_UNIX
    unsigned char numbers[8];
    for (;;) {
        const ssize_t n = ::read(m_readFd, numbers, sizeof numbers);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            qCInfo(lcPlatform).noquote()
                << QStringLiteral("Quit: %1 received; quitting as when the window closes").arg(signalName(numbers[i]));
            emit quitRequested(numbers[i]);
        }
    }
#endif
}

} // namespace qv
