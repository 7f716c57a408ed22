/*
 * Computes the scroll offsets that bring a span into view and applies them to Flickables through
 * their QML properties. offsetShowing does only the arithmetic. showIn reads a Flickable's extent
 * and moves it vertically, and horizontally only when its content is wider than it. revealIn moves
 * one given Flickable with no margin, and revealInView moves every Flickable around the item,
 * innermost first.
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
    return offsetShowing(contentY, viewHeight, 0.0, contentHeight - viewHeight, top, bottom, margin);
}

double offsetShowing(double offset, double viewSize, double lowest, double highest, double top, double bottom,
                     double margin)
{
    double y = offset;
    // The bottom is tried first and the top second, so a span taller than the view ends with its
    // top showing. Example: offset 0, view 100, span 150..300, margin 8: the bottom gives 308 -
    // 100 = 208, then 142 < 208 gives 142.
    if (bottom + margin > y + viewSize)
        y = bottom + margin - viewSize;
    if (top - margin < y)
        y = top - margin;
    // When content is shorter than the view, highest falls below lowest. The max turns the range
    // into [lowest, lowest], which pins the offset to lowest and keeps std::clamp's lo <= hi
    // requirement.
    return std::clamp(y, lowest, std::max(lowest, highest));
}

} // namespace focusscroll

namespace {

// Moves one Flickable so that item shows with margin around it, along each axis it scrolls.
void showIn(QQuickItem *flickable, QQuickItem *item, double margin)
{
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    if (!content)
        return;
    // The item's rect in the content item's coordinates, the space that contentY and contentX
    // measure.
    const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    auto number = [flickable](const char *name) { return flickable->property(name).toDouble(); };
    // A list's extent runs from its origin less the top margin to the bottom margin past the end.
    const double lowestY = number("originY") - number("topMargin");
    const double highestY = number("originY") + number("contentHeight") + number("bottomMargin") - flickable->height();
    flickable->setProperty("contentY", focusscroll::offsetShowing(number("contentY"), flickable->height(), lowestY,
                                                                  highestY, r.top(), r.bottom(), margin));
    // Vertical offsets are set even when nothing scrolls, since the clamp pins them to lowestY.
    // The horizontal pass runs only for content wider than the view.
    if (number("contentWidth") > flickable->width()) {
        const double lowestX = number("originX") - number("leftMargin");
        const double highestX =
            number("originX") + number("contentWidth") + number("rightMargin") - flickable->width();
        flickable->setProperty("contentX", focusscroll::offsetShowing(number("contentX"), flickable->width(), lowestX,
                                                                      highestX, r.left(), r.right(), margin));
    }
}

} // namespace

void FocusScroll::revealIn(QQuickItem *flickable, QQuickItem *item)
{
    // Nothing moves unless the first argument really is a Flickable that holds item.
    if (flickable && item && flickable->inherits("QQuickFlickable") && flickable->isAncestorOf(item))
        showIn(flickable, item, 0.0);
}

void FocusScroll::revealInView(QQuickItem *item)
{
    if (!item)
        return;
    // Walks outward from the item, so each outer Flickable maps the item's rect after the inner
    // ones have already moved it.
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p->inherits("QQuickFlickable"))
            showIn(p, item, FocusScroll::margin);
}

} // namespace qv
