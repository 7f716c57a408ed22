/*
 * Tests AutoUpdateChecker and FirmwareUpdateChecker against a LocalHttpServer, a raw or TLS
 * QTcpServer, or a fake network manager whose replies the test feeds by hand. Each test starts a
 * check, waits for checkFinished through finished() or moves the ManualScheduler, then checks
 * updateAvailable, the parsed version or link, the request log and the lines logged under the
 * "update" category. HandOverNetwork and HandedOverReply let a test emit Qt's reply signals and
 * queue an answer in a chosen order against the clock, which is how the time-out stages are pinned
 * down. HeldHandshakeServer holds real TLS handshakes until released. Install tests replace the
 * opener and terminator with lambdas that only record the call.
 */
#include "AutoUpdateChecker.h"
#include "FirmwareUpdateChecker.h"
#include "LocalHttpServer.h"
#include "LogCapture.h"
#include "Scheduler.h"
#include "TestSupport.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace qv;
using qv::test::LocalHttpServer;
using qv::test::LogCapture;

namespace {

const QString ManifestPath = QString::fromLatin1(AutoUpdateChecker::ManifestPath);
const QString VersionPath = QString::fromLatin1(FirmwareUpdateChecker::VersionFilePath);

// Builds a minimal property list with one item whose metadata bundle-version is the given text.
// Other rows edit this text with replace() to add a download-page key, truncate it or change the
// version's type.
QByteArray manifest(const QByteArray &version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>items</key><array><dict>"
           "<key>metadata</key><dict><key>bundle-version</key><string>" + version + "</string></dict>"
           "</dict></array></dict></plist>\n";
}

// A body just over the 1 MiB limit that would otherwise read well.
QByteArray oversized(const QByteArray &body)
{
    // Pads with spaces to MaxBodyBytes + 1 bytes in all. For example, a 200-byte body gets
    // MaxBodyBytes - 199 spaces, so the reply is one byte over the limit while its content would
    // still parse. The body must be no longer than MaxBodyBytes + 1.
    return body + QByteArray(UpdateFetch::MaxBodyBytes + 1 - body.size(), ' ');
}

// Counts captured lines in the "update" category, whatever their level or text. A failed check is
// expected to add exactly one.
int updateLines(const LogCapture &log)
{
    int n = 0;
    for (const LogCapture::Line &l : log.lines())
        n += l.category == QLatin1String("update") ? 1 : 0;
    return n;
}

// The checkers on the manual clock, talking to a local server only.
struct Rig
{
    // The checkers take their time-outs from this scheduler, which the tests move with advance().
    ManualScheduler scheduler;
    LocalHttpServer server;
    QNetworkAccessManager network;
    // Keeps requests on the loopback server even when the environment sets a proxy.
    Rig() { network.setProxy(QNetworkProxy::NoProxy); }
};

// A reply whose answer reaches the main thread through its event queue, as Qt's network thread
// hands it over: the test decides when it is queued.
class HandedOverReply : public QNetworkReply
{
public:
    // Opened read-only at once, so the checker can read from it as soon as bytes are handed over.
    // No socket is ever involved.
    HandedOverReply(const QNetworkRequest &request, QObject *parent) : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
    }
    // The whole answer, queued for the main thread.
    void handOver(int status, const QByteArray &body)
    {
        // The queued call delivers nothing until the event loop or sendPostedEvents(MetaCall)
        // runs, so the answer can sit in the event queue behind a due timer. Inside the call the
        // body is stored before metaDataChanged, readyRead and finished are emitted, so a reader
        // on readyRead sees all of it.
        QMetaObject::invokeMethod(
            this,
            [this, status, body] {
                m_body = body;
                setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
                setHeader(QNetworkRequest::ContentLengthHeader, body.size());
                emit metaDataChanged();
                emit readyRead();
                setFinished(true);
                emit finished();
            },
            Qt::QueuedConnection);
    }
    // The status and headers of an answer of `length` bytes, and nothing more.
    void handOverHead(int status, qint64 length)
    {
        // Sets only the status and a Content-Length of length bytes, and never emits readyRead or
        // finished. The reply stays open with its body owed, and only the checker's time-out ends
        // the check.
        QMetaObject::invokeMethod(
            this,
            [this, status, length] {
                setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
                setHeader(QNetworkRequest::ContentLengthHeader, length);
                emit metaDataChanged();
            },
            Qt::QueuedConnection);
    }
    // Aborting does nothing here, so an answer queued earlier still reaches the checker after it
    // gives up. The tests use this to show that a late answer changes nothing.
    void abort() override {}
    bool isSequential() const override { return true; }
    // Unread bytes of m_body plus whatever QIODevice has buffered itself.
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    // Copies up to maxSize unread bytes and moves m_read on. It returns 0 once everything is read,
    // and before handOver() stores a body.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_body.size()) - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

// Answers every request with a HandedOverReply and keeps the latest in last. QPointer clears
// itself if the reply is deleted, so QVERIFY(last) also checks that the reply still exists.
class HandOverNetwork : public QNetworkAccessManager
{
public:
    QPointer<HandedOverReply> last;

protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        auto *reply = new HandedOverReply(request, this);
        last = reply;
        return reply;
    }
};

QByteArray readFixture(const QString &name)
{
    // Fixture files are resolved through the test data directory. An unreadable file yields an
    // empty array, which ready() then reports as a null certificate or key.
    QFile file(qv::test::dataPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An https server on 127.0.0.1 whose TLS handshakes wait until the test lets them go: the
// connection is made (the kernel accepts it), the client's hello waits unread. Every request is
// answered with `body`, unless the answers are held too. Its certificate (for 127.0.0.1, valid
// 2000 to 2125) is trusted by the client for as long as the server lives.
class HeldHandshakeServer : public QTcpServer
{
public:
    QByteArray body;
    bool holdAnswers = false;
    // Requests whose headers were read in full, counted whether or not they were answered.
    int requests = 0;

    // Adds the fixture certificate as a CA to the process-wide default TLS configuration, so the
    // test's QNetworkAccessManager accepts it. The previous default is kept for the destructor to
    // restore. Listening on port 0 takes any free port, which origin() reads back.
    HeldHandshakeServer()
    {
        m_certificate = QSslCertificate(readFixture(QStringLiteral("update-server-cert.pem")));
        m_key = QSslKey(readFixture(QStringLiteral("update-server-key.pem")), QSsl::Ec);
        m_clientDefault = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = m_clientDefault;
        trusting.addCaCertificate(m_certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        listen(QHostAddress::LocalHost, 0);
    }
    ~HeldHandshakeServer() override { QSslConfiguration::setDefaultConfiguration(m_clientDefault); }
    bool ready() const { return !m_certificate.isNull() && !m_key.isNull() && isListening(); }
    QString origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
    int waitingHandshakes() const { return int(m_waiting.size()); }

    void releaseHandshakes()
    {
        // Takes the waiting descriptors and empties the list in one step, so a second call starts
        // no socket twice. Each connection gets a server-side QSslSocket only now, so until this
        // call the client's hello sits unread.
        for (const qintptr descriptor : std::exchange(m_waiting, {})) {
            auto *socket = new QSslSocket(this);
            socket->setSocketDescriptor(descriptor);
            socket->setLocalCertificate(m_certificate);
            socket->setPrivateKey(m_key);
            connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                // Answers only once the blank line that ends the headers has come. A GET carries
                // no body to wait for.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                ++requests;
                if (holdAnswers)
                    return;
                // Announcing the length and then disconnecting ends the exchange, so the client
                // has a complete answer.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                              + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            socket->startServerEncryption();
        }
    }

protected:
    // Keeps the raw descriptor instead of creating a socket. Nothing reads the client's hello, so
    // its handshake stalls.
    void incomingConnection(qintptr descriptor) override { m_waiting << descriptor; }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
    QSslConfiguration m_clientDefault;
    QList<qintptr> m_waiting;
};

// Waits for the check in flight to end; returns whether it succeeded.
template <typename Checker>
bool finished(Checker &checker)
{
    QSignalSpy spy(&checker, &Checker::checkFinished);
    // A 10 s real-time wait. The spy exists only from this call on, so the check must still be
    // running when it is called.
    if (!spy.wait(10000))
        return false;
    return spy.first().first().toBool();
}

} // namespace

class TestUpdateCheckers : public QObject
{
    Q_OBJECT
private slots:
    void appCheck_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("available");
        // Compared by number per component: 1.10 is newer than 1.9, though it sorts lower as text.
        QTest::newRow("1.10 over 1.9") << "1.9" << QByteArray("1.10") << 200 << true;
        QTest::newRow("equal clears") << "1.10" << QByteArray("1.10") << 200 << false;
        QTest::newRow("lower clears") << "2.0" << QByteArray("1.99") << 200 << false;
        // An installed "0" counts as older than any offered version, here 0.0.1.
        QTest::newRow("no installed version") << "0" << QByteArray("0.0.1") << 200 << true;
        // The body is read whatever the status: a manifest is a manifest.
        QTest::newRow("server error status") << "1.0" << QByteArray("3.0") << 500 << true;
        QTest::newRow("not found status") << "1.0" << QByteArray("3.0") << 404 << true;
        QTest::newRow("error status, not newer") << "3.0" << QByteArray("3.0") << 503 << false;
    }
    // remoteVersion takes the offered version whether or not it is newer.
    void appCheck()
    {
        QFETCH(QString, installed);
        QFETCH(QByteArray, offered);
        QFETCH(int, status);
        QFETCH(bool, available);
        Rig rig;
        AutoUpdateChecker checker(rig.server.origin(), installed, rig.network, rig.scheduler);
        // The flag starts at the opposite of the expected value, so each row shows that the check
        // set it rather than left it.
        checker.setUpdateAvailable(!available);
        rig.server.setReply(ManifestPath, status, manifest(offered));
        checker.check();
        QVERIFY(finished(checker));
        QCOMPARE(checker.updateAvailable(), available);
        QCOMPARE(checker.remoteVersion(), QString::fromLatin1(offered));
        // Exactly one request, to the manifest path, whatever the row.
        QCOMPARE(rig.server.requests(), QStringList{ManifestPath});
    }

    // Every row is a reply the checker must reject. They cover content that is not the expected
    // property list, a version given as a number, error statuses with pages that are not
    // manifests, and bodies one byte over MaxBodyBytes.
    void appCheckBadReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("announceLength");
        QTest::newRow("not a property list") << 200 << QByteArray("version=3.0") << true;
        QTest::newRow("html") << 200 << QByteArray("<!DOCTYPE html><html><body>Maintenance</body></html>") << true;
        QTest::newRow("empty body") << 200 << QByteArray() << true;
        QTest::newRow("truncated") << 200 << manifest("3.0").left(120) << true;
        QTest::newRow("version a number") << 200 << manifest("3.0").replace("<string>3.0</string>", "<integer>3</integer>") << true;
        QTest::newRow("server error page") << 500 << QByteArray("<html><body>Internal Server Error</body></html>") << true;
        QTest::newRow("not found") << 404 << QByteArray("not found") << true;
        QTest::newRow("over 1 MiB") << 200 << oversized(manifest("3.0")) << true;
        // Without a Content-Length the size cannot be judged from the headers, so the limit must
        // also hold while the body is read.
        QTest::newRow("over 1 MiB, no length") << 200 << oversized(manifest("3.0")) << false;
    }
    // A failed check changes nothing, also after a good one, and leaves one log line.
    void appCheckBadReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, announceLength);
        Rig rig;
        AutoUpdateChecker checker(rig.server.origin(), QStringLiteral("1.0"), rig.network, rig.scheduler);
        // A good check first, so the test can show that a failed one keeps the earlier result
        // (available, version 1.5) rather than clearing it.
        rig.server.setReply(ManifestPath, 200, manifest("1.5"));
        checker.check();
        QVERIFY(finished(checker));
        QVERIFY(checker.updateAvailable());

        rig.server.setReply(ManifestPath, status, body, announceLength);
        LogCapture log;
        QSignalSpy availableSpy(&checker, &AutoUpdateChecker::updateAvailableChanged);
        QSignalSpy versionSpy(&checker, &AutoUpdateChecker::remoteVersionChanged);
        checker.check();
        QVERIFY(!finished(checker));
        QVERIFY(checker.updateAvailable());
        QCOMPARE(checker.remoteVersion(), QStringLiteral("1.5"));
        QCOMPARE(availableSpy.count(), 0);
        QCOMPARE(versionSpy.count(), 0);
        QCOMPARE(updateLines(log), 1);
    }

    // Listening and then closing picks a free port that nobody serves, so both connections are
    // refused. Both checks fail and log one line each, and the firmware link keeps its initial
    // value built from the origin.
    void refusedConnection()
    {
        Rig rig;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        AutoUpdateChecker app(origin, QStringLiteral("1.0"), rig.network, rig.scheduler);
        FirmwareUpdateChecker firmware(origin, rig.network, rig.scheduler);
        LogCapture log;
        app.check();
        QVERIFY(!finished(app));
        firmware.check(QStringLiteral("1.9"));
        QVERIFY(!finished(firmware));
        QVERIFY(!app.updateAvailable());
        QVERIFY(!firmware.updateAvailable());
        QCOMPARE(firmware.firmwareDownloadURL(), origin + QStringLiteral("/firmware/v1.10/qor7_esp32.bin"));
        QCOMPARE(updateLines(log), 2);
    }

    // An answer that breaks off before its announced end is a transport failure, whatever its
    // status: the part that came is not read.
    void answerCutShort_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("ok") << 200;
        QTest::newRow("server error") << 500;
    }
    void answerCutShort()
    {
        QFETCH(int, status);
        Rig rig;
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        // A raw server that reads the request and then announces 100 more bytes than it sends
        // before closing. The reply ends short of its Content-Length, with the whole manifest
        // already received.
        connect(&raw, &QTcpServer::newConnection, &raw, [&raw, status] {
            QTcpSocket *socket = raw.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, status] {
                socket->readAll();
                const QByteArray body = manifest("3.0");
                socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: "
                              + QByteArray::number(body.size() + 100) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        });
        AutoUpdateChecker checker(QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort()), QStringLiteral("1.0"),
                                  rig.network, rig.scheduler);
        LogCapture log;
        checker.check();
        QVERIFY(!finished(checker));
        QVERIFY(!checker.updateAvailable());
        // Nothing of the partial body was taken: the version stays empty.
        QVERIFY(checker.remoteVersion().isEmpty());
        QCOMPARE(updateLines(log), 1);
    }

    // An address with a blank in its scheme cannot be requested. check() already reports failure
    // by the time it returns, so the spy holds one signal without waiting, and checking is false.
    void invalidAddress()
    {
        Rig rig;
        AutoUpdateChecker checker(QStringLiteral("ht tp://no where"), QStringLiteral("1.0"), rig.network, rig.scheduler);
        QSignalSpy spy(&checker, &AutoUpdateChecker::checkFinished);
        checker.check();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!checker.checking());
        QVERIFY(!checker.updateAvailable());
    }

    // A server that never answers is given up after 10 s on the app's clock.
    void timeOut()
    {
        Rig rig;
        rig.server.setHeld(ManifestPath, true);
        rig.server.setHeld(VersionPath, true);
        AutoUpdateChecker app(rig.server.origin(), QStringLiteral("1.0"), rig.network, rig.scheduler);
        FirmwareUpdateChecker firmware(rig.server.origin(), rig.network, rig.scheduler);
        QSignalSpy appSpy(&app, &AutoUpdateChecker::checkFinished);
        QSignalSpy firmwareSpy(&firmware, &FirmwareUpdateChecker::checkFinished);
        QSignalSpy requests(&rig.server, &LocalHttpServer::requestReceived);
        LogCapture log;
        app.check();
        firmware.check(QStringLiteral("1.9"));
        // Both requests reached the server, which holds them unanswered.
        QTRY_COMPARE(requests.count(), 2);
        // Qt's report that the request went out comes from its network thread.
        QTRY_VERIFY(app.fetchStage() == UpdateFetch::Stage::Answer);
        QTRY_VERIFY(firmware.fetchStage() == UpdateFetch::Stage::Answer);

        // 9.9 s leaves both checks running. 0.2 s more passes 10 s, and each ends with a failure
        // and one log line naming the stage.
        rig.scheduler.advance(9.9);
        QVERIFY(app.checking());
        QVERIFY(firmware.checking());
        QCOMPARE(appSpy.count() + firmwareSpy.count(), 0);
        rig.scheduler.advance(0.2);
        QVERIFY(!app.checking());
        QVERIFY(!firmware.checking());
        QCOMPARE(appSpy.count(), 1);
        QCOMPARE(appSpy.first().first().toBool(), false);
        QCOMPARE(firmwareSpy.count(), 1);
        QCOMPARE(updateLines(log), 2);
        const QString noAnswer = QStringLiteral("no answer from %1 within 10 s").arg(rig.server.origin());
        QCOMPARE(log.count(QStringLiteral("App update check failed: ") + noAnswer, std::nullopt, QStringLiteral("update")), 1);
        QCOMPARE(log.count(QStringLiteral("Firmware update check failed: ") + noAnswer, std::nullopt, QStringLiteral("update")), 1);
        QVERIFY(!app.updateAvailable());
        QVERIFY(!firmware.updateAvailable());
    }

    // A busy start-up (the window being built on a loaded machine) may keep the event loop, and
    // with it the sending of the request, waiting for longer than the time-out: the time-out
    // counts from when the request goes out, so a server that answers at once is heard.
    void timeOutCountsFromTheRequest()
    {
        Rig rig;
        rig.server.setReply(ManifestPath, 200, manifest("3.0"));
        rig.server.setReply(VersionPath, 200, "latest firmware version: 2.0\nlink: https://fw.example.org/new.bin");
        AutoUpdateChecker app(rig.server.origin(), QStringLiteral("1.0"), rig.network, rig.scheduler);
        FirmwareUpdateChecker firmware(rig.server.origin(), rig.network, rig.scheduler);
        QSignalSpy appSpy(&app, &AutoUpdateChecker::checkFinished);
        QSignalSpy firmwareSpy(&firmware, &FirmwareUpdateChecker::checkFinished);
        LogCapture log;
        app.check();
        firmware.check(QStringLiteral("1.9"));
        // The GUI thread is blocked: the clock runs on, the event loop does not.
        rig.scheduler.advance(3 * UpdateFetch::TimeoutSeconds);
        QVERIFY(app.checking());
        QVERIFY(firmware.checking());
        QTRY_COMPARE(appSpy.count(), 1);
        QTRY_COMPARE(firmwareSpy.count(), 1);
        QCOMPARE(appSpy.first().first().toBool(), true);
        QCOMPARE(firmwareSpy.first().first().toBool(), true);
        QVERIFY(app.updateAvailable());
        QVERIFY(firmware.updateAvailable());
        QCOMPARE(updateLines(log), 0);
    }

    // On a loaded machine the time-out can come due after the answer arrived but before the
    // reply's signal is handled: the answer is in the event queue behind the timer, or the reply
    // has finished and the time-out runs before its finished signal reaches the check. The
    // answer is taken, once; the log blames no server. A server that sent the head of its answer
    // and not the rest is given up, but not as one that never answered.
    void answerArrivedBeforeTheTimeOut_data()
    {
        // The "queued" rows use the hand-over manager and post the whole answer, "finished" uses
        // the real manager and server, and "head" posts only the status and headers.
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<QString>("arrival");
        for (bool firmware : {false, true}) {
            const char *check = firmware ? "firmware" : "app";
            QTest::addRow("%s, answer waiting in the event queue", check) << firmware << "queued";
            QTest::addRow("%s, reply finished, its signal not yet handled", check) << firmware << "finished";
            QTest::addRow("%s, only the head of the answer came", check) << firmware << "head";
        }
    }
    void answerArrivedBeforeTheTimeOut()
    {
        QFETCH(bool, firmware);
        QFETCH(QString, arrival);
        const bool whole = arrival != QLatin1String("head");
        Rig rig;
        HandOverNetwork handOver;
        // Only the "finished" row talks to the local server. The others never leave the process.
        QNetworkAccessManager &network = arrival == QLatin1String("finished") ? rig.network : handOver;
        const QByteArray body = firmware ? QByteArray("latest firmware version: 2.0\nlink: https://fw.example.org/new.bin")
                                         : manifest("3.0");
        rig.server.setReply(firmware ? VersionPath : ManifestPath, 200, body);
        AutoUpdateChecker app(rig.server.origin(), QStringLiteral("1.0"), network, rig.scheduler);
        FirmwareUpdateChecker firmwareChecker(rig.server.origin(), network, rig.scheduler);
        auto spy = firmware ? std::make_unique<QSignalSpy>(&firmwareChecker, &FirmwareUpdateChecker::checkFinished)
                            : std::make_unique<QSignalSpy>(&app, &AutoUpdateChecker::checkFinished);
        LogCapture log;
        // Counts forced time-outs, so the finished handler below forces one only the first time.
        int timeOutsRun = 0;
        // Moves the clock TimeoutSeconds + 1 on, so the checker's time-out is due at once.
        const auto timeOutComesDue = [&] {
            ++timeOutsRun;
            rig.scheduler.advance(UpdateFetch::TimeoutSeconds + 1.0);
        };
        // The manager hears of a finished reply before the reply's other listeners do.
        connect(&rig.network, &QNetworkAccessManager::finished, &rig.network, [&] {
            if (timeOutsRun == 0)
                timeOutComesDue();
        });
        if (firmware)
            firmwareChecker.check(QStringLiteral("1.9"));
        else
            app.check();
        if (&network == &handOver) {
            QVERIFY(handOver.last);
            // Qt starts the request and sends it: the server's time starts counting.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            emit handOver.last->requestSent();
            // The answer, whole or head only, is queued but not delivered. The time-out forced
            // next runs while it still waits in the event queue.
            if (whole)
                handOver.last->handOver(200, body);
            else
                handOver.last->handOverHead(200, body.size());
            timeOutComesDue();
        } else {
            // With the real manager, waits until the finished handler has forced the time-out.
            QTRY_COMPARE(timeOutsRun, 1);
        }
        // The check has ended exactly once: with success when the whole answer had come, and with
        // failure when only the head had.
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->first().first().toBool(), whole);
        // Whatever of the reply was still to be handled changes nothing.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Twice the time-out on the clock must not bring a second checkFinished.
        rig.scheduler.advance(2 * UpdateFetch::TimeoutSeconds);
        QCOMPARE(spy->count(), 1);
        QCOMPARE(firmware ? firmwareChecker.updateAvailable() : app.updateAvailable(), whole);
        QVERIFY(!(firmware ? firmwareChecker.checking() : app.checking()));
        const QStringList said = log.linesOf(QStringLiteral("update"));
        if (whole) {
            QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        } else {
            // A head without a body is reported as an incomplete answer, not as a server that
            // never answered.
            const QString line = QStringLiteral("other %1 update check failed: the answer from %2 was not complete within 10 s")
                                     .arg(firmware ? QStringLiteral("Firmware") : QStringLiteral("App"), rig.server.origin());
            QCOMPARE(said, QStringList{line});
        }
    }

    // The server's 10 s count from when the request went out. Connecting, with the TLS handshake
    // of an https address, has 30 s of its own: on a busy start-up the handshake alone can take
    // longer than the server's time. The log says which stage did not finish and how long it
    // was given. Each step is what Qt's network thread reports, or the clock moving on.
    void stagesOfTheFetch_data()
    {
        // steps is a script for stagesOfTheFetch. "connecting", "encrypted" and "sent" emit the
        // reply's signals, "wait N" moves the clock N seconds, "answer" delivers the body, and
        // "checking" asserts that the check still runs with no result. In the redirect row, the
        // first request waits 5 s. A new connecting then starts a fresh 30 s allowance, so at 20 s
        // the check still runs. The second sent starts a fresh 10 s, which 9.9 + 0.2 exceeds.
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("failure"); // empty: the answer is taken; %1: the server
        const QString noAnswer = QStringLiteral("no answer from %1 within 10 s");
        for (bool firmware : {false, true}) {
            const char *check = firmware ? "firmware" : "app";
            QTest::addRow("%s, handshake done after 12 s, then an answer at once", check)
                << firmware << "https" << QStringList{"connecting", "wait 12", "checking", "encrypted", "sent", "answer"}
                << QString();
            QTest::addRow("%s, request taken after a slow handshake, never answered", check)
                << firmware << "https"
                << QStringList{"connecting", "wait 12", "encrypted", "sent", "wait 9.9", "checking", "wait 0.2"} << noAnswer;
            QTest::addRow("%s, answer after 9.9 s", check)
                << firmware << "https" << QStringList{"connecting", "encrypted", "sent", "wait 9.9", "answer"} << QString();
            QTest::addRow("%s, handshake never done", check)
                << firmware << "https" << QStringList{"connecting", "wait 29.9", "checking", "wait 0.2"}
                << QStringLiteral("no secure connection to %1 within 30 s (the connection or its TLS handshake did not finish)");
            QTest::addRow("%s, plain connection never made", check)
                << firmware << "http" << QStringList{"connecting", "wait 29.9", "checking", "wait 0.2"}
                << QStringLiteral("no connection to %1 within 30 s");
            // A redirect to another host: the new connection has its own allowance, then its request.
            QTest::addRow("%s, redirect to a slow new connection", check)
                << firmware << "https"
                << QStringList{"connecting", "encrypted", "sent", "wait 5", "connecting", "wait 20", "checking", "encrypted",
                               "sent", "wait 9.9", "checking", "wait 0.2"}
                << noAnswer;
        }
    }
    void stagesOfTheFetch()
    {
        QFETCH(bool, firmware);
        QFETCH(QString, scheme);
        QFETCH(QStringList, steps);
        QFETCH(QString, failure);
        // The host is never contacted: HandOverNetwork answers every request itself, and each
        // stage is simulated.
        ManualScheduler scheduler;
        HandOverNetwork network;
        const QString server = scheme + QStringLiteral("://updates.example.org");
        const QByteArray body = firmware ? QByteArray("latest firmware version: 2.0\nlink: https://fw.example.org/new.bin")
                                         : manifest("3.0");
        AutoUpdateChecker app(server, QStringLiteral("1.0"), network, scheduler);
        FirmwareUpdateChecker firmwareChecker(server, network, scheduler);
        auto spy = firmware ? std::make_unique<QSignalSpy>(&firmwareChecker, &FirmwareUpdateChecker::checkFinished)
                            : std::make_unique<QSignalSpy>(&app, &AutoUpdateChecker::checkFinished);
        const auto checking = [&] { return firmware ? firmwareChecker.checking() : app.checking(); };
        LogCapture log;
        if (firmware)
            firmwareChecker.check(QStringLiteral("1.9"));
        else
            app.check();
        QVERIFY(network.last);
        HandedOverReply &reply = *network.last;
        // Qt starts the request from the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("wait "))) {
                // The number after "wait " is taken as seconds, possibly fractional.
                scheduler.advance(step.mid(5).toDouble());
            } else if (step == QLatin1String("connecting")) {
                emit reply.socketStartedConnecting();
            } else if (step == QLatin1String("encrypted")) {
                emit reply.encrypted();
            } else if (step == QLatin1String("sent")) {
                emit reply.requestSent();
            } else if (step == QLatin1String("answer")) {
                reply.handOver(200, body);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            } else if (step == QLatin1String("checking")) {
                // When this fails, the logged update lines show which stage gave up.
                QVERIFY2(checking() && spy->isEmpty(), qPrintable(step + QLatin1String(" failed: ") + log.linesOf(QStringLiteral("update")).join(QLatin1Char('\n'))));
            } else {
                // A misspelt step fails the row rather than being skipped.
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->first().first().toBool(), failure.isEmpty());
        QVERIFY(!checking());
        QCOMPARE(firmware ? firmwareChecker.updateAvailable() : app.updateAvailable(), failure.isEmpty());
        const QStringList said = log.linesOf(QStringLiteral("update"));
        if (failure.isEmpty()) {
            QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        } else {
            const QString line = QStringLiteral("other %1 update check failed: ")
                                     .arg(firmware ? QStringLiteral("Firmware") : QStringLiteral("App"))
                + failure.arg(server);
            QCOMPARE(said, QStringList{line});
        }
        // Nothing more comes of it.
        scheduler.advance(60);
        QCOMPARE(spy->count(), 1);
    }

    // The same over a real TLS connection: the handshake waits 12 s on the app's clock (as it
    // does while the window is being built), then the server answers at once, or never.
    void slowHandshake_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("answer at once") << true;
        QTest::newRow("request taken, never answered") << false;
    }
    void slowHandshake()
    {
        QFETCH(bool, answers);
        // Without a TLS backend no https connection can be made, so the test is skipped.
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        ManualScheduler scheduler;
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        HeldHandshakeServer server;
        QVERIFY(server.ready());
        server.body = manifest("3.0");
        server.holdAnswers = !answers;
        AutoUpdateChecker checker(server.origin(), QStringLiteral("1.0"), network, scheduler);
        QSignalSpy spy(&checker, &AutoUpdateChecker::checkFinished);
        LogCapture log;
        checker.check();
        // The client has connected, and its hello waits unread at the server.
        QTRY_COMPARE(server.waitingHandshakes(), 1);
        // 12 s is past the server's 10 s but within the 30 s for connecting, so the check must
        // still run.
        scheduler.advance(12.0);
        QVERIFY(checker.checking());
        QCOMPARE(spy.count(), 0);
        server.releaseHandshakes();
        if (answers) {
            QTRY_COMPARE(spy.count(), 1);
            QCOMPARE(spy.first().first().toBool(), true);
            QVERIFY(checker.updateAvailable());
            QVERIFY(log.linesOf(QStringLiteral("update")).isEmpty());
            return;
        }
        // The request arrived and is held unanswered. Once Qt reports it sent, the 10 s start.
        QTRY_COMPARE(server.requests, 1);
        QTRY_VERIFY(checker.fetchStage() == UpdateFetch::Stage::Answer);
        scheduler.advance(9.9);
        QVERIFY(checker.checking());
        scheduler.advance(0.2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toBool(), false);
        QCOMPARE(log.linesOf(QStringLiteral("update")),
                 QStringList{QStringLiteral("other App update check failed: no answer from %1 within 10 s").arg(server.origin())});
    }

    void firmwareCheck_data()
    {
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("link"); // empty: the initial download address stays
        QTest::addColumn<int>("status");
        QTest::newRow("newer") << "1.9" << QByteArray("latest firmware version: 1.10\nlink: https://fw.example.org/v1.10/a.bin\n")
                               << true << "https://fw.example.org/v1.10/a.bin" << 200;
        // The body is read whatever the status.
        QTest::newRow("server error status") << "1.9" << QByteArray("latest firmware version: 1.10\nlink: https://fw.example.org/c.bin")
                                             << true << "https://fw.example.org/c.bin" << 500;
        // 1.10.3 against 1.10.1 is expected not to count as an update. The keys match in any
        // letter case, and CRLF line ends are read.
        QTest::newRow("same group") << "1.10.1" << QByteArray("Latest Firmware Version: 1.10.3\r\nLink: https://fw.example.org/b.bin\r\n")
                                    << false << "https://fw.example.org/b.bin" << 200;
        // Blanks and the line end around the revision are trimmed. With no link line, the initial
        // link stays.
        QTest::newRow("revision trimmed") << " 1.9\n" << QByteArray("LATEST FIRMWARE VERSION: 1.10") << true << "" << 200;
        QTest::newRow("link with colons kept as sent") << "1.9" << QByteArray("latest firmware version: 2.0\nlink: https://fw.example.org:8443/x:y?a=b&c=d")
                                                       << true << "https://fw.example.org:8443/x:y?a=b&c=d" << 200;
        // Kept as sent: whether it can be opened is decided when opening it.
        QTest::newRow("odd link kept") << "1.9" << QByteArray("latest firmware version: 2.0\nlink: file:///etc/passwd") << true
                                       << "file:///etc/passwd" << 200;
        // A revision or version without digits gives no update, and the link stays.
        QTest::newRow("revision without digits") << "Kalo" << QByteArray("latest firmware version: 2.0") << false << "" << 200;
        QTest::newRow("version without digits") << "1.9" << QByteArray("latest firmware version: soon") << false << "" << 200;
    }
    void firmwareCheck()
    {
        QFETCH(QString, revision);
        QFETCH(QByteArray, file);
        QFETCH(bool, available);
        QFETCH(QString, link);
        QFETCH(int, status);
        Rig rig;
        FirmwareUpdateChecker checker(rig.server.origin(), rig.network, rig.scheduler);
        const QString initialLink = checker.firmwareDownloadURL();
        QCOMPARE(initialLink, rig.server.origin() + QStringLiteral("/firmware/v1.10/qor7_esp32.bin"));
        // As in appCheck, the flag starts opposite to the expected value.
        checker.setUpdateAvailable(!available);
        rig.server.setReply(VersionPath, status, file);
        checker.check(revision);
        QVERIFY(finished(checker));
        QCOMPARE(checker.updateAvailable(), available);
        // An empty link column means the initial address, built from the origin, must remain.
        QCOMPARE(checker.firmwareDownloadURL(), link.isEmpty() ? initialLink : link);
        QCOMPARE(rig.server.requests(), QStringList{VersionPath});
    }

    void firmwareBadReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The link is not applied when the version is empty: a reply is taken whole or not at all.
        QTest::newRow("empty version, link not applied") << 200 << QByteArray("latest firmware version:\nlink: https://evil.example.org/x.bin");
        QTest::newRow("no version line") << 200 << QByteArray("link: https://evil.example.org/x.bin");
        QTest::newRow("empty body") << 200 << QByteArray();
        // The version line holds bytes that are not valid UTF-8, and the whole reply must be
        // rejected.
        QTest::newRow("invalid utf-8") << 200 << QByteArray("latest firmware version: 9.0\xff\xfe\nlink: https://evil.example.org/x.bin");
        QTest::newRow("error page") << 500 << QByteArray("<html><body>Internal Server Error</body></html>");
        QTest::newRow("not found") << 404 << QByteArray("not found");
        QTest::newRow("over 1 MiB") << 200 << oversized("latest firmware version: 9.0\nlink: https://evil.example.org/x.bin\n");
    }
    // A good check sets the flag and link first. Then each bad reply must change neither, emit
    // neither change signal and log exactly one line.
    void firmwareBadReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Rig rig;
        FirmwareUpdateChecker checker(rig.server.origin(), rig.network, rig.scheduler);
        rig.server.setReply(VersionPath, 200, "latest firmware version: 1.10\nlink: https://fw.example.org/good.bin");
        checker.check(QStringLiteral("1.9"));
        QVERIFY(finished(checker));
        QVERIFY(checker.updateAvailable());

        rig.server.setReply(VersionPath, status, body);
        LogCapture log;
        QSignalSpy availableSpy(&checker, &FirmwareUpdateChecker::updateAvailableChanged);
        QSignalSpy linkSpy(&checker, &FirmwareUpdateChecker::firmwareDownloadURLChanged);
        checker.check(QStringLiteral("1.9"));
        QVERIFY(!finished(checker));
        QVERIFY(checker.updateAvailable());
        QCOMPARE(checker.firmwareDownloadURL(), QStringLiteral("https://fw.example.org/good.bin"));
        QCOMPARE(availableSpy.count() + linkSpy.count(), 0);
        QCOMPARE(updateLines(log), 1);
    }

    // Revisions the checker is expected to skip without asking the server.
    void placeholderRevisions_data()
    {
        QTest::addColumn<QString>("revision");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  \t ";
        QTest::newRow("x") << "x";
        QTest::newRow("x with a blank") << "x ";
        QTest::newRow("Zuzaduz") << "Zuzaduz";
    }
    void placeholderRevisions()
    {
        QFETCH(QString, revision);
        Rig rig;
        rig.server.setReply(VersionPath, 200, "latest firmware version: 1.10");
        FirmwareUpdateChecker checker(rig.server.origin(), rig.network, rig.scheduler);
        QSignalSpy spy(&checker, &FirmwareUpdateChecker::checkFinished);
        checker.check(revision);
        // Skipped at once: no request goes out, and checking stays false.
        QVERIFY(!checker.checking());
        // A real revision afterwards is the only request the server sees.
        checker.check(QStringLiteral("1.9"));
        QVERIFY(finished(checker));
        // Only the real revision's check emits checkFinished. Skipped revisions signal nothing.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(rig.server.requestCount(), 1);
    }

    // "Zuzaduz", then "x", then the recorder's revision: one request.
    void revisionSequence()
    {
        Rig rig;
        rig.server.setReply(VersionPath, 200, "latest firmware version: 1.10");
        FirmwareUpdateChecker checker(rig.server.origin(), rig.network, rig.scheduler);
        checker.check(QStringLiteral("Zuzaduz"));
        checker.check(QStringLiteral("x"));
        checker.check(QStringLiteral("1.9"));
        QVERIFY(finished(checker));
        QVERIFY(checker.updateAvailable());
        QCOMPARE(rig.server.requestCount(), 1);
    }

    // The reply for the previous recorder, released after the newer check ended, changes nothing.
    void olderReplyIsDropped()
    {
        Rig rig;
        FirmwareUpdateChecker checker(rig.server.origin(), rig.network, rig.scheduler);
        QSignalSpy requests(&rig.server, &LocalHttpServer::requestReceived);
        rig.server.setHeld(VersionPath, true);
        // The first check, for revision 1.0, is held at the server.
        checker.check(QStringLiteral("1.0"));
        QTRY_COMPARE(requests.count(), 1);

        rig.server.setHeld(VersionPath, false);
        rig.server.setReply(VersionPath, 200, "latest firmware version: 1.5\nlink: https://fw.example.org/new.bin");
        QSignalSpy finishedSpy(&checker, &FirmwareUpdateChecker::checkFinished);
        // A new check while the first is held replaces it. Against served 1.5 it finds no update,
        // but it takes the link.
        checker.check(QStringLiteral("1.5"));
        QVERIFY(finished(checker));
        QVERIFY(!checker.updateAvailable());
        QCOMPARE(checker.firmwareDownloadURL(), QStringLiteral("https://fw.example.org/new.bin"));

        // The old answer would raise the banner and change the link.
        rig.server.setReply(VersionPath, 200, "latest firmware version: 2.0\nlink: https://fw.example.org/old.bin");
        // The checker hung up on it; answering now reaches nobody.
        QTRY_COMPARE(rig.server.liveHeldCount(), 0);
        // releaseOldest() finds no live held request to answer.
        QVERIFY(!rig.server.releaseOldest());
        rig.scheduler.advance(20);
        QVERIFY(!checker.checking());
        QCOMPARE(finishedSpy.count(), 1);
        QVERIFY(!checker.updateAvailable());
        QCOMPARE(checker.firmwareDownloadURL(), QStringLiteral("https://fw.example.org/new.bin"));
        // Two requests: the held one and the newer one.
        QCOMPARE(rig.server.requestCount(), 2);
    }

    void install_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the phone takes the link") << true;
        QTest::newRow("the phone refuses the link") << false;
    }
    // A phone's system is handed the install link; the app ends half a second after it took it.
    void install()
    {
        QFETCH(bool, accepted);
        Rig rig;
        AutoUpdateChecker checker(QStringLiteral("https://updates.example.org"), QStringLiteral("1.0"), rig.network,
                                  rig.scheduler);
        checker.setOpensInstallLink(true);
        QList<QUrl> opened;
        QList<int> exits;
        checker.setOpener([&](const QUrl &url) {
            opened << url;
            return accepted;
        });
        checker.setTerminator([&](int status) { exits << status; });
        LogCapture log;
        QSignalSpy state(&checker, &AutoUpdateChecker::installStateChanged);
        // install() returns whether the opener accepted the link.
        QCOMPARE(checker.install(), accepted);
        QCOMPARE(opened.size(), 1);
        // The link is an itms-services download-manifest URL whose url parameter is the checker's
        // origin followed by a manifest path.
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("itms-services://?action=download-manifest&url=https://updates.example.org/appstore/QorAppPlist_mine.plist"));
        // 0.49 s falls just short of the half-second delay, and 0.02 more passes it. The exit is
        // recorded only if the link was accepted.
        rig.scheduler.advance(0.49);
        QVERIFY(exits.isEmpty());
        rig.scheduler.advance(0.02);
        QCOMPARE(exits, accepted ? QList<int>{0} : QList<int>{});
        // A refused link logs one update line, and an accepted one logs nothing.
        QCOMPARE(updateLines(log), accepted ? 0 : 1);
        // A refused link is said on the banner; no download page was named, so none is offered.
        QCOMPARE(checker.installProblem(), accepted ? QString() : QStringLiteral("The installer could not be opened."));
        QCOMPARE(checker.installUnavailable(), !accepted);
        QCOMPARE(state.count(), accepted ? 0 : 1);
        QVERIFY(!checker.downloadPage().isValid());
        QVERIFY(!checker.openDownloadPage());
        QVERIFY(checker.downloadAddress().isEmpty());
    }

    // A desktop never hands the phone's install link over, never ends the app, and says at once
    // that the installer cannot be opened, pointing to the download page where the manifest names
    // one. Once the page was asked for, its address is there to copy, however the browser fared.
    void installOnADesktop_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("afterPage");
        const QString cannot = QStringLiteral("The installer cannot be opened on this computer.");
        // Without a page, the text after openDownloadPage() is the same as before, so no second
        // state change comes.
        QTest::newRow("no download page") << QByteArray() << true << cannot << cannot;
        QTest::newRow("download page, browser opens")
            << QByteArray("https://example.org/qorview/download") << true
            << cannot + " Download the new version from its page instead."
            << cannot + " If no browser opened the download page, copy its address:";
        QTest::newRow("download page, no browser")
            << QByteArray("https://example.org/qorview/download") << false
            << cannot + " Download the new version from its page instead."
            << cannot + " No browser opened the download page. Copy its address:";
    }
    void installOnADesktop()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, browserOpens);
        QFETCH(QString, problem);
        QFETCH(QString, afterPage);
        Rig rig;
        AutoUpdateChecker checker(rig.server.origin(), QStringLiteral("1.0"), rig.network, rig.scheduler);
        checker.setOpensInstallLink(false);
        QByteArray body = manifest("2.0");
        if (!page.isEmpty())
            body.replace("</dict></dict></array>", "<key>download-page</key><string>" + page + "</string></dict></dict></array>");
        rig.server.setReply(ManifestPath, 200, body);
        checker.check();
        QVERIFY(finished(checker));
        QList<QUrl> opened;
        QList<int> exits;
        checker.setOpener([&](const QUrl &url) {
            opened << url;
            return browserOpens;
        });
        checker.setTerminator([&](int status) { exits << status; });
        // No problem is shown before install is pressed.
        QVERIFY(checker.installProblem().isEmpty());

        LogCapture log;
        QSignalSpy state(&checker, &AutoUpdateChecker::installStateChanged);
        // On a desktop install() fails without calling the opener.
        QVERIFY(!checker.install());
        QVERIFY(opened.isEmpty());
        QCOMPARE(checker.installProblem(), problem);
        QVERIFY(checker.installUnavailable());
        QCOMPARE(state.count(), 1);
        QCOMPARE(updateLines(log), 1);
        // No address yet: it appears only after openDownloadPage().
        QVERIFY(checker.downloadAddress().isEmpty());
        // Pressed again: the same, said once.
        QVERIFY(!checker.install());
        QCOMPARE(state.count(), 1);

        // Returns true only when there is a page and the opener took it. The address is set either
        // way once a page exists.
        QCOMPARE(checker.openDownloadPage(), !page.isEmpty() && browserOpens);
        QCOMPARE(opened, page.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(QString::fromLatin1(page))});
        QCOMPARE(checker.installProblem(), afterPage);
        QCOMPARE(checker.downloadAddress(), QString::fromLatin1(page));
        // A second installStateChanged comes only with a page, because only then does
        // openDownloadPage() change the problem text.
        QCOMPARE(state.count(), page.isEmpty() ? 1 : 2);
        rig.scheduler.advance(10);
        QVERIFY(exits.isEmpty()); // the app runs on
        // The app still checks and tells of newer versions.
        QVERIFY(checker.updateAvailable());
    }

    // Only an https page with a host is offered, and only the one the last good check named.
    void downloadPageOfTheManifest_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("offered");
        QTest::newRow("https page") << QByteArray("https://example.org/qorview/download") << "https://example.org/qorview/download";
        // Blanks around the page address are trimmed before it is checked and offered.
        QTest::newRow("blanks around") << QByteArray("  https://example.org/d  ") << "https://example.org/d";
        QTest::newRow("plain http") << QByteArray("http://example.org/d") << "";
        QTest::newRow("no host") << QByteArray("https:///d") << "";
        QTest::newRow("other scheme") << QByteArray("itms-services://?action=x") << "";
        QTest::newRow("none") << QByteArray() << "";
    }
    void downloadPageOfTheManifest()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, offered);
        Rig rig;
        AutoUpdateChecker checker(rig.server.origin(), QStringLiteral("1.0"), rig.network, rig.scheduler);
        checker.setOpensInstallLink(false);
        QByteArray body = manifest("2.0");
        if (!page.isEmpty())
            body.replace("</dict></dict></array>", "<key>download-page</key><string>" + page + "</string></dict></dict></array>");
        rig.server.setReply(ManifestPath, 200, body);
        checker.check();
        QVERIFY(finished(checker));
        QVERIFY(checker.updateAvailable());
        QCOMPARE(checker.downloadPage(), offered.isEmpty() ? QUrl() : QUrl(offered));
        QList<QUrl> opened;
        checker.setOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        // On a desktop install() fails first. The page is then opened on its own call.
        QVERIFY(!checker.install());
        QCOMPARE(checker.openDownloadPage(), !offered.isEmpty());
        QCOMPARE(opened, offered.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(offered)});

        // A later manifest without a page takes the offer back.
        rig.server.setReply(ManifestPath, 200, manifest("2.0"));
        QSignalSpy state(&checker, &AutoUpdateChecker::installStateChanged);
        checker.check();
        QVERIFY(finished(checker));
        QVERIFY(!checker.downloadPage().isValid());
        QVERIFY(checker.downloadAddress().isEmpty());
        QCOMPARE(checker.installProblem(), QStringLiteral("The installer cannot be opened on this computer."));
        // A change comes only if a page was offered before, because dropping it changes the
        // problem text. Without one, the text was already the plain desktop message.
        QCOMPARE(state.count(), offered.isEmpty() ? 0 : 1);
    }
};

// Runs without a GUI application object. The moc include supplies the meta-object code for the
// Q_OBJECT test class defined here.
QTEST_GUILESS_MAIN(TestUpdateCheckers)
#include "tst_updatecheckers.moc"
