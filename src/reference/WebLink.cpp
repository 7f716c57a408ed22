/*
 * Accepts a text or URL only as an absolute http or https address with a host, and hands accepted
 * texts to an opener, by default the desktop's URL handler.
 */
#include "WebLink.h"

#include <QDesktopServices>

namespace qv {

bool WebLink::isOpenable(const QString &text)
{
    return isWebAddress(QUrl(text, QUrl::StrictMode));
}

bool WebLink::isWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool WebLink::open(const QString &text, const Opener &opener)
{
    if (!isOpenable(text))
        return false;
    // Parsed the same strict way as in isOpenable, so the opener gets exactly the address that was
    // checked.
    return opener(QUrl(text, QUrl::StrictMode));
}

bool WebLink::open(const QString &text)
{
    return open(text, [](const QUrl &url) { return QDesktopServices::openUrl(url); });
}

} // namespace qv
