/*
 * Checks the colours `Theme` hands out. Fixed accent and border colours are compared within a
 * small tolerance. The adaptive colours are checked before and after switching to dark, which must
 * emit exactly one `darkChanged`. Tint names are looked up, and unknown names fall back to the
 * primary text colour.
 */
#include "Theme.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;

namespace {

// Compares channels as fractions from 0 to 1, within 0.002 for colour and 0.003 for alpha. For
// example, an 8-bit alpha of 20 gives 20/255 ≈ 0.0784, which passes for 0.08 because the
// difference is about 0.0016.
bool near(const QColor &c, double r, double g, double b, double a = 1.0)
{
    return qAbs(c.redF() - r) < 0.002 && qAbs(c.greenF() - g) < 0.002 && qAbs(c.blueF() - b) < 0.002
        && qAbs(c.alphaF() - a) < 0.003;
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
private slots:
    void accentColours()
    {
        QVERIFY(near(Theme::appAccentColor(), 0.11, 0.45, 0.82));
        QVERIFY(near(Theme::appAccentLightColor(), 0.87, 0.93, 0.99));
        // The border stays black at 8 % in both appearances.
        QVERIFY(near(Theme::cardBorderColor(), 0, 0, 0, 0.08));
    }

    void adaptiveColoursSwapWithTheAppearance()
    {
        Theme theme;
        QSignalSpy spy(&theme, &Theme::darkChanged);
        // Before `setDark` is called, the theme starts in the light appearance.
        QCOMPARE(theme.adaptiveBackgroundColor(), QColor(Qt::white));
        QCOMPARE(theme.adaptiveForegroundColor(), QColor(Qt::black));
        QCOMPARE(theme.adaptiveLightGrayColor(), QColor(170, 170, 170));
        theme.setDark(true);
        // Exactly one notification for the switch.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(theme.adaptiveBackgroundColor(), QColor(Qt::black));
        QCOMPARE(theme.adaptiveForegroundColor(), QColor(Qt::white));
        QCOMPARE(theme.adaptiveLightGrayColor(), QColor(85, 85, 85));
        QCOMPARE(theme.adaptiveGrayColor(), QColor(170, 170, 170));
    }

    void tintsByName()
    {
        Theme theme;
        QCOMPARE(theme.tint(QStringLiteral("red")), theme.redColor());
        QCOMPARE(theme.tint(QStringLiteral("orange")), theme.orangeColor());
        QCOMPARE(theme.tint(QStringLiteral("green")), theme.greenColor());
        QCOMPARE(theme.tint(QStringLiteral("blue")), theme.blueColor());
        QCOMPARE(theme.tint(QStringLiteral("gray")), Theme::grayColor());
        QCOMPARE(theme.tint(QStringLiteral("secondary")), theme.secondaryTextColor());
        // Any name not in the table falls back to the primary text colour.
        QCOMPARE(theme.tint(QStringLiteral("nonsense")), theme.primaryTextColor());
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
