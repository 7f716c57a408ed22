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
// 1 MiB of body. The server has 10 s (on the app's clock) from when the request went out to
// answer it whole; making the connection (with its TLS handshake) before that has an allowance
// of its own, so that a slow start on our side is never taken for the server's silence. Whatever
// the server answered counts, error statuses included (the caller judges the body); only a
// transport failure gives none. Starting another fetch aborts the one running, which then reports
// nothing, so a slow old answer can never overtake a newer question. Everything happens on the
// main thread.
class UpdateFetch : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBodyBytes = 1024 * 1024;
    static constexpr double TimeoutSeconds = 10.0;
    // Connecting and the TLS handshake run on Qt's network thread. A start-up that keeps every
    // core busy (the window being built, other programs) can stretch a handshake that takes
    // milliseconds when idle to well over 10 s; 30 s covers that, and a host that cannot be
    // reached at all still fails the check in reasonable time (a refused connection fails at
    // once).
    static constexpr double ConnectSeconds = 30.0;

    // How far the fetch has come: the allowance running is that of its stage.
    enum class Stage {
        Idle,       // no fetch
        Connecting, // the connection, and for https its TLS handshake, not yet made
        Answer,     // the request has gone out: the server's turn
    };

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
    Stage stage() const { return m_reply ? m_stage : Stage::Idle; }

    // The server's whole answer arrived, whatever its status.
    static bool serverAnswered(const QNetworkReply &reply);

private:
    void dropCurrent();
    void finish(std::uint64_t generation, Outcome outcome);
    void takeBody(std::uint64_t generation);
    // The reply has finished: its answer, or why there is none.
    void takeAnswer(std::uint64_t generation);
    void timeOut(std::uint64_t generation);
    void enterStage(std::uint64_t generation, Stage stage);
    QString stageFailure() const;

    QNetworkAccessManager &m_network;
    WorkItem m_timeout;
    QPointer<QNetworkReply> m_reply;
    std::uint64_t m_generation = 0;
    Stage m_stage = Stage::Idle;
    QByteArray m_body;
    Done m_done;
};

} // namespace qv
