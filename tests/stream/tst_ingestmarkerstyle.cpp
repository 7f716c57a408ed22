// The marker-style lookup the legacy ingest uses to tell phase markers (built-in styles).
#include "MarkerStyles.h"

#include <QtTest>

using namespace qv;

// QtTest runs these slots in the order they are declared, so lookupFillsAnEmptyCache makes the
// process's first style lookup, while normalisedNames loads the built-in styles itself on every
// row.
class TestIngestMarkerStyle : public QObject
{
    Q_OBJECT

private slots:
    void lookupFillsAnEmptyCache()
    {
        // The first lookup of the process finds the cache empty.
        const MarkerStyle sitting = markerStyle(QStringLiteral("sitting"));
        QCOMPARE(sitting.emoji, std::optional<QString>(QStringLiteral("figure.seated.side")));
        // Channels are given as 8-bit values scaled to 0..1 floats, for example 74 / 255 ≈ 0.29,
        // so the expected colour matches one built from those bytes.
        QCOMPARE(sitting.color, QColor::fromRgbF(74 / 255.0f, 144 / 255.0f, 217 / 255.0f));
        QVERIFY(sitting.isPhase);
        const MarkerStyle jump = markerStyle(QStringLiteral("jump"));
        QCOMPARE(jump.emoji, std::optional<QString>(QStringLiteral("figure.jumprope")));
        QCOMPARE(jump.color, QColor::fromRgbF(0x27 / 255.0f, 0xAE / 255.0f, 0x60 / 255.0f));
        QVERIFY(!jump.isPhase);
    }

    void normalisedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isJump");
        const QChar nul(0);
        // Case, blanks around the name, a line break and trailing NULs are all stripped before the
        // lookup, so each of these rows finds the jump style.
        QTest::newRow("upper case, two NULs") << (QStringLiteral("JUMP") + nul + nul) << true;
        QTest::newRow("blanks around") << QStringLiteral("  jump  ") << true;
        QTest::newRow("capitalised, line break") << QStringLiteral("Jump\n") << true;
        // A trailing NUL shields the blank before it from the trim.
        QTest::newRow("blank then NUL") << (QStringLiteral("jump ") + nul) << false;
        // Empty, blank-only and unknown names find no built-in style.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks only") << QStringLiteral("   ") << false;
        QTest::newRow("unknown") << QStringLiteral("walking") << false;
    }
    void normalisedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isJump);
        loadBuiltInMarkerStyles();
        // Equality with the whole jump style stands for "normalised to jump"; on a miss the result
        // must be the default style exactly, not some other built-in one.
        QCOMPARE(markerStyle(name) == markerStyle(QStringLiteral("jump")), isJump);
        if (!isJump)
            QCOMPARE(markerStyle(name), defaultMarkerStyle());
    }

    void defaultStyle()
    {
        QVERIFY(!defaultMarkerStyle().emoji);
        QVERIFY(!defaultMarkerStyle().isPhase);
        QCOMPARE(defaultMarkerStyle().color, QColor(0x80, 0x80, 0x80));
    }

    void builtInList()
    {
        // Exactly two built-ins, in this order: both silent, and only the first is a phase marker.
        QCOMPARE(builtInMarkers().size(), 2);
        QCOMPARE(builtInMarkers().at(0).name, QStringLiteral("sitting"));
        QVERIFY(builtInMarkers().at(0).isPhase);
        QCOMPARE(builtInMarkers().at(1).name, QStringLiteral("jump"));
        QVERIFY(!builtInMarkers().at(1).isPhase);
        QVERIFY(builtInMarkers().at(0).isSilent && builtInMarkers().at(1).isSilent);
    }
};

QTEST_GUILESS_MAIN(TestIngestMarkerStyle)
#include "tst_ingestmarkerstyle.moc"
