/*
 * Serves canned HTTP replies on the loopback interface. Each connection's bytes are buffered until
 * the header's blank line. The path is then taken from the request line, recorded and signalled,
 * and the request is either answered at once or parked in `m_held` until `releaseOldest`. Every
 * answer writes the whole reply and closes the connection.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>

namespace qv::test {

namespace {
// The reason phrase for the status line; any status not listed here gets "Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system choose a free port; `port()` reads the one chosen.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

QString LocalHttpServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void LocalHttpServer::setReply(const QString &path, int status, const QByteArray &body, bool announceLength)
{
    // Inserting again for the same path replaces the earlier reply.
    m_replies.insert(path, Reply{status, body, announceLength, QByteArrayLiteral("application/octet-stream"), {}});
}

void LocalHttpServer::setPage(const QString &path, const QByteArray &html)
{
    m_replies.insert(path, Reply{200, html, true, QByteArrayLiteral("text/html; charset=utf-8"), {}});
}

void LocalHttpServer::setRedirect(const QString &path, const QByteArray &location)
{
    m_replies.insert(path, Reply{302, QByteArrayLiteral("moved"), true, QByteArrayLiteral("text/plain"), location});
}

// Turning holding off affects only requests that arrive later; requests already held wait for
// `releaseOldest`.
void LocalHttpServer::setHeld(const QString &path, bool held) { m_heldPaths.insert(path, held); }

bool LocalHttpServer::releaseOldest()
{
    // Held entries whose socket has since been deleted read as null through the QPointer and are
    // dropped without an answer.
    while (!m_held.isEmpty()) {
        const Held held = m_held.takeFirst();
        if (held.socket) {
            answer(held.socket, held.path);
            return true;
        }
    }
    return false;
}

int LocalHttpServer::liveHeldCount() const
{
    int n = 0;
    for (const Held &held : m_held)
        n += held.socket ? 1 : 0;
    return n;
}

void LocalHttpServer::onNewConnection()
{
    // Each socket is parented to the server and deleted after the client disconnects. When it is
    // destroyed, its partial request buffer is dropped.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
    }
}

void LocalHttpServer::onReadable(QTcpSocket *socket)
{
    // Bytes build up across readyRead signals until the blank line that ends the header arrives.
    // Any request body is never read.
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // "GET /path HTTP/1.1"
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    // The buffer is dropped before answering, so later bytes on the same socket would start a
    // fresh request.
    m_pending.remove(socket);
    // A request line without a second word gives an empty path.
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    m_requests.append(path);
    emit requestReceived(path);
    if (m_heldPaths.value(path, false))
        m_held.append(Held{socket, path});
    else
        answer(socket, path);
}

void LocalHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    // A path with no reply set gets the default Reply: 404 with the body "not found".
    const Reply reply = m_replies.value(path);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    if (!reply.location.isEmpty())
        head += "Location: " + reply.location + "\r\n";
    // Without Content-Length, the client can only find the body's end when the connection closes.
    if (reply.announceLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + reply.body);
    socket->disconnectFromHost();
}

} // namespace qv::test
