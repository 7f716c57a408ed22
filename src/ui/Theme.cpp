/*
 * Resolves every colour and text size the QML views bind to from one flag, m_dark. The instance
 * getters choose between a light and a dark value through pick, the static ones return one value
 * for both appearances, and the named system tints come from systemColor, which tint also reaches
 * by name. setDark emits darkChanged only on a real change, and that signal is what makes QML
 * re-read each appearance-dependent property.
 */
#include "Theme.h"

namespace qv {

namespace {

// Channels run 0–255 and alpha runs 0–1; for example, rgb(0, 0, 0, 0.4) is black at 40 % opacity.
QColor rgb(int r, int g, int b, double alpha = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

// The light value comes before the dark one, so pick(true, white, black) gives black. Every call
// below lists the light appearance first.
QColor pick(bool dark, const QColor &light, const QColor &darkColor) { return dark ? darkColor : light; }

} // namespace

Theme::Theme(QObject *parent) : QObject(parent) {}

void Theme::setDark(bool dark)
{
    // Returning early on an equal value keeps darkChanged silent, so bound colours are re-read
    // only on a real switch.
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

// This one is built from 0–1 fractions rather than 0–255 channels, and is the same in both
// appearances.
QColor Theme::appAccentColor() { return QColor::fromRgbF(0.11f, 0.45f, 0.82f, 1.0f); }

QColor Theme::appAccentLightColor() { return QColor::fromRgbF(0.87f, 0.93f, 0.99f, 1.0f); }

// Secondary system grouped background.
QColor Theme::cardBackgroundColor() const { return pick(m_dark, rgb(255, 255, 255), rgb(28, 28, 30)); }

// Tertiary system grouped background.
QColor Theme::cardInsetBackgroundColor() const { return pick(m_dark, rgb(242, 242, 247), rgb(44, 44, 46)); }

// Because it is static it cannot follow the appearance, and layerEdgeColor uses it only for the
// light case.
QColor Theme::cardBorderColor() { return rgb(0, 0, 0, 0.08); }

QColor Theme::layerEdgeColor() const { return pick(m_dark, cardBorderColor(), rgb(255, 255, 255, 0.22)); }

QColor Theme::backgroundColor() const { return pick(m_dark, rgb(255, 255, 255), rgb(0, 0, 0)); }

QColor Theme::groupedBackgroundColor() const { return pick(m_dark, rgb(242, 242, 247), rgb(0, 0, 0)); }

QColor Theme::barBackgroundColor() const { return pick(m_dark, rgb(249, 249, 249, 0.94), rgb(29, 29, 29, 0.94)); }

QColor Theme::primaryTextColor() const { return pick(m_dark, rgb(0, 0, 0), rgb(255, 255, 255)); }

QColor Theme::secondaryTextColor() const { return pick(m_dark, rgb(60, 60, 67, 0.6), rgb(235, 235, 245, 0.6)); }

QColor Theme::tertiaryTextColor() const { return pick(m_dark, rgb(60, 60, 67, 0.3), rgb(235, 235, 245, 0.3)); }

QColor Theme::grayColor() { return rgb(142, 142, 147); }

QColor Theme::separatorColor() const { return pick(m_dark, rgb(60, 60, 67, 0.29), rgb(84, 84, 88, 0.6)); }

QColor Theme::fillColor() const { return pick(m_dark, rgb(120, 120, 128, 0.16), rgb(120, 120, 128, 0.32)); }

// This is the same pair that systemColor gives for SystemColor::green, written out here instead of
// fetched from it.
QColor Theme::switchOnColor() const { return pick(m_dark, rgb(52, 199, 89), rgb(48, 209, 88)); }

QColor Theme::segmentSelectedColor() const { return pick(m_dark, rgb(255, 255, 255), rgb(99, 99, 102)); }

QColor Theme::shadowColor() { return rgb(0, 0, 0, 0.2); }

QColor Theme::adaptiveBackgroundColor() const { return pick(m_dark, rgb(255, 255, 255), rgb(0, 0, 0)); }

QColor Theme::adaptiveForegroundColor() const { return pick(m_dark, rgb(0, 0, 0), rgb(255, 255, 255)); }

// The classic grey (50 %), light grey (2/3) and dark grey (1/3) of the system palette.
QColor Theme::adaptiveGrayColor() const { return pick(m_dark, rgb(128, 128, 128), rgb(170, 170, 170)); }

QColor Theme::adaptiveLightGrayColor() const { return pick(m_dark, rgb(170, 170, 170), rgb(85, 85, 85)); }

// The four named tints pass the current m_dark into the static systemColor, so they change with
// darkChanged like the other instance colours.
QColor Theme::redColor() const { return systemColor(SystemColor::red, m_dark); }

QColor Theme::orangeColor() const { return systemColor(SystemColor::orange, m_dark); }

QColor Theme::greenColor() const { return systemColor(SystemColor::green, m_dark); }

QColor Theme::blueColor() const { return systemColor(SystemColor::blue, m_dark); }

// Names are compared exactly and case-sensitively, one after another. "primary" has no branch of
// its own; it, an empty name and any unknown name all fall through to primaryTextColor, so
// tint("Red") gives the primary text colour.
QColor Theme::tint(const QString &name) const
{
    if (name == QLatin1String("red"))
        return redColor();
    if (name == QLatin1String("orange"))
        return orangeColor();
    if (name == QLatin1String("green"))
        return greenColor();
    if (name == QLatin1String("blue"))
        return blueColor();
    if (name == QLatin1String("gray"))
        return grayColor();
    if (name == QLatin1String("secondary"))
        return secondaryTextColor();
    return primaryTextColor();
}

QColor Theme::sheetBackgroundColor() const { return pick(m_dark, rgb(242, 242, 247), rgb(28, 28, 30)); }

QColor Theme::sheetRowColor() const { return pick(m_dark, rgb(255, 255, 255), rgb(44, 44, 46)); }

QColor Theme::dimColor() { return rgb(0, 0, 0, 0.4); }

// The iOS system colours, light and dark.
QColor Theme::systemColor(SystemColor color, bool dark)
{
    // purple has no return inside the switch; it, and any value outside the enum, reaches the
    // final return and yields purple.
    switch (color) {
    case SystemColor::blue:
        return pick(dark, rgb(0, 122, 255), rgb(10, 132, 255));
    case SystemColor::green:
        return pick(dark, rgb(52, 199, 89), rgb(48, 209, 88));
    case SystemColor::orange:
        return pick(dark, rgb(255, 149, 0), rgb(255, 159, 10));
    case SystemColor::red:
        return pick(dark, rgb(255, 59, 48), rgb(255, 69, 58));
    case SystemColor::teal:
        return pick(dark, rgb(48, 176, 199), rgb(64, 200, 224));
    case SystemColor::pink:
        return pick(dark, rgb(255, 45, 85), rgb(255, 55, 95));
    case SystemColor::indigo:
        return pick(dark, rgb(88, 86, 214), rgb(94, 92, 230));
    case SystemColor::mint:
        return pick(dark, rgb(0, 199, 190), rgb(99, 230, 226));
    case SystemColor::purple:
        break;
    }
    return pick(dark, rgb(175, 82, 222), rgb(191, 90, 242));
}

QColor Theme::ultraThinMaterialColor() const { return pick(m_dark, rgb(255, 255, 255, 0.72), rgb(28, 28, 30, 0.72)); }

// The ultra-thin material's tint laid over the grouped background, made opaque.
QColor Theme::materialFillColor() const { return pick(m_dark, rgb(251, 251, 253), rgb(20, 20, 22)); }

QColor Theme::floatingButtonFaceColor() { return rgb(255, 255, 255, 0.95); }

QColor Theme::floatingButtonGlyphColor() { return rgb(0, 0, 0); }

QColor Theme::hoverTintColor() const { return pick(m_dark, rgb(0, 0, 0, 0.05), rgb(255, 255, 255, 0.08)); }

// Light tints darken with black and dark tints lighten with white; pressed is stronger than hover
// in both (0.12 against 0.05, 0.18 against 0.08).
QColor Theme::pressedTintColor() const { return pick(m_dark, rgb(0, 0, 0, 0.12), rgb(255, 255, 255, 0.18)); }

// The accent, lifted in the dark appearance so that the ring stands out from dark cards.
QColor Theme::focusRingColor() const { return pick(m_dark, appAccentColor(), rgb(64, 156, 255)); }

// This is the orange pair from systemColor, written out.
QColor Theme::warningColor() const { return pick(m_dark, rgb(255, 149, 0), rgb(255, 159, 10)); }

} // namespace qv
