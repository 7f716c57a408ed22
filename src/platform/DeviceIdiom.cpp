/*
 * Picks the phone or tablet layout once, at start-up. An explicit option wins, then the stored
 * preference name as parsed by fromName. On Android or iOS the screen's short side decides next,
 * and tablet is the fallback.
 */
#include "DeviceIdiom.h"

#include "Preferences.h"

#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
#include <QGuiApplication>
#include <QScreen>
#endif

namespace qv {

std::optional<DeviceIdiom::Idiom> DeviceIdiom::fromName(const QString &name)
{
    // Blanks and letter case are ignored, so " Phone " reads as phone; empty or any other text
    // gives nothing and resolve falls through.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("phone"))
        return Idiom::Phone;
    if (n == QLatin1String("tablet"))
        return Idiom::Tablet;
    return std::nullopt;
}

DeviceIdiom::Idiom DeviceIdiom::resolve(std::optional<Idiom> option, const Preferences &preferences)
{
    if (option)
        return *option;
    if (const auto stored = fromName(preferences.get(prefkeys::deviceIdiom)))
        return *stored;
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    // A mobile platform tells by its screen: a short side under 600 points is a phone.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSizeF size = screen->size();
        // A 390 by 844 screen has short side 390, so phone; 768 by 1024 gives tablet.
        return std::min(size.width(), size.height()) < 600 ? Idiom::Phone : Idiom::Tablet;
    }
#endif
    return Idiom::Tablet;
}

} // namespace qv
