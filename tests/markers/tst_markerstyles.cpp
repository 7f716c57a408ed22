// Colour texts, the style table built from stored markers, and lookups while the main thread
// rebuilds the cache.
#include "ChartMarkerStyle.h"
#include "MarkerStyleRebuild.h"

#include <QtTest>

#include <atomic>
#include <barrier>
#include <thread>

using namespace qv;

namespace {

QColor rgb255(int r, int g, int b) { return QColor(r, g, b); }

// Rows that leave out isSilent store it as true; silentFlagHasNoPlaceInAStyle shows the flag
// leaves the built table unchanged either way.
Marker stored(const QString &name, const QString &emoji, const QString &colorHex, bool isPhase, bool isSilent = true)
{
    return makeMarker(name, emoji, colorHex, isPhase, isSilent);
}

} // namespace

// Several slots share the process-wide style table, and each sets it with rebuildMarkerStyles,
// loadBuiltInMarkerStyles or replaceMarkerStyles before reading it. Slot order therefore does not
// decide the results.
class TestMarkerStyles : public QObject
{
    Q_OBJECT

private slots:
    // The rows show the reading rule. Blanks are trimmed and one leading "#" is removed. Exactly
    // six user-perceived characters must remain, and these are scanned as hex until the first
    // non-hex character, which leaves zero if none is read.
    void colorFromHexTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QColor>("color");
        const QColor blue = rgb255(74, 144, 217);
        QTest::newRow("upper case") << QStringLiteral("#4A90D9") << true << blue;
        QTest::newRow("lower case") << QStringLiteral("#4a90d9") << true << blue;
        QTest::newRow("no #") << QStringLiteral("4A90D9") << true << blue;
        QTest::newRow("blank and line break") << QStringLiteral(" #4A90D9\n") << true << blue;
        // After one "#" is removed, seven characters remain, so the length check rejects it.
        QTest::newRow("two #") << QStringLiteral("##4A90D9") << false << QColor();
        // One "#" is removed; the second one stops the scanner at once.
        QTest::newRow("two # and five digits") << QStringLiteral("##4A90D") << true << rgb255(0, 0, 0);
        QTest::newRow("five digits") << QStringLiteral("#4A90D") << false << QColor();
        QTest::newRow("eight digits") << QStringLiteral("#4A90D9FF") << false << QColor();
        QTest::newRow("empty") << QString() << false << QColor();
        QTest::newRow("# alone") << QStringLiteral("#") << false << QColor();
        QTest::newRow("no hex digit") << QStringLiteral("#zzzzzz") << true << rgb255(0, 0, 0);
        // The scan stops at "g" with 0x12 = 18, which lands entirely in blue: (0, 0, 18).
        QTest::newRow("digits then letters beyond f") << QStringLiteral("#12ghij") << true << rgb255(0, 0, 18);
        // The "0x" prefix is accepted by the scan, giving 0x1234. That splits as green 0x12 = 18
        // and blue 0x34 = 52.
        QTest::newRow("0x prefix") << QStringLiteral("0x1234") << true << rgb255(0, 18, 52);
        // Six user-perceived characters, more than six code units: counted as six.
        QTest::newRow("combining accent") << QStringLiteral("12345e\u0301") << true << rgb255(0x12, 0x34, 0x5E);
        // After "#", "12345" plus one emoji counts as six characters. The scan reads 0x12345,
        // giving r 0x01, g 0x23, b 0x45.
        QTest::newRow("emoji") << QStringLiteral("#12345\U0001F600") << true << rgb255(0x01, 0x23, 0x45);
    }
    void colorFromHexTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(QColor, color);
        const std::optional<QColor> read = colorFromHex(text);
        QCOMPARE(read.has_value(), readable);
        if (readable) {
            QCOMPARE(*read, color);
            // Every readable text yields a fully opaque colour.
            QCOMPARE(read->alphaF(), 1.0f);
        }
    }

    // The written text is upper case and "#"-prefixed. The expected texts show each channel is
    // taken down, not rounded: 0.5 × 255 = 127.5 gives 7F, and 0.999 × 255 ≈ 254.7 gives FE.
    void hexStringWrites_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("read from lower case") << *colorFromHex(QStringLiteral("#27ae60")) << QStringLiteral("#27AE60");
        QTest::newRow("half is 7F, not 80") << QColor::fromRgbF(1.0f, 0.0f, 0.5f) << QStringLiteral("#FF007F");
        QTest::newRow("hsv colour") << QColor::fromHsv(0, 255, 255) << QStringLiteral("#FF0000");
        QTest::newRow("just under a step") << QColor::fromRgbF(0.999f, 0.0f, 0.0f) << QStringLiteral("#FE0000");
    }
    void hexStringWrites()
    {
        QFETCH(QColor, color);
        QFETCH(QString, text);
        QCOMPARE(hexString(color), std::optional<QString>(text));
    }

    // Each channel walks through all 256 byte values across the loop. For example, v = 10 gives
    // "#0AF505". toUpper matters because arg() writes hex digits in lower case, while hexString
    // writes upper case.
    void everyByteSurvivesARoundTrip()
    {
        for (int v = 0; v < 256; ++v) {
            const QString text = QStringLiteral("#%1%2%3").arg(v, 2, 16, QLatin1Char('0')).arg(255 - v, 2, 16, QLatin1Char('0')).arg(v / 2, 2, 16, QLatin1Char('0')).toUpper();
            QCOMPARE(hexString(*colorFromHex(text)), std::optional<QString>(text));
        }
        // An invalid QColor has no text form.
        QVERIFY(!hexString(QColor()));
    }

    void styleLookups_data()
    {
        QTest::addColumn<QList<Marker>>("markers");
        QTest::addColumn<QString>("name");
        QTest::addColumn<MarkerStyle>("expected");
        // Built-in entries as expected below: symbol, colour and phase flag.
        const MarkerStyle sitting{QStringLiteral("figure.seated.side"), rgb255(74, 144, 217), true};
        const MarkerStyle jump{QStringLiteral("figure.jumprope"), rgb255(0x27, 0xAE, 0x60), false};
        const MarkerStyle walkRed{QStringLiteral("figure.walk"), rgb255(255, 0, 0), true};
        const QChar nul(0);
        QTest::newRow("built-in sitting") << QList<Marker>{} << QStringLiteral("sitting") << sitting;
        QTest::newRow("built-in jump") << QList<Marker>{} << QStringLiteral("jump") << jump;
        // Trailing NULs after the letters still reach the built-in "jump", ignoring case.
        QTest::newRow("JUMP and two NULs") << QList<Marker>{} << (QStringLiteral("JUMP") + nul + nul) << jump;
        QTest::newRow("blank then NUL is another key")
            << QList<Marker>{} << (QStringLiteral("jump ") + nul) << defaultMarkerStyle();
        // The same name with a blank before the NUL misses the built-in. A stored marker with
        // exactly that name still matches, with case ignored.
        QTest::newRow("blank then NUL, stored exactly")
            << QList<Marker>{stored(QStringLiteral("jump ") + nul, QString(), QStringLiteral("#FF0000"), true)}
            << (QStringLiteral("JUMP ") + nul) << MarkerStyle{std::nullopt, rgb255(255, 0, 0), true};
        // A stored name that folds to a built-in key does not replace the built-in style.
        QTest::newRow("stored SITTING keeps the built-in")
            << QList<Marker>{stored(QStringLiteral("SITTING"), QStringLiteral("star"), QStringLiteral("#FF0000"), false)}
            << QStringLiteral("sitting") << sitting;
        QTest::newRow("stored marker resolves")
            << QList<Marker>{stored(QStringLiteral("Walking"), QStringLiteral("figure.walk"), QStringLiteral("#ff0000"), true)}
            << QStringLiteral(" walking\n") << walkRed;
        QTest::newRow("later of one key wins")
            << QList<Marker>{stored(QStringLiteral("walking"), QStringLiteral("x"), QStringLiteral("#0000FF"), false),
                             stored(QStringLiteral("WALKING"), QStringLiteral("figure.walk"), QStringLiteral("#FF0000"), true)}
            << QStringLiteral("walking") << walkRed;
        // An empty emoji gives no symbol, and "#12" fails the six-character rule, so the colour
        // falls back to markerGrey.
        QTest::newRow("empty symbol, unreadable colour")
            << QList<Marker>{stored(QStringLiteral("odd"), QString(), QStringLiteral("#12"), true)}
            << QStringLiteral("odd") << MarkerStyle{std::nullopt, markerGrey(), true};
        QTest::newRow("unknown name") << QList<Marker>{} << QStringLiteral("walking") << defaultMarkerStyle();
        QTest::newRow("empty name") << QList<Marker>{} << QString() << defaultMarkerStyle();
        QTest::newRow("blanks only") << QList<Marker>{} << QStringLiteral("   ") << defaultMarkerStyle();
    }
    void styleLookups()
    {
        QFETCH(QList<Marker>, markers);
        QFETCH(QString, name);
        QFETCH(MarkerStyle, expected);
        // The whole table is replaced for each row, so stored markers from earlier rows cannot
        // leak in.
        rebuildMarkerStyles(markers);
        QCOMPARE(markerStyle(name), expected);
        // The charts see the same colour and phase flag.
        installChartMarkerStyleLookup();
        const ChartMarkerStyle chart = chartMarkerStyleLookup()(name);
        QCOMPARE(chart.color, expected.color);
        QCOMPARE(chart.isPhase, expected.isPhase);
        // The installed lookup is cleared again so that later rows and slots start without one.
        setChartMarkerStyleLookup({});
    }

    void silentFlagHasNoPlaceInAStyle()
    {
        // buildMarkerStyleTable only builds a table; the shared table that markerStyle reads stays
        // untouched.
        const MarkerStyleTable a = buildMarkerStyleTable({stored("a", "tag", "#010203", true, true)});
        const MarkerStyleTable b = buildMarkerStyleTable({stored("a", "tag", "#010203", true, false)});
        QCOMPARE(a, b);
    }

    void builtInsAloneDropStoredStyles()
    {
        rebuildMarkerStyles({stored(QStringLiteral("walking"), QString(), QStringLiteral("#FF0000"), true)});
        QVERIFY(markerStyle(QStringLiteral("walking")).isPhase);
        // The stored "walking" entry is dropped here, so the name falls back to the default style.
        loadBuiltInMarkerStyles();
        QCOMPARE(markerStyle(QStringLiteral("walking")), defaultMarkerStyle());
        // An empty table counts as not filled: the next lookup fills the built-ins.
        replaceMarkerStyles({});
        QVERIFY(markerStyle(QStringLiteral("sitting")).isPhase);
    }

    // A worker looks names up while the main thread swaps between two tables that both hold
    // every name: it must never find a name missing (a half-built table) nor a foreign colour.
    void lookupsDuringRebuildsSeeWholeTables()
    {
        // The run covers 200 names and 200 rebuilds, which keeps a reasonable chance of a lookup
        // landing mid-swap.
        constexpr int Names = 200;
        QList<Marker> red;
        QList<Marker> blue;
        QStringList names;
        for (int i = 0; i < Names; ++i) {
            names << QStringLiteral("m%1").arg(i);
            red << stored(names.last(), QString(), QStringLiteral("#FF0000"), true);
            blue << stored(names.last(), QString(), QStringLiteral("#0000FF"), true);
        }
        rebuildMarkerStyles(red);
        constexpr int Rounds = 200;
        // Both threads meet at the barrier each round. The worker then reads every name while the
        // main thread rebuilds, so lookups overlap each swap.
        std::barrier sync(2);
        std::atomic<int> partial{0};
        std::thread worker([&] {
            for (int round = 0; round < Rounds; ++round) {
                sync.arrive_and_wait();
                for (const QString &name : names) {
                    const MarkerStyle s = markerStyle(name);
                    // A default style (not a phase) means the name was missing. Any colour other
                    // than pure red or blue means a mixed or foreign table.
                    if (!s.isPhase || (s.color != QColor(255, 0, 0) && s.color != QColor(0, 0, 255)))
                        ++partial;
                }
            }
        });
        for (int round = 0; round < Rounds; ++round) {
            sync.arrive_and_wait();
            // Red is already loaded, so round 0 swaps to blue and each later round flips the
            // colour of every name.
            rebuildMarkerStyles(round % 2 ? red : blue);
        }
        worker.join();
        // The worker's counter is read only after join, so all its increments are visible here.
        QCOMPARE(partial.load(), 0);
    }
};

// The test runs under QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestMarkerStyles)
#include "tst_markerstyles.moc"
