#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>

class QQuickItem;
class QQuickWindow;

namespace qv::focussuccessor {

// What is known of the control that had the focus, taken while it had it: it may be gone by the
// time a successor is chosen.
struct Lost
{
    QPointer<QQuickItem> item;
    QString objectName;
    // Its place in the window when it last had the focus.
    QRectF sceneRect;
    // The items around it, innermost first.
    QList<QPointer<QQuickItem>> ancestors;
    // The control its host names to take over when it goes (its `focusSuccessor`): the item, or
    // the object name of a control (or of an item holding controls) that lies elsewhere: in
    // another file of the layer, or on the screen that replaces this one.
    QPointer<QQuickItem> hint;
    QString hintName;
    // Where a control names its own kind (a row's control: the same control of the row that
    // takes its place), its place among the controls of that name in its layer, in Tab order.
    int hintOrder = -1;
    // What it stands for where its host says so (a `focusKey` on it or on an item around it: a
    // list row's model key), so that a control made afresh for the same thing is known again.
    QVariant key;
};

// Takes the record of a control while it has the focus.
Lost recordOf(QQuickItem *control);

// Whether `stop` is the control `record` was taken of, or the same one made afresh: the same
// object name and, where the record has one, the same key.
bool isSameControl(const QQuickItem *stop, const Lost &record);

// Whether `item` lies inside `scope` (or is it).
bool isInside(const QQuickItem *item, const QQuickItem *scope);

// Whether a control can take the focus now: a Tab stop that shows and works.
bool canTakeFocus(const QQuickItem *item);

// The Tab stops inside scope that can take the focus, in Tab order (the item tree's order).
QList<QQuickItem *> tabStops(QQuickItem *scope);

// Whether a control throws work away when worked (its `discards` is set: the timed measurement's
// close button while a run is under way). The focus goes to one only when the user brings it.
bool discards(const QQuickItem *control);

// The stops of scope the focus may be given without the user: those that throw nothing away.
QList<QQuickItem *> successorStops(QQuickItem *scope);

// Where a layer (or a Tab fence) opened from the keyboard starts, of its stops: the first, or
// where that is an entry of a list of choices (it has a `chosen` property), the entry of that list
// that is chosen (its ticked option), as a menu does. Null when there is none.
QQuickItem *openingStop(const QList<QQuickItem *> &stops);

// The item itself when it is a control that can take the focus, else the first such inside it;
// null while it holds none.
QQuickItem *firstStopOf(QQuickItem *item);

// The item of the open layer that owns the keys of the window: the topmost modal pop-up that is
// shown and not closing (see `markClosing`); null while none is open.
QQuickItem *topLayer(QQuickWindow *window);

// The items of the window's open pop-ups (each item's object parent is its pop-up).
QList<QQuickItem *> popupItemsOf(QQuickWindow *window);

// A pop-up that started to close no longer counts as a layer; one that opens again does.
void markClosing(QObject *popup, bool closing);

// Where the focus goes when `lost` went away while the focus was in `scope` (the layer on top, or
// the Tab fence the control sat in), from the Tab stops in it that throw nothing away:
// 1. the control its host named (`focusSuccessor`), or the first stop inside that item; named by
//    object name, the first control of that name, or where it names its own kind the one at its
//    place among them (the last, when fewer are left: the minus of the row that takes a deleted
//    row's place), else the first stop inside the item of that name (the screen that comes);
// 2. a control of the same object name (and key), nearest its place: the same control in content
//    made afresh;
// 3. the control that had the focus most recently (`history`, newest first): the one that
//    opened a page or layer now closed, or, where that one was destroyed, the same control made
//    afresh (a list row rebuilt by its model's change, a step built again);
// 4. the layer's `defaultButton`;
// 5. the first stop of the innermost item around the lost control that still holds one;
// 6. the first stop of the scope.
// Null when the scope holds no such stop.
QQuickItem *choose(const Lost &lost, QQuickItem *scope, const QList<Lost> &history);

// The item that `lost` names to take over (its `focusSuccessor` names an item holding controls)
// while it shows in scope with no control in it yet: a list still being filled (the device list
// while the scan finds the recorders again). Null otherwise.
QQuickItem *emptyNamedHolder(const Lost &lost, QQuickItem *scope);

} // namespace qv::focussuccessor
