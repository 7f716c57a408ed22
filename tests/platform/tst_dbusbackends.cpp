/*
 * Runs the D-Bus notifier and keep-awake backends against FakeNotificationServer and
 * FakeScreenSaver. The fakes export the freedesktop Notifications and ScreenSaver interfaces on a
 * private dbus-daemon that initTestCase starts. initTestCase points DBUS_SESSION_BUS_ADDRESS at
 * that daemon before the session bus is first used, so the backends talk to it, and it registers
 * the fakes on a second named connection. The fakes record every call in public lists and emit one
 * signal per call. The tests wait on those signals with QSignalSpy, because the calls and replies
 * travel through the event loop. cleanupTestCase closes the fake connection and stops the daemon.
 */
#include "KeepAwake.h"
#include "Notifier.h"
#include "Scheduler.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

// The desktop backends against stand-ins for the notification server and the screen saver, on a
// private bus of our own (the test never touches the user's session).

class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify call as received; replaces is the id the client asked to overwrite, and 0 means a
    // new notification.
    struct Shown
    {
        QString app;
        uint replaces;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Shown> shown;
    QList<uint> closed;
    // Notify pre-increments, so the first new id is 41. After every new notification nextId equals
    // the last id returned, which the tests compare against.
    uint nextId = 40;

public slots:
    QStringList GetCapabilities()
    {
        emit asked();
        // Advertising body-markup is what leads the notifier to escape markup in bodies, as
        // checked later.
        return {QStringLiteral("body"), QStringLiteral("body-markup")};
    }
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        shown.append({app, replaces, summary, body, hints});
        emit notified();
        // A replacement keeps the old id, and only a new notification takes a fresh one.
        return replaces ? replaces : ++nextId;
    }
    void CloseNotification(uint id)
    {
        closed << id;
        emit closedOne();
    }

signals:
    void asked();
    void notified();
    void closedOne();
};

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList inhibitors;
    QList<uint> released;

public slots:
    uint Inhibit(const QString &app, const QString &reason)
    {
        inhibitors << app + QLatin1String(": ") + reason;
        emit inhibited();
        // A fixed cookie lets the tests check that UnInhibit sends back exactly the cookie that
        // was issued.
        return 77;
    }
    void UnInhibit(uint cookie)
    {
        released << cookie;
        emit uninhibited();
    }

signals:
    void inhibited();
    void uninhibited();
};

class TestDBusBackends : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The private dbus-daemon runs as a child process; m_dir holds its config file and its socket.
    QProcess m_bus;
    FakeNotificationServer m_notifications;
    FakeScreenSaver m_screenSaver;

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // Describes a session-type bus that listens in the temporary directory and uses EXTERNAL
        // auth. Its policy lets any connection own any name and send anywhere, so the fake
        // connection can claim the freedesktop names.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=" + m_dir.path().toUtf8() + "</listen>"
                     "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        // --nofork keeps the daemon as this QProcess so that terminate reaches it, and
        // --print-address writes its address to stdout.
        m_bus.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        QVERIFY(m_bus.waitForStarted(10000));
        QVERIFY(m_bus.waitForReadyRead(10000));
        // The first line of output is the bus address.
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY2(!address.isEmpty(), m_bus.readAllStandardError().constData());
        // Before the first use of the session bus in this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), qPrintable(QString::fromUtf8(address) + QLatin1Char(' ') + QDBusConnection::sessionBus().lastError().message()));

        // A separate named connection plays the desktop, so the fake services are owned by a
        // different peer than the session connection the backends use.
        QDBusConnection server = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-desktop"));
        QVERIFY(server.isConnected());
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
        // ExportAllSlots exposes each public slot as a D-Bus method of the declared interface.
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications, QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver, QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        // The fake connection is dropped before the daemon is stopped.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-desktop"));
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(10000);
        }
    }

    void notificationsReachTheDesktopServer()
    {
        ManualScheduler clock;
        const auto notifier = createNotifier(clock);
        QVERIFY(qobject_cast<DBusNotifier *>(notifier.get()));

        QSignalSpy asked(&m_notifications, &FakeNotificationServer::asked);
        bool granted = false;
        // The grant comes through the scheduler, so runPending must run before it is checked; the
        // capabilities query travels over the bus and is awaited separately.
        notifier->requestAuthorization([&](bool g) { granted = g; });
        clock.runPending();
        QVERIFY(granted);
        QVERIFY(asked.wait(10000)); // the server said it reads markup

        QSignalSpy notified(&m_notifications, &FakeNotificationServer::notified);
        QSignalSpy shown(static_cast<DBusNotifier *>(notifier.get()), &DBusNotifier::shownOnDesktop);
        NotificationRequest r;
        r.identifier = QStringLiteral("Electrode Alarm");
        r.title = QStringLiteral("Electrode");
        r.body = QStringLiteral("<b>Check</b> the electrodes & cable");
        notifier->add(r);
        // An added notification is held for one second: nothing has gone out at 0.9 s, and it is
        // sent once the clock reaches 1.0 s.
        clock.advance(0.9);
        QCOMPARE(notified.count(), 0); // still pending: nothing was sent
        clock.advance(0.1);
        QVERIFY(shown.wait(10000));
        QCOMPARE(notified.count(), 1);
        const auto first = m_notifications.shown.constLast();
        QCOMPARE(first.app, QStringLiteral("QorView"));
        QCOMPARE(first.replaces, 0u);
        QCOMPARE(first.summary, QStringLiteral("Electrode"));
        // The server reads markup, so the notifier escapes <, > and & to keep the body as plain
        // text.
        QCOMPARE(first.body, QStringLiteral("&lt;b&gt;Check&lt;/b&gt; the electrodes &amp; cable")); // shown as plain text
        // With sound left at its default, the sound-name hint is sent.
        QVERIFY(first.hints.contains(QStringLiteral("sound-name")));

        // The same alarm again replaces the one on screen instead of stacking up.
        r.sound = false;
        // The same identifier, now with sound off.
        notifier->add(r);
        clock.advance(1.0);
        QVERIFY(shown.wait(10000));
        QCOMPARE(notified.count(), 2);
        const auto second = m_notifications.shown.constLast();
        // The replacement names the id the server gave the first notification, which is 41 with
        // the starting nextId.
        QCOMPARE(second.replaces, m_notifications.nextId);
        // sound set to false becomes the suppress-sound hint.
        QCOMPARE(second.hints.value(QStringLiteral("suppress-sound")).toBool(), true);

        QSignalSpy closed(&m_notifications, &FakeNotificationServer::closedOne);
        // Removing by identifier closes the id that the server last returned for it.
        notifier->removeDeliveredNotifications({QStringLiteral("Electrode Alarm")});
        QVERIFY(closed.wait(10000));
        QCOMPARE(m_notifications.closed.constLast(), m_notifications.nextId);
    }

    void screenSaverInhibitWithCookie()
    {
        const auto keepAwake = createKeepAwake();
        QSignalSpy inhibited(&m_screenSaver, &FakeScreenSaver::inhibited);
        QSignalSpy uninhibited(&m_screenSaver, &FakeScreenSaver::uninhibited);

        // Two holders share one inhibit, so only one Inhibit call reaches the server.
        keepAwake->setHeld(QStringLiteral("liveData"), true);
        keepAwake->setHeld(QStringLiteral("timedMeasurement"), true);
        QVERIFY(inhibited.wait(10000));
        QCOMPARE(m_screenSaver.inhibitors.size(), 1);
        QVERIFY(m_screenSaver.inhibitors.first().startsWith(QStringLiteral("QorView: ")));

        // The inhibit is released only when the last holder lets go, and the released cookie is
        // 77.
        keepAwake->setHeld(QStringLiteral("liveData"), false);
        keepAwake->setHeld(QStringLiteral("timedMeasurement"), false);
        QVERIFY(uninhibited.wait(10000));
        QCOMPARE(m_screenSaver.released, QList<uint>{77});
    }

    // Released before the cookie came back: the inhibit is undone as soon as it arrives.
    void releaseBeforeTheCookieArrives()
    {
        // m_screenSaver outlives each test slot, so the release recorded by the previous slot is
        // cleared first.
        m_screenSaver.released.clear();
        const auto keepAwake = createKeepAwake();
        QSignalSpy uninhibited(&m_screenSaver, &FakeScreenSaver::uninhibited);
        keepAwake->setHeld(QStringLiteral("liveData"), true);
        // Hold and release run back to back without the event loop, so the release comes before
        // the Inhibit reply with its cookie.
        keepAwake->setHeld(QStringLiteral("liveData"), false);
        QVERIFY(uninhibited.wait(10000));
        QCOMPARE(m_screenSaver.released, QList<uint>{77});
    }
};

QTEST_GUILESS_MAIN(TestDBusBackends)
#include "tst_dbusbackends.moc"
