#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace qv::test {

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the network tests: a canned status and
// body per path (404 for the rest), a count of the requests, and answers held back until the
// test releases them. Answers close the connection.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit LocalHttpServer(QObject *parent = nullptr);

    // "http://127.0.0.1:<port>"
    QString origin() const;
    quint16 port() const { return m_server.serverPort(); }

    // Without `announceLength` the body's end is the end of the connection (no Content-Length).
    void setReply(const QString &path, int status, const QByteArray &body, bool announceLength = true);
    // A page for a web view: sent as UTF-8 HTML.
    void setPage(const QString &path, const QByteArray &html);
    // A redirect (302) of `path` to `location`, which may name another host.
    void setRedirect(const QString &path, const QByteArray &location);
    // Requests for `path` get no answer until release(); with `held` false they are answered again.
    void setHeld(const QString &path, bool held);
    // Answers the oldest held request (with the reply set for its path now); false when none waits.
    bool releaseOldest();
    // Held requests whose connection the client has not closed.
    int liveHeldCount() const;

    int requestCount() const { return m_requests.size(); }
    int requestCount(const QString &path) const { return int(m_requests.count(path)); }
    QStringList requests() const { return m_requests; }

signals:
    void requestReceived(const QString &path);

private:
    struct Reply
    {
        int status = 404;
        QByteArray body = QByteArrayLiteral("not found");
        bool announceLength = true;
        QByteArray contentType = QByteArrayLiteral("application/octet-stream");
        QByteArray location;
    };
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QString path;
    };
    void onNewConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &path);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
    QHash<QString, bool> m_heldPaths;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<Held> m_held;
    QStringList m_requests;
};

} // namespace qv::test
