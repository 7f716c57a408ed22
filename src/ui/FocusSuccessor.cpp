#include "FocusSuccessor.h"

#include "KeyboardFocus.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <limits>

namespace qv::focussuccessor {

namespace {

// Set on a pop-up between the start of its closing and its next opening.
constexpr char closingProperty[] = "_qvLayerClosing";

void collectStops(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || !item->isEnabled())
        return;
    if (canTakeFocus(item))
        out << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectStops(child, out);
}

QQuickItem *overlayOf(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    const QList<QQuickItem *> children = window->contentItem()->childItems();
    for (QQuickItem *child : children)
        if (child->inherits("QQuickOverlay"))
            return child;
    return nullptr;
}

// The item itself when it is a stop that can take the focus, else the first stop inside it.
QQuickItem *stopAt(QQuickItem *item, QQuickItem *scope)
{
    if (!item || !isInside(item, scope))
        return nullptr;
    if (canTakeFocus(item))
        return item;
    const QList<QQuickItem *> stops = tabStops(item);
    return stops.isEmpty() ? nullptr : stops.constFirst();
}

double distance(const QRectF &a, const QRectF &b)
{
    const QPointF d = a.center() - b.center();
    return d.x() * d.x() + d.y() * d.y();
}

} // namespace

Lost recordOf(QQuickItem *control)
{
    Lost lost;
    lost.item = control;
    lost.objectName = control->objectName();
    lost.sceneRect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    for (QQuickItem *p = control->parentItem(); p; p = p->parentItem())
        lost.ancestors << p;
    lost.hint = control->property("focusSuccessor").value<QQuickItem *>();
    return lost;
}

bool isInside(const QQuickItem *item, const QQuickItem *scope)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == scope)
            return true;
    return false;
}

bool canTakeFocus(const QQuickItem *item)
{
    return KeyboardFocus::takesRing(item) && item->isVisible() && item->isEnabled();
}

QList<QQuickItem *> tabStops(QQuickItem *scope)
{
    QList<QQuickItem *> out;
    if (scope)
        collectStops(scope, out);
    return out;
}

QList<QQuickItem *> popupItemsOf(QQuickWindow *window)
{
    QList<QQuickItem *> out;
    QQuickItem *overlay = overlayOf(window);
    if (!overlay)
        return out;
    const QList<QQuickItem *> children = overlay->childItems();
    for (QQuickItem *child : children)
        if (child->inherits("QQuickPopupItem") && child->parent() && child->isVisible())
            out << child;
    return out;
}

QQuickItem *topLayer(QQuickWindow *window)
{
    QQuickItem *overlay = overlayOf(window);
    if (!overlay)
        return nullptr;
    // Drawn last is on top: by z, then by the order the pop-ups joined the overlay.
    QList<QQuickItem *> children = overlay->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem *item = *it;
        QObject *popup = item->parent();
        if (!item->inherits("QQuickPopupItem") || !popup || !item->isVisible())
            continue;
        if (popup->property(closingProperty).toBool() || !popup->property("modal").toBool())
            continue;
        return item;
    }
    return nullptr;
}

void markClosing(QObject *popup, bool closing)
{
    if (popup)
        popup->setProperty(closingProperty, closing);
}

QQuickItem *choose(const Lost &lost, QQuickItem *scope, const QList<QPointer<QQuickItem>> &history)
{
    if (!scope)
        return nullptr;
    const QList<QQuickItem *> stops = tabStops(scope);
    if (stops.isEmpty())
        return nullptr;

    if (QQuickItem *named = stopAt(lost.hint, scope))
        return named;

    if (!lost.objectName.isEmpty()) {
        QQuickItem *same = nullptr;
        double nearest = std::numeric_limits<double>::max();
        for (QQuickItem *stop : stops) {
            if (stop->objectName() != lost.objectName)
                continue;
            const double d = distance(stop->mapRectToScene(QRectF(0, 0, stop->width(), stop->height())), lost.sceneRect);
            if (d < nearest) {
                nearest = d;
                same = stop;
            }
        }
        if (same)
            return same;
    }

    for (const QPointer<QQuickItem> &earlier : history)
        if (earlier && earlier != lost.item && stops.contains(earlier.data()))
            return earlier;

    if (QObject *layer = scope->parent(); layer && layer->inherits("QQuickPopup"))
        if (QQuickItem *button = stopAt(layer->property("defaultButton").value<QQuickItem *>(), scope))
            return button;

    for (const QPointer<QQuickItem> &around : lost.ancestors) {
        if (!around)
            continue;
        if (around == scope)
            break;
        if (!isInside(around, scope))
            continue;
        const QList<QQuickItem *> inside = tabStops(around);
        if (!inside.isEmpty())
            return inside.constFirst();
    }
    return stops.constFirst();
}

} // namespace qv::focussuccessor
