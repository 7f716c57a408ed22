/*
 * These are the default actions: the clipboard write is skipped when there is no clipboard, and
 * opening a link is left to WebLink.
 */
#include "LinkActions.h"

#include "WebLink.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qv {

void LinkActions::copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

bool LinkActions::openLink(const QString &text)
{
    return WebLink::open(text);
}

} // namespace qv
