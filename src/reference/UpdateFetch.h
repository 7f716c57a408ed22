#pragma once

#include "Scheduler.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QNetworkAccessManager;

namespace qv {

// One small download for an update check at a time: a fresh GET (never from a cache), at most
// 1 MiB of body, given up 10 s (on the app's clock) after the request went out, unless the answer
// has arrived by then. Whatever the server answered counts, error statuses included (the caller
// judges the body); only a transport failure gives none. Starting another fetch aborts the one
// running, which then reports nothing, so a slow old answer can never overtake a newer question.
// Everything happens on the main thread.
class UpdateFetch : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBodyBytes = 1024 * 1024;
    static constexpr double TimeoutSeconds = 10.0;

    // The body, or why there is none.
    struct Outcome
    {
        QByteArray body;
        QString failure;
        bool ok() const { return failure.isEmpty(); }
    };
    using Done = std::function<void(const Outcome &)>;

    UpdateFetch(QNetworkAccessManager &network, Scheduler &scheduler, QObject *parent = nullptr);
    ~UpdateFetch() override;

    // `done` runs once, later, on the main thread (at once for an address that is not http(s)),
    // unless another start() or the destructor comes first.
    void start(const QUrl &url, Done done);
    bool running() const { return m_reply != nullptr; }

    // The server's whole answer arrived, whatever its status.
    static bool serverAnswered(const QNetworkReply &reply);

private:
    void dropCurrent();
    void finish(std::uint64_t generation, Outcome outcome);
    void takeBody(std::uint64_t generation);
    // The reply has finished: its answer, or why there is none.
    void takeAnswer(std::uint64_t generation);
    void timeOut(std::uint64_t generation);

    QNetworkAccessManager &m_network;
    WorkItem m_timeout;
    QPointer<QNetworkReply> m_reply;
    std::uint64_t m_generation = 0;
    QByteArray m_body;
    Done m_done;
};

} // namespace qv
