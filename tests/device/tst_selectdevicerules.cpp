/*
 * Checks the select-device view's pure rules through two faces: the free functions in
 * qv::selectdevice, which take std::optional and return enums, and the SelectDeviceRules QML face,
 * which takes status text and QVariant and returns strings, ints and doubles. Data-driven rows
 * cover the discovery status line, the default device line, signal strength text, edge-swipe
 * classification and sidebar width. Most slots run the same row through both faces, so the two
 * cannot drift apart. An invalid QVariant in a data table means an absent value and becomes
 * std::nullopt before the free function is called.
 */
#include "SelectDeviceRules.h"

#include <QtTest>

using namespace qv;
using namespace qv::selectdevice;

// Registering EdgeSwipe as a metatype lets it be a QTest column type and be read back with QFETCH
// in edgeSwipe().
Q_DECLARE_METATYPE(qv::selectdevice::EdgeSwipe)

class TestSelectDeviceRules : public QObject
{
    Q_OBJECT
private slots:
    void statusLine_data()
    {
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<int>("count");
        // An invalid QVariant (absent reason) is kept apart from a valid empty string: absent
        // shows "n/a", while the "empty reason stays empty" row shows nothing after the bullet.
        QTest::addColumn<QVariant>("reason"); // invalid: absent
        QTest::addColumn<QVariant>("line");   // invalid: no line
        // While scanning with a retry count of 0, the line is always "Still scanning…", even when
        // a reason is given (see the "reason but no count" row).
        QTest::newRow("scanning, no retry") << true << 0 << QVariant() << QVariant(QStringLiteral("Still scanning\u2026"));
        QTest::newRow("retry after scan start") << true << 1 << QVariant(QStringLiteral("scan-start"))
                                                << QVariant(QStringLiteral("Auto-retry: 1 \u2022 scan start"));
        // Dashes in the reason become spaces, so "select-view-appear-pad" reads "select view
        // appear pad".
        QTest::newRow("retry after pad appear") << true << 1 << QVariant(QStringLiteral("select-view-appear-pad"))
                                                << QVariant(QStringLiteral("Auto-retry: 1 \u2022 select view appear pad"));
        QTest::newRow("retry without reason") << true << 3 << QVariant() << QVariant(QStringLiteral("Auto-retry: 3 \u2022 n/a"));
        // Leading and trailing dashes and whitespace are trimmed: "-reconnect-\n" gives
        // "reconnect".
        QTest::newRow("reason trimmed") << true << 12 << QVariant(QStringLiteral("-reconnect-\n"))
                                        << QVariant(QStringLiteral("Auto-retry: 12 \u2022 reconnect"));
        QTest::newRow("empty reason stays empty") << true << 2 << QVariant(QString(""))
                                                  << QVariant(QStringLiteral("Auto-retry: 2 \u2022 "));
        QTest::newRow("reason but no count") << true << 0 << QVariant(QStringLiteral("scan-start"))
                                             << QVariant(QStringLiteral("Still scanning\u2026"));
        // When not scanning there is no line at all, whatever the count or reason.
        QTest::newRow("disconnected") << false << 0 << QVariant() << QVariant();
        QTest::newRow("disconnected after retries") << false << 4 << QVariant(QStringLiteral("scan-start")) << QVariant();
    }
    void statusLine()
    {
        QFETCH(bool, scanning);
        QFETCH(int, count);
        QFETCH(QVariant, reason);
        QFETCH(QVariant, line);
        // Turns an invalid QVariant into nullopt, but keeps a valid empty string as a present,
        // empty reason.
        const std::optional<QString> r = reason.isValid() ? std::optional<QString>(reason.toString()) : std::nullopt;
        const std::optional<QString> got = discoveryStatusLine(scanning, count, r);
        // Checks that a line exists exactly when the row expects one, before comparing text.
        QCOMPARE(got.has_value(), line.isValid());
        // Only a present line is compared here. The QML face below returns a plain string, so for
        // rows with no line it must give the empty string that an invalid QVariant converts to.
        if (got)
            QCOMPARE(*got, line.toString());
        // The QML face reads the service's status text and its optional values.
        QCOMPARE(SelectDeviceRules::statusLine(scanning ? QStringLiteral("scanning") : QStringLiteral("disconnected"), count, reason),
                 line.toString());
    }

    void qmlStatusText()
    {
        QVERIFY(SelectDeviceRules::isScanning(QStringLiteral("scanning")));
        // The match is exact and case-sensitive: "Scanning" and the empty string do not count as
        // scanning.
        for (const char *s : {"connected", "connecting", "disconnected", "error", "Scanning", ""})
            QVERIFY(!SelectDeviceRules::isScanning(QString::fromLatin1(s)));
        // null from QML is an absent reason.
        QCOMPARE(SelectDeviceRules::statusLine(QStringLiteral("scanning"), 1, QVariant::fromValue(nullptr)),
                 QStringLiteral("Auto-retry: 1 \u2022 n/a"));
    }

    void defaultDevice()
    {
        QCOMPARE(defaultDeviceLine(std::nullopt), QStringLiteral("Default Device: none"));
        QCOMPARE(defaultDeviceLine(QStringLiteral("V12-0042")), QStringLiteral("Default Device: V12-0042"));
        // A device literally named "none" gives the same text as having no default device.
        QCOMPARE(defaultDeviceLine(QStringLiteral("none")), QStringLiteral("Default Device: none"));
        // The QML face treats an invalid QVariant as no device.
        QCOMPARE(SelectDeviceRules::defaultDeviceLine(QVariant()), QStringLiteral("Default Device: none"));
        // The name is inserted verbatim: markup is not escaped.
        QCOMPARE(SelectDeviceRules::defaultDeviceLine(QStringLiteral("<b>x</b>")), QStringLiteral("Default Device: <b>x</b>"));
    }

    void signalStrength_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("int") << QVariant(-67) << "-67";
        // A whole-valued double prints without a fractional part, so -67.0 reads like the int -67.
        QTest::newRow("whole double") << QVariant(-67.0) << "-67";
        QTest::newRow("fraction") << QVariant(-67.5) << "-67.5";
        QTest::newRow("strong") << QVariant(127) << "127";
        // An absent value gives an empty string, not "0".
        QTest::newRow("absent") << QVariant() << "";
    }
    void signalStrength()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(signalStrengthText(value), text);
    }

    void edgeSwipe_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<double>("startX");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<EdgeSwipe>("result");
        // Showing needs the sidebar hidden, a start near the left edge (28 still counts, 40 does
        // not) and a rightward dx of at least 71. The "too short" row shows that 70 is not enough.
        QTest::newRow("from the edge shows") << true << 20.0 << 100.0 << 0.0 << EdgeSwipe::ShowSidebar;
        QTest::newRow("edge limit inclusive") << true << 28.0 << 71.0 << 10.0 << EdgeSwipe::ShowSidebar;
        QTest::newRow("too far from the edge") << true << 40.0 << 100.0 << 0.0 << EdgeSwipe::None;
        QTest::newRow("too short") << true << 20.0 << 70.0 << 0.0 << EdgeSwipe::None;
        QTest::newRow("leftwards while hidden") << true << 20.0 << -100.0 << 0.0 << EdgeSwipe::None;
        // Hiding needs the sidebar shown, a start at x ≤ 320 and a leftward dx of at least 71 in
        // size.
        QTest::newRow("hides a shown sidebar") << false << 300.0 << -80.0 << 0.0 << EdgeSwipe::HideSidebar;
        QTest::newRow("hide reach inclusive") << false << 320.0 << -71.0 << 0.0 << EdgeSwipe::HideSidebar;
        QTest::newRow("beyond reach") << false << 321.0 << -200.0 << 0.0 << EdgeSwipe::None;
        QTest::newRow("hide too short") << false << 100.0 << -70.0 << 0.0 << EdgeSwipe::None;
        QTest::newRow("rightwards while shown") << false << 10.0 << 100.0 << 0.0 << EdgeSwipe::None;
        // The horizontal movement must be strictly larger than the vertical one. At 100 against
        // 120, or at an 80/80 tie, the gesture is not a swipe. Only magnitudes count, so dy -79
        // against dx -80 still hides.
        QTest::newRow("vertical") << true << 20.0 << 100.0 << 120.0 << EdgeSwipe::None;
        QTest::newRow("diagonal tie") << false << 100.0 << -80.0 << 80.0 << EdgeSwipe::None;
        QTest::newRow("upwards counts by size") << false << 100.0 << -80.0 << -79.0 << EdgeSwipe::HideSidebar;
    }
    void edgeSwipe()
    {
        QFETCH(bool, hidden);
        QFETCH(double, startX);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(EdgeSwipe, result);
        QCOMPARE(selectdevice::edgeSwipe(hidden, startX, dx, dy), result);
        // The QML face returns an int, so the expected enum is mapped to the matching
        // SelectDeviceRules constant.
        const int qml = SelectDeviceRules::edgeSwipe(hidden, startX, dx, dy);
        QCOMPARE(qml, result == EdgeSwipe::ShowSidebar   ? int(SelectDeviceRules::ShowSidebar)
                      : result == EdgeSwipe::HideSidebar ? int(SelectDeviceRules::HideSidebar)
                                                         : int(SelectDeviceRules::NoSwipe));
    }

    // The device column keeps 320 beside the reader while the reader keeps at least 320 (a window
    // of 640); below that one column at a time: the device column takes the whole width.
    void sidebarWidth_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<bool>("single");
        // At a window of at least 640 the column stays at 320 beside the reader. Below that, one
        // column fills the window: 639 gives 639.
        QTest::newRow("tablet") << 1180.0 << 320.0 << false;
        QTest::newRow("both just fit") << 640.0 << 320.0 << false;
        QTest::newRow("one short") << 639.0 << 639.0 << true;
        QTest::newRow("360 x 560") << 360.0 << 360.0 << true;
        QTest::newRow("narrower than the column") << 300.0 << 300.0 << true;
        QTest::newRow("nothing") << 0.0 << 0.0 << true;
        // A negative width, as before layout, clamps to a 0-wide single column.
        QTest::newRow("not laid out yet") << -1.0 << 0.0 << true;
    }
    void sidebarWidth()
    {
        QFETCH(double, window);
        QFETCH(double, sidebar);
        QFETCH(bool, single);
        QCOMPARE(selectdevice::sidebarWidth(window), sidebar);
        QCOMPARE(selectdevice::singleColumn(window), single);
        QCOMPARE(SelectDeviceRules::sidebarWidth(window), sidebar);
    }
};

QTEST_GUILESS_MAIN(TestSelectDeviceRules)
#include "tst_selectdevicerules.moc"
