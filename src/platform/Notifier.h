#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace qv {

struct NotificationRequest
{
    QString identifier;
    QString title;
    QString body;
    double triggerSeconds = 1.0; // delivered this long after the request
    bool sound = true;
};

// Local notifications. The base class keeps an in-app record of what was asked (tests, and
// machines without a session bus); backends deliver it to the desktop as well.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Notifier() override = default;

    // Asks for permission; the answer comes back through `done` on the main thread.
    virtual void requestAuthorization(std::function<void(bool granted)> done);
    bool isAuthorized() const { return m_authorized; }

    virtual void add(const NotificationRequest &request);
    virtual void removePendingRequests(const QStringList &identifiers);
    virtual void removeAllPendingRequests();

    const QVector<NotificationRequest> &requests() const { return m_requests; }
    QStringList removedIdentifiers() const { return m_removed; }
    void clearRecord()
    {
        m_requests.clear();
        m_removed.clear();
    }

signals:
    void requested(const QString &identifier);

protected:
    bool m_authorized = false;

private:
    QVector<NotificationRequest> m_requests;
    QStringList m_removed;
};

} // namespace qv
