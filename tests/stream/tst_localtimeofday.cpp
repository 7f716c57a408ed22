// The local time of day from the clock's UTC reading and an offset looked up once per quarter
// hour: the same as the system's local time, across daylight-saving changes and in zones with
// half- and quarter-hour offsets.
#include "LocalTimeOfDay.h"

#include <QDateTime>
#include <QtTest>

#include <ctime>

using namespace qv;

namespace {

void useZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

std::int64_t utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

QTime systemLocal(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).time(); }

} // namespace

class TestLocalTimeOfDay : public QObject
{
    Q_OBJECT

    QByteArray m_zone;

private slots:
    void initTestCase() { m_zone = qgetenv("TZ"); }
    void cleanupTestCase()
    {
        if (m_zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
        tzset();
    }

    // One clock walking through the day of a change, 7 minutes and 13.5 s a step: every reading
    // matches the system's local time, also right after the change.
    void matchesSystemLocalTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("from");
        QTest::newRow("UTC") << QByteArray("UTC") << qint64(utc(2026, 12, 15, 0, 0, 0));
        QTest::newRow("Amsterdam, clocks forward") << QByteArray("Europe/Amsterdam") << qint64(utc(2026, 3, 28, 12, 0, 0));
        QTest::newRow("Amsterdam, clocks back") << QByteArray("Europe/Amsterdam") << qint64(utc(2026, 10, 24, 12, 0, 0));
        QTest::newRow("New York, clocks forward") << QByteArray("America/New_York") << qint64(utc(2026, 3, 7, 20, 0, 0));
        QTest::newRow("St. John's, half hour") << QByteArray("America/St_Johns") << qint64(utc(2026, 11, 1, 0, 0, 0));
        QTest::newRow("Kathmandu, quarter hour") << QByteArray("Asia/Kathmandu") << qint64(utc(2026, 6, 1, 0, 0, 0));
        QTest::newRow("Lord Howe, half-hour change") << QByteArray("Australia/Lord_Howe") << qint64(utc(2026, 4, 4, 6, 0, 0));
    }
    void matchesSystemLocalTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, from);
        useZone(zone);
        LocalTimeOfDay clock;
        const std::int64_t step = 7 * 60 * 1000 + 13'500;
        for (std::int64_t t = from; t < from + 30 * 3600 * 1000; t += step)
            QCOMPARE(clock.at(t), systemLocal(t));
    }

    // The instants either side of a change, each asked first of a clock that has just cached the
    // offset of the other side.
    void changeTakesEffectOnTheMillisecond()
    {
        useZone("Europe/Amsterdam");
        const std::int64_t change = utc(2026, 3, 29, 1, 0, 0);
        LocalTimeOfDay clock;
        QCOMPARE(clock.at(change - 1), QTime(1, 59, 59, 999));
        QCOMPARE(clock.at(change), QTime(3, 0, 0, 0));
        QCOMPARE(clock.at(change - 1), QTime(1, 59, 59, 999));
    }

    void nowIsTodaysLocalTime()
    {
        useZone("Asia/Kathmandu");
        LocalTimeOfDay clock;
        const QTime before = QTime::currentTime();
        const QTime now = clock.now();
        const QTime after = QTime::currentTime();
        // Across midnight the order wraps; any other time lies between the two readings.
        if (before <= after)
            QVERIFY(before <= now && now <= after);
    }
};

QTEST_GUILESS_MAIN(TestLocalTimeOfDay)
#include "tst_localtimeofday.moc"
