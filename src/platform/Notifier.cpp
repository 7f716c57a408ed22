/*
 * Schedules local notifications as scheduler work items and keeps a bounded record of what was
 * asked for, delivered, withdrawn and refused. add records each request and refuses it while
 * unauthorised. Otherwise it arms a trigger that calls deliver, which moves the entry into the
 * delivered record and calls the virtual present. DBusNotifier shows notifications through the
 * freedesktop Notifications service. It maps each identifier to the server's id so a repeat can
 * replace the shown one.
 */
#include "Notifier.h"

#include "Logging.h"
#include "Scheduler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <algorithm>

namespace qv {

namespace {

// Drops from the front so the newest `length` entries stay: with 70 entries and length 64, the
// first 6 go.
template<typename List>
void keepLast(List &list, qsizetype length)
{
    if (list.size() > length)
        list.remove(0, list.size() - length);
}

} // namespace

Notifier::Notifier(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(&scheduler) {}

Notifier::~Notifier() = default;

void Notifier::requestAuthorization(std::function<void(bool)> done)
{
    // The base class has nothing to ask, so it grants; the answer is posted so `done` never runs
    // inside this call.
    m_authorized = true;
    if (done)
        m_scheduler->post([done = std::move(done)] { done(true); });
}

void Notifier::add(const NotificationRequest &request)
{
    m_requests.push_back(request);
    keepLast(m_requests, recordLength);
    emit requested(request.identifier);
    // The request is recorded and signalled before this check, so requests() lists refused asks
    // too.
    if (!m_authorized) {
        m_refused << request.identifier;
        keepLast(m_refused, recordLength);
        qCInfo(lcPlatform, "Notification \"%s\" not scheduled: notifications are not authorised", qUtf8Printable(request.identifier));
        return;
    }
    // A request with the identifier of a pending one replaces it (its trigger is cancelled).
    Pending p{request, std::make_shared<WorkItem>(*m_scheduler)};
    const QString id = request.identifier;
    // Negative delays are clamped to zero. The lambda captures the identifier, not the request, so
    // deliver looks up whatever is pending under that id when it fires.
    p.trigger->arm(std::max(0.0, request.triggerSeconds), [this, id] { deliver(id); });
    m_pending.insert(id, std::move(p));
}

void Notifier::deliver(const QString &identifier)
{
    const auto it = m_pending.find(identifier);
    // An id withdrawn since it was armed is no longer pending: return quietly.
    if (it == m_pending.end())
        return;
    // Copied because erasing the entry destroys it.
    const NotificationRequest request = it->request;
    // The work item that runs this is held by the entry: keep it alive until we return.
    const std::shared_ptr<WorkItem> keep = it->trigger;
    m_pending.erase(it);
    m_delivered.push_back(request);
    keepLast(m_delivered, recordLength);
    present(request);
    emit deliveredNotification(identifier);
}

void Notifier::removePendingRequests(const QStringList &identifiers)
{
    for (const QString &id : identifiers)
        m_pending.remove(id); // destroying the work item cancels the trigger
    // Identifiers are recorded as withdrawn even when none of them was pending.
    m_removed << identifiers;
    keepLast(m_removed, recordLength);
}

void Notifier::removeAllPendingRequests()
{
    // Taken before the clear so the record names what was pending.
    m_removed << pendingIdentifiers();
    keepLast(m_removed, recordLength);
    m_pending.clear();
}

void Notifier::removeDeliveredNotifications(const QStringList &identifiers) { withdrawDelivered(identifiers); }

QStringList Notifier::pendingIdentifiers() const
{
    QStringList ids = m_pending.keys();
    // Sorted because the hash gives its keys in no fixed order.
    ids.sort();
    return ids;
}

void Notifier::clearRecord()
{
    m_requests.clear();
    m_delivered.clear();
    m_removed.clear();
    m_refused.clear();
}

// --- freedesktop backend --------------------------------------------------------------------

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DBusNotifier::DBusNotifier(Scheduler &scheduler, QObject *parent) : Notifier(scheduler, parent) {}

void DBusNotifier::requestAuthorization(std::function<void(bool)> done)
{
    // The desktop has no per-app permission; the bus being there is the permission. Ask the
    // server what it can do on the way, so that bodies are escaped where it reads markup.
    const bool granted = QDBusConnection::sessionBus().isConnected();
    // The same bus test that createNotifier uses to choose this backend.
    setAuthorized(granted);
    setAuthorizationError(granted ? QString() : QStringLiteral("no D-Bus session bus to show notifications on"));
    if (granted) {
        const QDBusMessage msg = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(msg), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
            const QDBusPendingReply<QStringList> reply = *w;
            // On an error m_bodyMarkup keeps its escaping default.
            if (!reply.isError())
                m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
            w->deleteLater();
        });
    }
    if (done)
        scheduler().post([done = std::move(done), granted] { done(granted); });
}

void DBusNotifier::present(const NotificationRequest &request)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    // Urgency 1 is "normal" in the freedesktop notification specification.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    if (request.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // Device texts are plain text: never let the server read them as markup.
    const QString body = m_bodyMarkup ? request.body.toHtmlEscaped() : request.body;
    // Notify's arguments in order: app name, replaces-id, icon, summary, body, actions, hints, and
    // -1 to let the server choose the timeout. The replaces-id is 0 for a new notification, else
    // the server id from an earlier showing of this identifier.
    msg << QStringLiteral("QorView") << m_shownIds.value(request.identifier, 0u) << QString() << request.title << body
        << QStringList() << hints << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(msg), this);
    const QString id = request.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            qCWarning(lcPlatform, "Notification \"%s\" not shown: %s", qUtf8Printable(id), qUtf8Printable(reply.error().message()));
        else {
            // Storing the server id lets a later request with this identifier replace it, and lets
            // withdrawDelivered close it.
            m_shownIds.insert(id, reply.value());
            emit shownOnDesktop(id);
        }
        w->deleteLater();
    });
}

void DBusNotifier::withdrawDelivered(const QStringList &identifiers)
{
    for (const QString &id : identifiers) {
        // take removes the mapping; 0 means it was never shown or its Notify reply has not come
        // yet, so there is nothing to close.
        const uint serverId = m_shownIds.take(id);
        if (serverId == 0)
            continue;
        QDBusMessage msg = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
        msg << serverId;
        QDBusConnection::sessionBus().call(msg, QDBus::NoBlock);
    }
}

std::unique_ptr<Notifier> createNotifier(Scheduler &scheduler, QObject *parent)
{
    // Checked once here; a bus that appears later is not picked up by this choice.
    if (QDBusConnection::sessionBus().isConnected()) {
        qCInfo(lcPlatform, "Notifications go to the desktop (freedesktop notifications on the session bus)");
        return std::make_unique<DBusNotifier>(scheduler, parent);
    }
    qCInfo(lcPlatform, "No session bus: notifications are kept in the app only");
    return std::make_unique<Notifier>(scheduler, parent);
}

} // namespace qv
