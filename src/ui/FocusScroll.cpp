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
    if (bottom + margin > y + viewHeight)
        y = bottom + margin - viewHeight;
    if (top - margin < y)
        y = top - margin;
    return std::clamp(y, 0.0, maxY);
}

} // namespace focusscroll

namespace {

// Moves one Flickable so that item shows, along each axis it scrolls.
void showIn(QQuickItem *flickable, QQuickItem *item)
{
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    if (!content)
        return;
    const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const double contentHeight = flickable->property("contentHeight").toDouble();
    const double contentWidth = flickable->property("contentWidth").toDouble();
    flickable->setProperty("contentY",
                           focusscroll::contentYShowing(flickable->property("contentY").toDouble(), flickable->height(),
                                                        contentHeight, r.top(), r.bottom(), FocusScroll::margin));
    if (contentWidth > flickable->width()) {
        const double x = focusscroll::contentYShowing(flickable->property("contentX").toDouble(), flickable->width(),
                                                      contentWidth, r.left(), r.right(), FocusScroll::margin);
        flickable->setProperty("contentX", x);
    }
}

} // namespace

void FocusScroll::revealInView(QQuickItem *item)
{
    if (!item)
        return;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p->inherits("QQuickFlickable"))
            showIn(p, item);
}

} // namespace qv
