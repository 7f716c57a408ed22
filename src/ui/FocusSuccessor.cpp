/*
 * Chooses which control receives the keyboard focus after the focused one goes away, and finds the
 * layers and Tab stops that choice works within. recordOf snapshots a control while it still has
 * the focus, because the control may be destroyed before choose runs. choose filters a scope's Tab
 * stops through discards and walks an ordered list of fallbacks that ends at the scope's first
 * stop. topLayer and markClosing share a dynamic property on pop-ups, so a pop-up that started
 * closing stops counting as the top layer.
 */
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

// Depth-first, an item before its children, so stops come in tree order. A hidden or disabled item
// prunes its whole subtree.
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

// Looks only among the direct children of the window's content item. The result is null when no
// overlay is there.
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
    return firstStopOf(item);
}

// The squared distance between centres. It is only compared, so no square root is taken.
double distance(const QRectF &a, const QRectF &b)
{
    const QPointF d = a.center() - b.center();
    return d.x() * d.x() + d.y() * d.y();
}

// The `focusKey` of the control or of the nearest item around it that declares one.
QVariant keyOf(const QQuickItem *control)
{
    // The walk starts at the control itself, so a key on the control wins over one on a row around
    // it. The result is an invalid QVariant when nothing declares a key.
    for (const QQuickItem *p = control; p; p = p->parentItem())
        if (const QVariant key = p->property("focusKey"); key.isValid())
            return key;
    return {};
}

// Of the stops, the same control as `record` (made afresh or not) nearest its place.
QQuickItem *sameControlIn(const QList<QQuickItem *> &stops, const Lost &record)
{
    // A record without an object name matches nothing.
    if (record.objectName.isEmpty())
        return nullptr;
    QQuickItem *same = nullptr;
    double nearest = std::numeric_limits<double>::max();
    for (QQuickItem *stop : stops) {
        if (!isSameControl(stop, record))
            continue;
        const double d = distance(stop->mapRectToScene(QRectF(0, 0, stop->width(), stop->height())), record.sceneRect);
        // Strict less-than, so on equal distances the stop earlier in Tab order wins.
        if (d < nearest) {
            nearest = d;
            same = stop;
        }
    }
    return same;
}

// The stops of that object name, in Tab order.
QList<QQuickItem *> stopsNamed(const QList<QQuickItem *> &stops, const QString &name)
{
    QList<QQuickItem *> named;
    for (QQuickItem *stop : stops)
        if (stop->objectName() == name)
            named << stop;
    return named;
}

// The layer a control lies in (its pop-up's item), else the root of its tree.
QQuickItem *layerOf(QQuickItem *control)
{
    QQuickItem *root = control;
    // A pop-up item returns at once, so the innermost one wins. Otherwise root ends on the
    // outermost ancestor.
    for (QQuickItem *p = control; p; p = p->parentItem()) {
        if (p->inherits("QQuickPopupItem"))
            return p;
        root = p;
    }
    return root;
}

// The visible item of that object name inside item (or item itself), or null.
QQuickItem *visibleNamed(QQuickItem *item, const QString &name)
{
    // An invisible item hides its whole subtree from the search.
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = visibleNamed(child, name))
            return found;
    return nullptr;
}

} // namespace

Lost recordOf(QQuickItem *control)
{
    Lost lost;
    lost.item = control;
    lost.objectName = control->objectName();
    lost.sceneRect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    // Stored innermost first as guarded pointers, so items destroyed later read as null.
    for (QQuickItem *p = control->parentItem(); p; p = p->parentItem())
        lost.ancestors << p;
    const QVariant successor = control->property("focusSuccessor");
    // A string focusSuccessor is a name to look up later. Anything else is read as an item
    // pointer, which is null when the property is unset.
    if (successor.metaType() == QMetaType::fromType<QString>())
        lost.hintName = successor.toString();
    else
        lost.hint = successor.value<QQuickItem *>();
    // The order is kept only when the control names its own kind. Example: the third of four stops
    // with that name gives 2. If the control is not itself a current stop, indexOf gives -1, which
    // choose later clamps to the first.
    if (!lost.hintName.isEmpty() && lost.hintName == lost.objectName)
        lost.hintOrder = int(stopsNamed(tabStops(layerOf(control)), lost.hintName).indexOf(control));
    lost.key = keyOf(control);
    return lost;
}

bool isSameControl(const QQuickItem *stop, const Lost &record)
{
    // Without a key in the record, the name alone decides.
    return stop && !record.objectName.isEmpty() && stop->objectName() == record.objectName
           && (!record.key.isValid() || keyOf(stop) == record.key);
}

bool isInside(const QQuickItem *item, const QQuickItem *scope)
{
    // The walk starts at item itself, so an item counts as inside itself.
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == scope)
            return true;
    return false;
}

QQuickItem *firstStopOf(QQuickItem *item)
{
    if (!item)
        return nullptr;
    // A shortcut: tabStops would also list the item first, but only after walking its whole
    // subtree.
    if (canTakeFocus(item))
        return item;
    const QList<QQuickItem *> stops = tabStops(item);
    return stops.isEmpty() ? nullptr : stops.constFirst();
}

bool discards(const QQuickItem *control)
{
    return control && control->property("discards").toBool();
}

QList<QQuickItem *> successorStops(QQuickItem *scope)
{
    QList<QQuickItem *> stops = tabStops(scope);
    stops.removeIf([](const QQuickItem *stop) { return discards(stop); });
    return stops;
}

QQuickItem *openingStop(const QList<QQuickItem *> &stops)
{
    if (stops.isEmpty())
        return nullptr;
    QQuickItem *first = stops.constFirst();
    // Only where the layer starts with its choices: a chosen chip further down (a sheet's time
    // window) is no place to open on.
    if (!first->property("chosen").isValid())
        return first;
    // Only stops sharing the first stop's parent count as its list. If none of them is chosen, the
    // first stays the answer.
    for (QQuickItem *stop : stops)
        if (stop->parentItem() == first->parentItem() && stop->property("chosen").toBool())
            return stop;
    return first;
}

bool canTakeFocus(const QQuickItem *item)
{
    // takesRing returns false for null, so the later calls never see a null item.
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
    // The stable sort keeps the overlay's child order among equal z. Walking from the back
    // therefore meets the pop-up added later first.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem *item = *it;
        QObject *popup = item->parent();
        if (!item->inherits("QQuickPopupItem") || !popup || !item->isVisible())
            continue;
        // Closing and non-modal pop-ups are passed over, so the next one down can become the top
        // layer.
        if (popup->property(closingProperty).toBool() || !popup->property("modal").toBool())
            continue;
        return item;
    }
    return nullptr;
}

void markClosing(QObject *popup, bool closing)
{
    // The dynamic property is created on its first set, and topLayer reads it.
    if (popup)
        popup->setProperty(closingProperty, closing);
}

QQuickItem *choose(const Lost &lost, QQuickItem *scope, const QList<Lost> &history)
{
    if (!scope)
        return nullptr;
    const QList<QQuickItem *> stops = successorStops(scope);
    if (stops.isEmpty())
        return nullptr;

    // stopAt finds stops with tabStops, not successorStops, so a discarding stop it returns is
    // rejected here instead of being skipped.
    if (QQuickItem *named = stopAt(lost.hint, scope); named && !discards(named))
        return named;
    if (!lost.hintName.isEmpty()) {
        const QList<QQuickItem *> named = stopsNamed(stops, lost.hintName);
        if (!named.isEmpty())
            return named.at(std::clamp(lost.hintOrder, 0, int(named.size()) - 1));
        // No stop carries the name, so an item of that name holding stops is tried instead.
        if (QQuickItem *holder = visibleNamed(scope, lost.hintName))
            if (QQuickItem *first = stopAt(holder, scope); first && !discards(first))
                return first;
    }

    if (QQuickItem *same = sameControlIn(stops, lost))
        return same;

    for (const Lost &earlier : history) {
        if (earlier.item) {
            // A living earlier control counts only if it is not the lost one and is still a
            // successor stop. A destroyed one is matched again by its record.
            if (earlier.item != lost.item && stops.contains(earlier.item.data()))
                return earlier.item;
        } else if (QQuickItem *again = sameControlIn(stops, earlier)) {
            return again;
        }
    }

    // This applies only when the scope's object parent is a pop-up, that is, when the scope is a
    // pop-up's item.
    if (QObject *layer = scope->parent(); layer && layer->inherits("QQuickPopup"))
        if (QQuickItem *button = stopAt(layer->property("defaultButton").value<QQuickItem *>(), scope);
            button && !discards(button))
            return button;

    // Ancestors run innermost first. Gone ones and those outside the scope are skipped. Reaching
    // the scope ends the walk, leaving the scope's own first stop to the final return.
    for (const QPointer<QQuickItem> &around : lost.ancestors) {
        if (!around)
            continue;
        if (around == scope)
            break;
        if (!isInside(around, scope))
            continue;
        const QList<QQuickItem *> inside = successorStops(around);
        if (!inside.isEmpty())
            return inside.constFirst();
    }
    // The list is not empty here, since an empty one returned null above.
    return stops.constFirst();
}

QQuickItem *emptyNamedHolder(const Lost &lost, QQuickItem *scope)
{
    // The result is null when no name is given, or when a stop of that name already exists,
    // because choose would take it.
    if (lost.hintName.isEmpty() || !scope || !stopsNamed(successorStops(scope), lost.hintName).isEmpty())
        return nullptr;
    QQuickItem *holder = visibleNamed(scope, lost.hintName);
    // The holder must be something other than the lost control and must hold no successor stop
    // yet.
    if (!holder || holder == lost.item || !successorStops(holder).isEmpty())
        return nullptr;
    return holder;
}

} // namespace qv::focussuccessor
