/*
 * Tracks named holders of the awake state and, in the D-Bus backend, turns the overall state into
 * freedesktop ScreenSaver Inhibit and UnInhibit calls. setHeld calls applyAwake only when the
 * holder set goes from empty to non-empty or back. The backend sends Inhibit asynchronously and
 * keeps the cookie it returns. When the reply arrives it checks m_wanted, since the holders may
 * have let go in the meantime.
 */
#include "KeepAwake.h"

#include "Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace qv {

void KeepAwake::setHeld(const QString &holder, bool held)
{
    // Holding a name twice, or releasing one that is not held, leaves the overall state as it was,
    // so nothing is applied or emitted.
    const bool before = isAwake();
    if (held)
        m_holders.insert(holder);
    else
        m_holders.remove(holder);
    if (before != isAwake()) {
        applyAwake(isAwake());
        emit awakeChanged(isAwake());
    }
}

namespace {
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

DBusKeepAwake::DBusKeepAwake(QObject *parent)
    : KeepAwake(parent), m_busAvailable(QDBusConnection::sessionBus().isConnected())
{
}

DBusKeepAwake::~DBusKeepAwake()
{
    if (m_haveCookie)
        uninhibit();
}

void DBusKeepAwake::applyAwake(bool awake)
{
    m_wanted = awake;
    if (!m_busAvailable)
        return;
    if (!awake) {
        // A release that comes before the cookie is handled when the reply arrives.
        if (m_haveCookie)
            uninhibit();
        return;
    }
    // An Inhibit is already in force or on its way; sending another would leave a second cookie
    // that nothing tracks.
    if (m_haveCookie || m_waitingForCookie)
        return;
    QDBusMessage msg = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Inhibit"));
    msg << QStringLiteral("QorView") << QStringLiteral("Showing live data");
    m_waitingForCookie = true;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(msg), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        m_waitingForCookie = false;
        const QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            qCInfo(lcPlatform, "Screen saver inhibit not available: %s", qUtf8Printable(reply.error().message()));
            return;
        }
        m_cookie = reply.value();
        m_haveCookie = true;
        // The holders let go while Inhibit was on its way: drop the inhibit at once.
        if (!m_wanted)
            uninhibit();
    });
}

void DBusKeepAwake::uninhibit()
{
    QDBusMessage msg = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
    msg << m_cookie;
    // NoBlock: the reply is not awaited, so this never stalls the caller.
    QDBusConnection::sessionBus().call(msg, QDBus::NoBlock);
    m_haveCookie = false;
    m_cookie = 0;
}

std::unique_ptr<KeepAwake> createKeepAwake(QObject *parent)
{
    return std::make_unique<DBusKeepAwake>(parent);
}

} // namespace qv
