#include "UpdateFetch.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qv {

UpdateFetch::UpdateFetch(QNetworkAccessManager &network, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_network(network), m_timeout(scheduler)
{
}

UpdateFetch::~UpdateFetch() { dropCurrent(); }

void UpdateFetch::dropCurrent()
{
    ++m_generation;
    m_stage = Stage::Idle;
    m_timeout.cancel();
    m_body.clear();
    m_done = nullptr;
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void UpdateFetch::start(const QUrl &url, Done done)
{
    dropCurrent();
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        done(Outcome{{}, QStringLiteral("invalid address")});
        return;
    }
    const std::uint64_t generation = m_generation;
    m_done = std::move(done);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt's default, stated: a redirect never leads from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    // Qt stops reading from the socket while this much is waiting for us.
    reply->setReadBufferSize(MaxBodyBytes + 1);
    m_reply = reply;
    m_stage = Stage::Connecting;

    // The stages as Qt's network thread reports them. A redirect may open a new connection: it
    // gets its own allowance, as its request does.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this, generation] {
        if (generation == m_generation && m_stage == Stage::Answer)
            enterStage(generation, Stage::Connecting);
    });
    // Qt writes the request the moment the handshake is done, on its own thread.
    connect(reply, &QNetworkReply::encrypted, this, [this, generation] { enterStage(generation, Stage::Answer); });
    connect(reply, &QNetworkReply::requestSent, this, [this, generation] { enterStage(generation, Stage::Answer); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, generation, reply] {
        // The answer has begun, so the request went out, whether or not that was reported.
        if (generation == m_generation && m_stage == Stage::Connecting)
            enterStage(generation, Stage::Answer);
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > MaxBodyBytes)
            finish(generation, Outcome{{}, QStringLiteral("reply larger than 1 MiB")});
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, generation] { takeBody(generation); });
    connect(reply, &QNetworkReply::finished, this, [this, generation] { takeAnswer(generation); });
    // The connection's allowance counts from when Qt starts the request. Qt does that from the
    // event loop, which a busy start-up (the window being built) may not reach for seconds: on
    // the scheduler's clock alone, that wait would count against the server. The call queued
    // here runs just after Qt's own start of the request.
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation && m_stage == Stage::Connecting && !m_timeout.isArmed())
                enterStage(generation, Stage::Connecting);
        },
        Qt::QueuedConnection);
}

void UpdateFetch::enterStage(std::uint64_t generation, Stage stage)
{
    if (generation != m_generation || !m_reply)
        return;
    m_stage = stage;
    m_timeout.arm(stage == Stage::Answer ? TimeoutSeconds : ConnectSeconds, [this, generation] { timeOut(generation); });
}

void UpdateFetch::takeAnswer(std::uint64_t generation)
{
    if (generation != m_generation || !m_reply)
        return;
    const QNetworkReply &reply = *m_reply;
    if (!serverAnswered(reply)) {
        finish(generation, Outcome{{}, reply.errorString()});
        return;
    }
    takeBody(generation);
    if (generation != m_generation)
        return;
    // With an error status Qt keeps the status's error and may not report the stream that
    // broke off after it: the announced length tells.
    bool known = false;
    const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    const bool compressed = !reply.rawHeader("Content-Encoding").isEmpty();
    if (known && !compressed && m_body.size() < announced) {
        finish(generation, Outcome{{}, QStringLiteral("answer cut short")});
        return;
    }
    finish(generation, Outcome{m_body, {}});
}

void UpdateFetch::timeOut(std::uint64_t generation)
{
    if (generation != m_generation || !m_reply)
        return;
    // On a busy main thread the time-out can come due before the reply's own signals, with the
    // answer already in: Qt's network thread has handed it over and the hand-over waits in the
    // event queue behind the timer. What waits for this reply is delivered now (its finished
    // signal takes the answer as usual), so an answer that arrived is never counted as none.
    // The same holds for the reports of the stages: a request that went out a moment ago gets
    // the server's full time.
    QCoreApplication::sendPostedEvents(m_reply.data(), QEvent::MetaCall);
    if (generation != m_generation || !m_reply)
        return;
    // Finished, its signal not yet handled (the time-out ran first within the same moment).
    if (m_reply->isFinished()) {
        takeAnswer(generation);
        return;
    }
    // A stage began just now, with an allowance of its own.
    if (m_timeout.isArmed())
        return;
    finish(generation, Outcome{{}, stageFailure()});
}

QString UpdateFetch::stageFailure() const
{
    const QUrl url = m_reply->url();
    const QString server = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    if (m_stage == Stage::Connecting) {
        // Qt does not report the end of the TCP connection apart from the handshake's.
        const QString failure = url.scheme() == QLatin1String("https")
            ? QStringLiteral("no secure connection to %1 within %2 s (the connection or its TLS handshake did not finish)")
            : QStringLiteral("no connection to %1 within %2 s");
        return failure.arg(server).arg(ConnectSeconds);
    }
    // The status line came, the rest did not: the server answers, too slowly.
    const bool answering = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QString failure = answering ? QStringLiteral("the answer from %1 was not complete within %2 s")
                                      : QStringLiteral("no answer from %1 within %2 s");
    return failure.arg(server).arg(TimeoutSeconds);
}

bool UpdateFetch::serverAnswered(const QNetworkReply &reply)
{
    // Qt turns an error status (404, 500, ...) into an error of its own, in the content, protocol
    // and server ranges. The network and proxy ranges (below 200) and a broken HTTP stream mean
    // the answer never arrived whole: refused, reset mid-body, redirected too often.
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return true;
    return error >= QNetworkReply::ContentAccessDenied && error != QNetworkReply::ProtocolFailure;
}

void UpdateFetch::takeBody(std::uint64_t generation)
{
    if (generation != m_generation || !m_reply)
        return;
    m_body += m_reply->readAll();
    if (m_body.size() > MaxBodyBytes)
        finish(generation, Outcome{{}, QStringLiteral("reply larger than 1 MiB")});
}

void UpdateFetch::finish(std::uint64_t generation, Outcome outcome)
{
    if (generation != m_generation)
        return;
    Done done = std::move(m_done);
    dropCurrent();
    if (done)
        done(outcome);
}

} // namespace qv
