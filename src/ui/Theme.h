#pragma once

#include "SystemColor.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The app's colours and text sizes, in one light and one dark set. The app shell binds `dark` to
// the effective appearance; views bind to the colours (Theme.cardBackgroundColor) and redraw when
// the appearance changes. The grouped-list colours follow the usual iOS values so the screens look
// the same on every platform.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

    Q_PROPERTY(QColor appAccentColor READ appAccentColor CONSTANT)
    Q_PROPERTY(QColor appAccentLightColor READ appAccentLightColor CONSTANT)
    Q_PROPERTY(QColor cardBackgroundColor READ cardBackgroundColor NOTIFY darkChanged)
    Q_PROPERTY(QColor cardInsetBackgroundColor READ cardInsetBackgroundColor NOTIFY darkChanged)
    Q_PROPERTY(QColor cardBorderColor READ cardBorderColor CONSTANT)
    // The edge of a card floating over other content: the card border in the light theme, a
    // light line in the dark one, where a black border would vanish against black content.
    Q_PROPERTY(QColor layerEdgeColor READ layerEdgeColor NOTIFY darkChanged)

    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY darkChanged)
    Q_PROPERTY(QColor groupedBackgroundColor READ groupedBackgroundColor NOTIFY darkChanged)
    Q_PROPERTY(QColor barBackgroundColor READ barBackgroundColor NOTIFY darkChanged)
    Q_PROPERTY(QColor primaryTextColor READ primaryTextColor NOTIFY darkChanged)
    Q_PROPERTY(QColor secondaryTextColor READ secondaryTextColor NOTIFY darkChanged)
    Q_PROPERTY(QColor tertiaryTextColor READ tertiaryTextColor NOTIFY darkChanged)
    Q_PROPERTY(QColor grayColor READ grayColor CONSTANT)
    Q_PROPERTY(QColor separatorColor READ separatorColor NOTIFY darkChanged)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY darkChanged)
    Q_PROPERTY(QColor switchOnColor READ switchOnColor NOTIFY darkChanged)
    Q_PROPERTY(QColor segmentSelectedColor READ segmentSelectedColor NOTIFY darkChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor CONSTANT)
    // Colours that swap with the appearance: white/black, black/white, grey/light grey and light
    // grey/dark grey (light appearance first).
    Q_PROPERTY(QColor adaptiveBackgroundColor READ adaptiveBackgroundColor NOTIFY darkChanged)
    Q_PROPERTY(QColor adaptiveForegroundColor READ adaptiveForegroundColor NOTIFY darkChanged)
    Q_PROPERTY(QColor adaptiveGrayColor READ adaptiveGrayColor NOTIFY darkChanged)
    Q_PROPERTY(QColor adaptiveLightGrayColor READ adaptiveLightGrayColor NOTIFY darkChanged)
    // The system tints of status symbols and alarm texts, a shade brighter in the dark appearance.
    Q_PROPERTY(QColor redColor READ redColor NOTIFY darkChanged)
    Q_PROPERTY(QColor orangeColor READ orangeColor NOTIFY darkChanged)
    Q_PROPERTY(QColor greenColor READ greenColor NOTIFY darkChanged)
    Q_PROPERTY(QColor blueColor READ blueColor NOTIFY darkChanged)
    // Sheets sit above the screen: a raised background in the dark appearance, and a dim behind.
    Q_PROPERTY(QColor sheetBackgroundColor READ sheetBackgroundColor NOTIFY darkChanged)
    Q_PROPERTY(QColor sheetRowColor READ sheetRowColor NOTIFY darkChanged)
    Q_PROPERTY(QColor dimColor READ dimColor CONSTANT)

    // The floating sidebar button keeps a light face in both appearances, so its glyph is always
    // dark.
    Q_PROPERTY(QColor floatingButtonFaceColor READ floatingButtonFaceColor CONSTANT)
    Q_PROPERTY(QColor floatingButtonGlyphColor READ floatingButtonGlyphColor CONSTANT)

    // Pointer and keyboard feedback of every clickable control (ButtonFeedback.qml): a tint laid
    // over the control while hovered or pressed, and the ring drawn around it while it has
    // keyboard focus.
    Q_PROPERTY(QColor hoverTintColor READ hoverTintColor NOTIFY darkChanged)
    Q_PROPERTY(QColor pressedTintColor READ pressedTintColor NOTIFY darkChanged)
    Q_PROPERTY(QColor focusRingColor READ focusRingColor NOTIFY darkChanged)
    // The glyph of notices that something needs the user's attention.
    Q_PROPERTY(QColor warningColor READ warningColor NOTIFY darkChanged)

    // The smallest window in which every screen stays usable; columns scroll below their content.
    Q_PROPERTY(int minimumWindowWidth READ minimumWindowWidth CONSTANT)
    Q_PROPERTY(int minimumWindowHeight READ minimumWindowHeight CONSTANT)

    // The other named system colours (chart series and titles); red, orange, green and blue above.
    Q_PROPERTY(QColor tealColor READ tealColor NOTIFY darkChanged)
    Q_PROPERTY(QColor pinkColor READ pinkColor NOTIFY darkChanged)
    Q_PROPERTY(QColor indigoColor READ indigoColor NOTIFY darkChanged)
    Q_PROPERTY(QColor mintColor READ mintColor NOTIFY darkChanged)
    Q_PROPERTY(QColor purpleColor READ purpleColor NOTIFY darkChanged)
    // Frosted panels over content: a translucent fill of the card colour.
    // A material drawn opaque: nothing behind it reads through (no blur is drawn).
    Q_PROPERTY(QColor materialFillColor READ materialFillColor NOTIFY darkChanged)
    Q_PROPERTY(QColor ultraThinMaterialColor READ ultraThinMaterialColor NOTIFY darkChanged)

    // Text sizes in pixels (the iOS text styles at their default size).
    Q_PROPERTY(int titleSize READ titleSize CONSTANT)
    Q_PROPERTY(int title2Size READ title2Size CONSTANT)
    Q_PROPERTY(int title3Size READ title3Size CONSTANT)
    Q_PROPERTY(int headlineSize READ headlineSize CONSTANT)
    Q_PROPERTY(int bodySize READ bodySize CONSTANT)
    Q_PROPERTY(int subheadlineSize READ subheadlineSize CONSTANT)
    Q_PROPERTY(int footnoteSize READ footnoteSize CONSTANT)
    Q_PROPERTY(int captionSize READ captionSize CONSTANT)
    Q_PROPERTY(int caption2Size READ caption2Size CONSTANT)
    Q_PROPERTY(int largeTitleSize READ largeTitleSize CONSTANT)

public:
    explicit Theme(QObject *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    static QColor appAccentColor();
    static QColor appAccentLightColor();
    QColor cardBackgroundColor() const;
    QColor cardInsetBackgroundColor() const;
    static QColor cardBorderColor();
    QColor layerEdgeColor() const;

    QColor backgroundColor() const;
    QColor groupedBackgroundColor() const;
    QColor barBackgroundColor() const;
    QColor primaryTextColor() const;
    QColor secondaryTextColor() const;
    QColor tertiaryTextColor() const;
    static QColor grayColor();
    QColor separatorColor() const;
    QColor fillColor() const;
    QColor switchOnColor() const;
    QColor segmentSelectedColor() const;
    static QColor shadowColor();
    QColor adaptiveBackgroundColor() const;
    QColor adaptiveForegroundColor() const;
    QColor adaptiveGrayColor() const;
    QColor adaptiveLightGrayColor() const;
    QColor redColor() const;
    QColor orangeColor() const;
    QColor greenColor() const;
    QColor blueColor() const;
    // A tint by name, as the view models give it: "red", "orange", "green", "blue", "gray",
    // "secondary" (the secondary text colour) or "primary"; any other name is the primary colour.
    Q_INVOKABLE QColor tint(const QString &name) const;
    QColor sheetBackgroundColor() const;
    QColor sheetRowColor() const;
    static QColor dimColor();
    static QColor floatingButtonFaceColor();
    static QColor floatingButtonGlyphColor();
    QColor hoverTintColor() const;
    QColor pressedTintColor() const;
    QColor focusRingColor() const;
    QColor warningColor() const;

    static int minimumWindowWidth() { return 360; }
    static int minimumWindowHeight() { return 560; }

    static QColor systemColor(SystemColor color, bool dark);
    QColor tealColor() const { return systemColor(SystemColor::teal, m_dark); }
    QColor pinkColor() const { return systemColor(SystemColor::pink, m_dark); }
    QColor indigoColor() const { return systemColor(SystemColor::indigo, m_dark); }
    QColor mintColor() const { return systemColor(SystemColor::mint, m_dark); }
    QColor purpleColor() const { return systemColor(SystemColor::purple, m_dark); }
    QColor ultraThinMaterialColor() const;
    QColor materialFillColor() const;

    static int titleSize() { return 28; }
    static int title2Size() { return 22; }
    static int title3Size() { return 20; }
    static int headlineSize() { return 17; }
    static int bodySize() { return 17; }
    static int subheadlineSize() { return 15; }
    static int footnoteSize() { return 13; }
    static int captionSize() { return 12; }
    static int caption2Size() { return 11; }
    static int largeTitleSize() { return 34; }

signals:
    void darkChanged();

private:
    bool m_dark = false;
};

} // namespace qv
