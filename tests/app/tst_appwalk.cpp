// The seeded walk's own rules: a seed gives the same walk everywhere, consecutive seeds go round
// the layouts, themes and recorders, and the log lines that fail a walk are told apart.
#include "AppWalk.h"

#include <QSet>
#include <QtTest>

using namespace qv::walk;

class TestAppWalk : public QObject
{
    Q_OBJECT
private slots:
    void aSeedGivesTheSameWalk()
    {
        WalkRandom a(42), b(42), c(43);
        QList<int> first, second, other;
        for (int i = 0; i < 50; ++i) {
            first << a.below(1000);
            second << b.below(1000);
            other << c.below(1000);
        }
        QCOMPARE(first, second);
        QVERIFY(first != other);
        // Fixed values: the sequence may not change with the compiler or the standard library.
        WalkRandom fixed(1);
        QCOMPARE(fixed.next(), 0x910a2dec89025cc1ull);
    }

    void consecutiveSeedsGoRound()
    {
        QSet<QString> idioms, themes, recorders;
        for (std::uint64_t seed = 0; seed < 6; ++seed) {
            WalkRandom random(seed);
            const WalkSetup s = setupFor(seed, random, 40);
            idioms << s.idiom;
            themes << s.theme;
            recorders << s.recorder;
            QVERIFY(s.width >= 360 && s.width <= 1600);
            QVERIFY(s.height >= 560 && s.height <= 1000);
        }
        QCOMPARE(idioms.size(), 2);
        QCOMPARE(themes.size(), 2);
        QCOMPARE(recorders.size(), 3);
    }

    void faultLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("fault");
        QTest::newRow("QML warning") << "2026-12-17 10:00:00.000 [qml] qrc:/QorView/eda/EdaChartCard.qml:12: TypeError: x" << true;
        QTest::newRow("address sanitizer") << "==123==ERROR: AddressSanitizer: heap-use-after-free" << true;
        QTest::newRow("undefined behaviour") << "src/ui/X.cpp:3:4: runtime error: load of null pointer" << true;
        QTest::newRow("the app's own line") << "2026-12-17 10:00:00.000 [ble.command] Recording started" << false;
        QTest::newRow("a quit line") << "2026-12-17 10:00:00.000 [platform] Quit: 0 web view(s) stopped; the window is closed" << false;
    }
    void faultLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, fault);
        QCOMPARE(qv::walk::faultLines({line}).size(), fault ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestAppWalk)
#include "tst_appwalk.moc"
