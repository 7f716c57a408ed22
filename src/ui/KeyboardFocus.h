#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace qv {

namespace focusring {

// The rect a ring around `item` (in the coordinates of `area`'s space) may draw in: the item's
// rect cut to `clip` (the visible part of the views it sits in). Empty when nothing of it shows.
QRectF visiblePart(const QRectF &item, const QRectF &clip);

// The ring's frame kept inside the window (`bounds`): a control at the window's edge gets its ring
// drawn just inside that edge instead of half outside, where no one would see it.
QRectF keptInside(const QRectF &frame, const QRectF &bounds);

} // namespace focusring

// The keyboard, the same way for every control of every window:
// - Focus shows: each window gets one ring (FocusRingFrame.qml, drawn above everything, layers
//   included) around the control with the active focus, while the keyboard drives the app: after
//   a navigation key (Tab, Shift+Tab, the arrows, Return, Enter, Escape), Space or the Menu key
//   and until the next press of the pointer. So a control that gets the focus back when a layer closes by Escape shows the
//   ring at once, and one clicked with the pointer shows none. A text field shows it whenever it
//   has the focus, since that is where typing goes. Controls draw no focus of their own.
//   The ring's radius: the control's `focusRingRadius` property where it has one, else the radius
//   of its ButtonFeedback, its background or itself, plus the ring's offset. The ring keeps `gap`
//   clear of the control, and stays inside the window and, `gap` in from its edges, inside the
//   innermost item around the control that says `keepsFocusRings: true` (a sheet's content, so
//   no ring lies on the sheet's edge or its drag indicator).
// - Focus stays in view: focus reaching a control scrolls every Flickable it sits in to show it
//   (FocusScroll::revealInView), whatever moved it there, and again while the keyboard drives
//   when the control moves inside its page (content above it grew).
// - Return and Enter work a focused button as Space does (press, release, click; a checkable
//   one toggles), so no control needs key handlers of its own for them.
// - Tab leaves a text area as it leaves every other control (it types no tab character).
// - Tab and Shift+Tab go through the rows of a list or grid view in the model's order, made on
//   screen yet or not: entering the view at its first (last) row, making a row as it is reached.
// - A layer opens on a control: the focus in a layer (or a Tab fence) on none of its controls
//   (its own item took it on opening) goes to the layer's `defaultButton`, else, while the
//   keyboard drives, to its first stop, as soon as its content is made.
// - The focus never drops to nowhere: when its control is destroyed, hidden, disabled or closed
//   with its layer, it goes at once to a defined control of the layer on top (FocusSuccessor.h);
//   a focus outside the topmost modal layer moves into it, and a layer uncovered by the closing of
//   the one above takes the focus on a control. A control disabled under the focus takes it back
//   once it works again, unless the user moved it on meanwhile.
// Installed on the application at start-up in every program; nothing to set up.
class KeyboardFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboardDriven READ keyboardDriven NOTIFY keyboardDrivenChanged)
public:
    static KeyboardFocus *create(QQmlEngine *, QJSEngine *);
    // The clear room between a control and its ring's stroke, and the stroke itself.
    static constexpr double gap = 3.0;
    static constexpr double ringWidth = 2.0;
    // How far the ring's outer edge lies from the control.
    static constexpr double ringOffset = gap + ringWidth;

    static KeyboardFocus &instance();
    // Starts watching the application's windows and input (idempotent).
    static void install();

    bool keyboardDriven() const { return m_keyboardDriven; }
    // Tests and the start of a scripted walk: as after a key or a pointer press.
    void setKeyboardDriven(bool on);

    // Whether focus on this item is a control's focus that shows the ring: an item that takes
    // focus from Tab (a button, a field, a slider), not a layer's own item or a focus scope.
    static bool takesRing(const QQuickItem *item);
    // The item the focus counts as on: the focus item itself, or where that lies inside a control
    // that hands the focus on within itself (says `ringsFocusWithin`: a web view gives it to each
    // page's own item), that control; the ring goes round it.
    static QQuickItem *focusedControl(QQuickItem *focus);
    // The window's ring item (created at the first focus change), or null.
    static QQuickItem *ringOf(QQuickWindow *window);
    // The window is about to go: its ring and its watch go first, so that nothing of the focus
    // runs on a window half destroyed (items turn enabled and lose the focus as their tree goes).
    static void forget(QQuickWindow *window);
    // The radius of the ring around item (its offset included).
    static double ringRadius(const QQuickItem *item);
    // Keeps Tab and Shift+Tab inside item once the focus is in it (from the last stop back to the
    // first), as a modal layer does: for a layer that is not modal.
    Q_INVOKABLE static void fenceTab(QQuickItem *item);
    // Moves the focus to the next (previous) Tab stop inside scope, wrapping at its ends. False when
    // it holds none.
    static bool cycleTab(QQuickItem *scope, bool forward);
    // Whether the ring shows around item now (tests: the ring is placed as the focus moves).
    Q_INVOKABLE static bool rings(QQuickItem *item);

signals:
    void keyboardDrivenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardFocus() = default;
    void watch(QQuickWindow *window);

    bool m_keyboardDriven = false;
};

} // namespace qv
