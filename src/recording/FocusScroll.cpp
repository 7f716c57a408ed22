/*
 * Keeps the focused item visible by walking up from it to a given Flickable. At every Flickable on
 * the way, contentY is set to the smallest move that shows the item with a margin. contentYShowing
 * holds the arithmetic and reveal does the walk.
 */
#include "FocusScroll.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace qv {

namespace focusscroll {

double contentYShowing(double contentY, double viewHeight, double contentHeight, double top, double bottom,
                       double margin)
{
    const double maxY = std::max(0.0, contentHeight - viewHeight);
    double y = contentY;
    // The bottom is fixed first and the top second, so a span taller than the view ends with its
    // top showing. Example: contentY 0, view 100, span 150 to 180, margin 8 gives 88 before the
    // clamp.
    if (bottom + margin > y + viewHeight)
        y = bottom + margin - viewHeight;
    if (top - margin < y)
        y = top - margin;
    return std::clamp(y, 0.0, maxY);
}

} // namespace focusscroll

namespace {

bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    // The walk starts at the parent, so an item is not inside itself, and a null item is never
    // inside.
    for (const QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

void FocusScroll::revealFocus(QQuickItem *flickable)
{
    if (flickable && flickable->window())
        reveal(flickable, flickable->window()->activeFocusItem());
}

void FocusScroll::reveal(QQuickItem *flickable, QQuickItem *item)
{
    if (!flickable || !isInside(item, flickable))
        return;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->inherits("QQuickFlickable")) {
            auto *content = p->property("contentItem").value<QQuickItem *>();
            if (content) {
                // The item is mapped into each level's own content after the inner levels have
                // moved, so their new offsets are included.
                const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
                const double y = focusscroll::contentYShowing(p->property("contentY").toDouble(), p->height(),
                                                              p->property("contentHeight").toDouble(), r.top(),
                                                              r.bottom(), margin);
                p->setProperty("contentY", y);
            }
        }
        // The given flickable is adjusted before the walk stops.
        if (p == flickable)
            break;
    }
}

} // namespace qv
