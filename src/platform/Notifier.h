#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace qv {

class Scheduler;
class WorkItem;

struct NotificationRequest
{
    QString identifier;
    QString title;
    QString body;
    double triggerSeconds = 1.0; // delivered this long after the request
    bool sound = true;
};

// Local notifications. A request waits for its trigger as a work item of the scheduler and is
// delivered when it falls due; until then it is pending and can be withdrawn. A new request with
// the identifier of a pending one replaces it. The base class keeps an in-app record of what was
// asked and delivered (tests, and machines without a session bus); backends also show it on the
// desktop. Delivery happens whether or not the app is in front. Main thread only.
class Notifier : public QObject
{
    Q_OBJECT
public:
    explicit Notifier(Scheduler &scheduler, QObject *parent = nullptr);
    ~Notifier() override;

    // Asks for permission; the answer comes back through `done` on the main thread, never from
    // inside this call. Without permission requests are refused (recorded, never delivered).
    virtual void requestAuthorization(std::function<void(bool granted)> done);
    bool isAuthorized() const { return m_authorized; }
    // Why the last request could not be asked at all (empty when it was answered).
    QString authorizationError() const { return m_authorizationError; }

    void add(const NotificationRequest &request);
    void removePendingRequests(const QStringList &identifiers);
    void removeAllPendingRequests();
    // Takes delivered notifications off the desktop.
    void removeDeliveredNotifications(const QStringList &identifiers);

    bool isPending(const QString &identifier) const { return m_pending.contains(identifier); }
    QStringList pendingIdentifiers() const;

    // The record: the last `recordLength` requests asked for, delivered (in order), identifiers
    // withdrawn while pending and requests refused for want of permission. Bounded, since an
    // alarm that toggles all day must not grow it for the life of the app.
    static constexpr qsizetype recordLength = 64;
    const QVector<NotificationRequest> &requests() const { return m_requests; }
    const QVector<NotificationRequest> &delivered() const { return m_delivered; }
    QStringList removedIdentifiers() const { return m_removed; }
    QStringList refusedIdentifiers() const { return m_refused; }
    void clearRecord();

signals:
    void requested(const QString &identifier);
    void deliveredNotification(const QString &identifier);

protected:
    // Shows a due notification (backends); the base class only records it.
    virtual void present(const NotificationRequest &) {}
    virtual void withdrawDelivered(const QStringList &) {}
    void setAuthorized(bool authorized) { m_authorized = authorized; }
    void setAuthorizationError(const QString &error) { m_authorizationError = error; }
    Scheduler &scheduler() const { return *m_scheduler; }

private:
    void deliver(const QString &identifier);

    struct Pending
    {
        NotificationRequest request;
        std::shared_ptr<WorkItem> trigger;
    };

    Scheduler *m_scheduler;
    bool m_authorized = false;
    QString m_authorizationError;
    QHash<QString, Pending> m_pending;
    QVector<NotificationRequest> m_requests;
    QVector<NotificationRequest> m_delivered;
    QStringList m_removed;
    QStringList m_refused;
};

// The freedesktop notification service over the session bus (org.freedesktop.Notifications).
class DBusNotifier final : public Notifier
{
    Q_OBJECT
public:
    explicit DBusNotifier(Scheduler &scheduler, QObject *parent = nullptr);
    void requestAuthorization(std::function<void(bool granted)> done) override;

signals:
    // The server has shown a notification (its answer to Notify arrived).
    void shownOnDesktop(const QString &identifier);

protected:
    void present(const NotificationRequest &request) override;
    void withdrawDelivered(const QStringList &identifiers) override;

private:
    QHash<QString, uint> m_shownIds; // our identifier -> the server's id, so a repeat replaces
    // The server reads markup in the body, so ours is escaped. Assumed until its capabilities say
    // otherwise: a stray entity is better than device text read as markup.
    bool m_bodyMarkup = true;
};

// The desktop notifier when a session bus is there, else the in-app record.
std::unique_ptr<Notifier> createNotifier(Scheduler &scheduler, QObject *parent = nullptr);

} // namespace qv
