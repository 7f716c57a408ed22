#include "KeepAwake.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;

namespace {
// Records what the platform would be told.
class RecordingKeepAwake final : public KeepAwake
{
public:
    QList<bool> applied;

protected:
    void applyAwake(bool awake) override { applied << awake; }
};
} // namespace

class TestKeepAwake : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // No session bus for this process: the desktop backend must do nothing, quietly.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qorview-test-bus");
    }

    void oneHolderCannotReleaseAnothersHold()
    {
        RecordingKeepAwake k;
        QSignalSpy changed(&k, &KeepAwake::awakeChanged);
        k.setHeld(QStringLiteral("liveData"), true);
        k.setHeld(QStringLiteral("timedMeasurement"), true);
        QCOMPARE(k.applied, (QList<bool>{true}));

        k.setHeld(QStringLiteral("liveData"), false);
        QVERIFY(k.isAwake()); // the measurement still holds it
        QVERIFY(!k.isHeld(QStringLiteral("liveData")));
        QVERIFY(k.isHeld(QStringLiteral("timedMeasurement")));
        k.setHeld(QStringLiteral("liveData"), false); // a second release changes nothing
        k.setHeld(QStringLiteral("nobody"), false);
        QVERIFY(k.isAwake());
        QCOMPARE(k.applied, (QList<bool>{true}));

        k.setHeld(QStringLiteral("timedMeasurement"), false);
        QVERIFY(!k.isAwake());
        QCOMPARE(k.applied, (QList<bool>{true, false}));
        QCOMPARE(changed.count(), 2);
    }

    void holdingTwiceNeedsOneRelease()
    {
        RecordingKeepAwake k;
        k.setHeld(QStringLiteral("liveData"), true);
        k.setHeld(QStringLiteral("liveData"), true);
        k.setHeld(QStringLiteral("liveData"), false);
        QVERIFY(!k.isAwake());
        QCOMPARE(k.applied, (QList<bool>{true, false}));
    }

    void desktopBackendWithoutBusKeepsTheHolders()
    {
        const auto k = createKeepAwake();
        QSignalSpy changed(k.get(), &KeepAwake::awakeChanged);
        k->setHeld(QStringLiteral("liveData"), true);
        QVERIFY(k->isAwake());
        k->setHeld(QStringLiteral("liveData"), false);
        QVERIFY(!k->isAwake());
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
