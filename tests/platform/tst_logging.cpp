#include "Logging.h"

#include <QtTest>

using namespace qv;

class TestLogging : public QObject
{
    Q_OBJECT
private slots:
    // Log filters and consoles select by these exact names.
    void categoryNames()
    {
        QCOMPARE(QByteArray(lcBleConnection().categoryName()), QByteArray("ble.connection"));
        QCOMPARE(QByteArray(lcBleCommand().categoryName()), QByteArray("ble.command"));
        QCOMPARE(QByteArray(lcBleParser().categoryName()), QByteArray("ble.parser"));
        QCOMPARE(QByteArray(lcUpdate().categoryName()), QByteArray("update"));
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
