#include "KeyboardFocus.h"

#include "FocusScroll.h"
#include "FocusSuccessor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <optional>
#include <utility>

namespace qv {

namespace focusring {

QRectF visiblePart(const QRectF &item, const QRectF &clip)
{
    const QRectF part = item.intersected(clip);
    return part.width() > 0 && part.height() > 0 ? part : QRectF();
}

QRectF keptInside(const QRectF &frame, const QRectF &bounds)
{
    const QRectF inside = frame.intersected(bounds);
    return inside.isEmpty() ? frame : inside;
}

} // namespace focusring

namespace {

// Set on an item whose Tab stops keep the focus (fenceTab).
constexpr char tabFenceProperty[] = "_qvTabFence";

// Above the layers of the window (Qt's popup overlay sits at 1000001).
constexpr double ringZ = 2.0e6;

bool isTextEntry(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// One window's ring: follows the active focus item, redrawn where the item moved after each frame
// while it shows (an item moves by layouts, scrolling and animations that no one signal reports);
// while none shows, frames cost it nothing.
class WindowRing : public QObject
{
    Q_OBJECT
public:
    explicit WindowRing(QQuickWindow *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("focusRingWatch"));
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &WindowRing::focusMoved);
        connect(&KeyboardFocus::instance(), &KeyboardFocus::keyboardDrivenChanged, this, &WindowRing::place);
    }

    QQuickItem *ring() const { return m_ring; }

    // A key pressed on the control that stood in for a disabled one: the user goes on from there
    // (an arrow on the slider that "Next" left the focus to), so the disabled control no longer
    // takes the focus back once it works again.
    void keyPressed()
    {
        if ((m_waiting || m_awaited) && m_window->activeFocusItem() == m_standIn)
            stopWaiting();
    }

    void focusMoved()
    {
        QQuickItem *item = KeyboardFocus::focusedControl(m_window->activeFocusItem());
        // The user took the focus elsewhere: a disabled control no longer gets it back.
        if (item && item != m_standIn)
            stopWaiting();
        if (KeyboardFocus::takesRing(item)) {
            follow(item);
            // A successor placed while the pointer drives leaves the page where the user put it.
            if (!m_quietMove)
                FocusScroll::revealInView(item);
            m_revealed = item;
            m_revealedPlace = placeInPages(item);
        }
        place();
        queueCheck();
    }

    void place()
    {
        QQuickItem *item = KeyboardFocus::focusedControl(m_window->activeFocusItem());
        // A text field shows where typing goes however it got the focus; other controls while
        // the keyboard drives.
        const bool wanted = KeyboardFocus::takesRing(item)
                            && (KeyboardFocus::instance().keyboardDriven() || isTextEntry(item));
        const bool shows = wanted && item->isVisible();
        QRectF rect;
        if (shows) {
            keepInView(item);
            rect = visibleRect(item);
        }
        // Followed while it should show, also while scrolled or clipped out of view or hidden for a
        // moment (a step's button that leaves and comes back with the focus still on it).
        followFrames(wanted);
        if (rect.isEmpty()) {
            if (m_ring)
                m_ring->setVisible(false);
            return;
        }
        if (!ensureRing(item))
            return;
        QQuickItem *root = m_window->contentItem();
        const double out = KeyboardFocus::ringOffset;
        QRectF frame = focusring::keptInside(rect.adjusted(-out, -out, out, out), QRectF(0, 0, root->width(), root->height()));
        if (const QRectF bounds = ringBounds(item); !bounds.isEmpty()) {
            const double in = KeyboardFocus::gap;
            frame = focusring::keptInside(frame, bounds.adjusted(in, in, -in, -in));
        }
        m_ring->setPosition(frame.topLeft());
        m_ring->setSize(frame.size());
        m_ring->setProperty("radius", KeyboardFocus::ringRadius(item));
        m_ring->setVisible(true);
    }

private slots:
    void layerHiding()
    {
        if (sender() == m_drawnMenu)
            m_drawnMenu = nullptr;
        focussuccessor::markClosing(sender(), true);
        queueCheck();
    }
    void layerShowing()
    {
        focussuccessor::markClosing(sender(), false);
        queueCheck();
    }
    void queueCheck()
    {
        if (m_checkQueued)
            return;
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &WindowRing::check, Qt::QueuedConnection);
    }
    // A disabled control that lost the focus works again: it takes the focus back from the
    // control that stood in for it, unless the user moved the focus on meanwhile or a layer now
    // covers it.
    void waitingEnabled()
    {
        QQuickItem *control = m_waiting;
        // An item leaving the window (its tree torn down, the window itself going at the quit)
        // turns enabled as it loses its disabled parent: that is no control working again, and
        // the window may be half destroyed by then.
        if (!control || control->window() != m_window || !control->isEnabled())
            return;
        QQuickItem *standIn = m_standIn;
        stopWaiting();
        if (!standIn || m_window->activeFocusItem() != standIn || !focussuccessor::canTakeFocus(control))
            return;
        QQuickItem *top = focussuccessor::topLayer(m_window);
        if (top && !focussuccessor::isInside(control, top))
            return;
        m_quietMove = !KeyboardFocus::instance().keyboardDriven();
        control->forceActiveFocus(Qt::OtherFocusReason);
        m_quietMove = false;
    }

private:
    // The control with the focus: remembered with what is needed to replace it once it goes.
    void follow(QQuickItem *item)
    {
        if (item == m_control)
            return;
        // Kept after the control is destroyed: the same control made afresh is known by its record.
        auto sameItem = [](QQuickItem *control) {
            return [control](const focussuccessor::Lost &earlier) { return earlier.item == control; };
        };
        if (m_control) {
            m_history.removeIf(sameItem(m_control));
            m_history.prepend(m_record);
            if (m_history.size() > historyLength)
                m_history.removeLast();
            disconnect(m_control, nullptr, this, nullptr);
        }
        m_history.removeIf(sameItem(item));
        m_control = item;
        m_record = focussuccessor::recordOf(item);
        m_hasRecord = true;
        connect(item, &QQuickItem::visibleChanged, this, &WindowRing::queueCheck);
        connect(item, &QQuickItem::enabledChanged, this, &WindowRing::queueCheck);
        connect(item, &QObject::destroyed, this, &WindowRing::queueCheck);
    }

    // Watches every open pop-up once for the start of its closing: from then on it is no layer.
    void watchLayers()
    {
        static const int hiding = staticMetaObject.indexOfSlot("layerHiding()");
        static const int showing = staticMetaObject.indexOfSlot("layerShowing()");
        const QList<QQuickItem *> layers = focussuccessor::popupItemsOf(m_window);
        for (QQuickItem *layer : layers) {
            QObject *popup = layer->parent();
            if (m_watchedLayers.contains(popup))
                continue;
            m_watchedLayers << popup;
            const QMetaObject *meta = popup->metaObject();
            const int aboutToHide = meta->indexOfSignal("aboutToHide()");
            const int aboutToShow = meta->indexOfSignal("aboutToShow()");
            const int closed = meta->indexOfSignal("closed()");
            if (aboutToHide >= 0)
                connect(popup, meta->method(aboutToHide), this, staticMetaObject.method(hiding));
            if (aboutToShow >= 0)
                connect(popup, meta->method(aboutToShow), this, staticMetaObject.method(showing));
            if (closed >= 0)
                connect(popup, meta->method(closed), this, staticMetaObject.method(staticMetaObject.indexOfSlot("queueCheck()")));
        }
        m_watchedLayers.removeAll(nullptr);
    }

    // After every change of the focus, of the focused control or of the layers: the focus stays on
    // a control of the layer on top. It moves when the control it was on went away (destroyed,
    // hidden, disabled, closed with its layer), when it lies outside the top layer (a layer that
    // was covered became the top one, or something behind took it), and onto a control of a
    // layer uncovered by the closing of the one above it.
    void check()
    {
        m_checkQueued = false;
        watchLayers();
        QQuickItem *focus = KeyboardFocus::focusedControl(m_window->activeFocusItem());
        // No focus at all: the window is not active. It comes back when the window does.
        if (!focus)
            return;
        QQuickItem *top = focussuccessor::topLayer(m_window);
        const bool uncovered = top && top != m_top && m_openLayers.contains(top);
        m_top = top;
        m_openLayers.clear();
        for (QQuickItem *layer : focussuccessor::popupItemsOf(m_window))
            m_openLayers << layer;
        awaitContent(false);

        const bool inTop = !top || focussuccessor::isInside(focus, top);
        const bool onControl = focussuccessor::canTakeFocus(focus);
        if (inTop && onControl)
            return;
        const bool lost = m_hasRecord && !focussuccessor::canTakeFocus(m_record.item);
        // A control behind an open layer that goes away leaves the focus with the layer.
        const bool lostHere = lost && (!top || m_record.ancestors.contains(top));
        if (inTop && !lostHere && !uncovered) {
            // The focus in a layer (or a Tab fence) on none of its controls: the layer's own item
            // took it on opening, or the layer gave it to an item holding its content. Its
            // default control or first stop takes it, once the content exists.
            if (QQuickItem *layer = top ? top : fenceAround(focus))
                enter(layer, focus);
            return;
        }

        QQuickItem *scope = top ? top : m_window->contentItem();
        // A Tab fence the control sat in keeps the focus while it shows (a pop-up that stays when
        // the other closes).
        for (const QPointer<QQuickItem> &around : std::as_const(m_record.ancestors)) {
            if (around && around->property(tabFenceProperty).toBool()) {
                if (around->isVisible() && focussuccessor::isInside(around, scope))
                    scope = around;
                break;
            }
        }
        QPointer<QQuickItem> disabled = m_record.item;
        QQuickItem *next = focussuccessor::choose(m_record, scope, m_history);
        QPointer<QQuickItem> awaited = lost ? focussuccessor::emptyNamedHolder(m_record, scope) : nullptr;
        m_hasRecord = false;
        m_quietMove = !KeyboardFocus::instance().keyboardDriven();
        if (next)
            next->forceActiveFocus(Qt::OtherFocusReason);
        else if (top)
            top->forceActiveFocus(Qt::PopupFocusReason);
        m_quietMove = false;
        // Only controls that would throw work away are left (or none): the layer holds the focus
        // and its default control takes it once one comes.
        if (!next && top)
            awaitContent(true);
        // The control named to take over is in a holder still being filled (the device list the
        // scan fills again): the control that stood in gives the focus to the holder's first one
        // once it comes, unless the user moved on meanwhile. Looked at after each frame.
        if (next && awaited) {
            stopWaiting();
            m_awaited = awaited;
            m_standIn = next;
            m_awaitedFrames = connect(m_window, &QQuickWindow::frameSwapped, this, &WindowRing::awaitedFilled,
                                      Qt::QueuedConnection);
        }
        // A control disabled while it works (a button waiting for the recorder's answer) gets the
        // focus back once it works again.
        else if (lost && next && disabled && disabled->isVisible() && !disabled->isEnabled()
                 && KeyboardFocus::takesRing(disabled)) {
            m_waiting = disabled;
            m_standIn = next;
            // Looked at from the event loop, never inside the change: an item turns enabled also
            // while its tree is being torn down.
            m_waitingEnabled = connect(disabled, &QQuickItem::enabledChanged, this, &WindowRing::waitingEnabled,
                                       Qt::QueuedConnection);
        }
    }

    void stopWaiting()
    {
        disconnect(std::exchange(m_waitingEnabled, {}));
        disconnect(std::exchange(m_awaitedFrames, {}));
        m_waiting = nullptr;
        m_awaited = nullptr;
        m_standIn = nullptr;
    }

    // After a frame while a holder named to take over is being filled: its first control takes
    // the focus from the stand-in once it shows. The wait ends when the holder goes, the focus moved
    // on, or a layer covers the holder.
    void awaitedFilled()
    {
        QQuickItem *holder = m_awaited;
        QQuickItem *standIn = m_standIn;
        if (!holder || !holder->isVisible() || holder->window() != m_window || !standIn
            || m_window->activeFocusItem() != standIn) {
            stopWaiting();
            return;
        }
        if (QQuickItem *top = focussuccessor::topLayer(m_window); top && !focussuccessor::isInside(holder, top)) {
            stopWaiting();
            return;
        }
        const QList<QQuickItem *> stops = focussuccessor::successorStops(holder);
        if (stops.isEmpty())
            return;
        stopWaiting();
        m_quietMove = !KeyboardFocus::instance().keyboardDriven();
        stops.constFirst()->forceActiveFocus(Qt::OtherFocusReason);
        m_quietMove = false;
    }

    // Where item lies in each scrolling page around it (in the page's content), innermost first.
    static QList<QRectF> placeInPages(QQuickItem *item)
    {
        QList<QRectF> out;
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
            if (p->inherits("QQuickFlickable"))
                if (auto *content = p->property("contentItem").value<QQuickItem *>())
                    out << item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        return out;
    }

    // The focused control moved inside its page (content above it grew or shrank): it is shown
    // again, while the keyboard drives. Scrolling the page moves no control inside it.
    void keepInView(QQuickItem *item)
    {
        const QList<QRectF> now = placeInPages(item);
        if (item == m_revealed && now == m_revealedPlace)
            return;
        if (item == m_revealed && KeyboardFocus::instance().keyboardDriven())
            FocusScroll::revealInView(item);
        m_revealed = item;
        m_revealedPlace = now;
    }

    // The tab fence around item that shows, or null.
    static QQuickItem *fenceAround(QQuickItem *item)
    {
        for (QQuickItem *p = item; p; p = p->parentItem())
            if (p->property(tabFenceProperty).toBool())
                return p->isVisible() ? p : nullptr;
        return nullptr;
    }

    // Gives the focus in `layer` (the layer's item or a Tab fence) to its default control: the
    // layer's `defaultButton`, else, while the keyboard drives, the first stop inside `from` (the
    // item that holds the focus now) or of the layer, or the chosen entry where that stop starts a
    // list of choices; never a control that throws work away. A pointer user's layer keeps the focus on
    // itself: the first Tab enters it. A layer whose content is not made yet (a Repeater, a
    // deferred content item) is looked at again after each frame until it is. A menu opened from
    // the keyboard starts on its entry (enterMenu); one opened by the pointer keeps Qt's way, the
    // arrows moving from its start. False when the focus did not move.
    bool enter(QQuickItem *layer, QQuickItem *from)
    {
        QQuickItem *next = nullptr;
        QObject *popup = layer->parent();
        if (popup && popup->inherits("QQuickMenu"))
            return enterMenu(popup);
        if (popup && popup->inherits("QQuickPopup")) {
            auto *button = popup->property("defaultButton").value<QQuickItem *>();
            if (button && focussuccessor::isInside(button, layer) && focussuccessor::canTakeFocus(button))
                next = button;
        }
        if (!next && KeyboardFocus::instance().keyboardDriven()) {
            QList<QQuickItem *> stops;
            if (from && from != layer && focussuccessor::isInside(from, layer))
                stops = focussuccessor::successorStops(from);
            if (stops.isEmpty())
                stops = focussuccessor::successorStops(layer);
            // No control yet, or only one that would throw work away (the timed measurement's
            // close button while its run goes on): the layer keeps the focus until one comes.
            if (stops.isEmpty()) {
                awaitContent(true);
                return false;
            }
            next = focussuccessor::openingStop(stops);
        }
        if (!next)
            return false;
        if (next != m_window->activeFocusItem())
            next->forceActiveFocus(Qt::PopupFocusReason);
        else
            // It had the focus already, while it could not show it (the layer's own item handed
            // the focus back to the hidden control it held): the ring shows now.
            place();
        return true;
    }

    // A menu opened from the keyboard shows where the keys are: its chosen entry (an entry whose
    // `chosen` is set) is its current one, else its first entry that works, so the ring and the
    // highlight are on it and Down goes on to the entry after it.
    bool enterMenu(QObject *menu)
    {
        if (!KeyboardFocus::instance().keyboardDriven() || menu->property("currentIndex").toInt() >= 0)
            return false;
        // Its list lays its entries out when it is first drawn; an entry given the focus before
        // then makes the list take another as its current one, and the two bounce.
        if (m_drawnMenu != menu) {
            m_drawnMenu = menu;
            awaitContent(true);
            return false;
        }
        const int count = menu->property("count").toInt();
        QQuickItem *first = nullptr;
        QQuickItem *chosen = nullptr;
        for (int i = 0; i < count && !chosen; ++i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            if (!entry || !entry->isVisible() || !entry->isEnabled() || !entry->activeFocusOnTab())
                continue;
            if (!first)
                first = entry;
            if (entry->property("chosen").toBool())
                chosen = entry;
        }
        if (!first) {
            // The entries are made as the menu shows.
            awaitContent(true);
            return false;
        }
        // The menu makes the entry that takes the focus its current one, as the arrows do.
        m_drawnMenu = nullptr;
        (chosen ? chosen : first)->forceActiveFocus(Qt::TabFocusReason);
        return true;
    }

    void awaitContent(bool on)
    {
        if (on == bool(m_contentFrames))
            return;
        if (on)
            m_contentFrames = connect(m_window, &QQuickWindow::frameSwapped, this, &WindowRing::queueCheck, Qt::QueuedConnection);
        else
            disconnect(std::exchange(m_contentFrames, {}));
    }

    void followFrames(bool on)
    {
        if (on == bool(m_frames))
            return;
        if (on)
            m_frames = connect(m_window, &QQuickWindow::frameSwapped, this, &WindowRing::place, Qt::QueuedConnection);
        else
            disconnect(std::exchange(m_frames, {}));
    }

    // The focused item's rect in the window, cut to the clipping views around it.
    QRectF visibleRect(QQuickItem *item) const
    {
        QQuickItem *root = m_window->contentItem();
        QRectF rect = item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
        for (QQuickItem *p = item->parentItem(); p && p != root; p = p->parentItem()) {
            if (!p->clip())
                continue;
            rect = focusring::visiblePart(rect, p->mapRectToItem(root, QRectF(0, 0, p->width(), p->height())));
            if (rect.isEmpty())
                break;
        }
        return rect;
    }

    // The rect (in the window) of the innermost item around item that keeps the rings of its
    // controls inside it; empty when none does.
    QRectF ringBounds(QQuickItem *item) const
    {
        QQuickItem *root = m_window->contentItem();
        for (QQuickItem *p = item->parentItem(); p && p != root; p = p->parentItem())
            if (p->property("keepsFocusRings").toBool())
                return p->mapRectToItem(root, QRectF(0, 0, p->width(), p->height()));
        return {};
    }

    bool ensureRing(QQuickItem *context)
    {
        if (m_ring)
            return true;
        QQmlEngine *engine = qmlEngine(context);
        if (!engine)
            return false;
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/QorView/ui/FocusRingFrame.qml")));
        auto *ring = qobject_cast<QQuickItem *>(component.create());
        if (!ring) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        QQmlEngine::setObjectOwnership(ring, QQmlEngine::CppOwnership);
        ring->setParent(this);
        ring->setParentItem(m_window->contentItem());
        ring->setZ(ringZ);
        if (auto *border = ring->property("border").value<QObject *>())
            border->setProperty("width", KeyboardFocus::ringWidth);
        m_ring = ring;
        return true;
    }

    static constexpr qsizetype historyLength = 16;

    QQuickWindow *m_window;
    QPointer<QQuickItem> m_ring;
    QMetaObject::Connection m_frames;
    // While a layer that should take the focus has no control yet.
    QMetaObject::Connection m_contentFrames;
    // The control with the focus (or the last one), what is known of it, and the controls that had
    // the focus before it, newest first.
    QPointer<QQuickItem> m_control;
    focussuccessor::Lost m_record;
    bool m_hasRecord = false;
    QList<focussuccessor::Lost> m_history;
    // A disabled control that had the focus, and the one that took it meanwhile.
    QPointer<QQuickItem> m_waiting;
    QPointer<QQuickItem> m_standIn;
    QMetaObject::Connection m_waitingEnabled;
    // A holder named to take over that has no control yet, looked at after each frame; the
    // control standing in meanwhile is m_standIn.
    QPointer<QQuickItem> m_awaited;
    QMetaObject::Connection m_awaitedFrames;
    // The focused control and its place in its pages when it was last shown.
    QPointer<QQuickItem> m_revealed;
    QList<QRectF> m_revealedPlace;
    // The layer on top and the open layers at the last check.
    QPointer<QQuickItem> m_top;
    QList<QPointer<QQuickItem>> m_openLayers;
    QList<QPointer<QObject>> m_watchedLayers;
    // A menu opened from the keyboard, waiting for its first frame.
    QPointer<QObject> m_drawnMenu;
    bool m_checkQueued = false;
    bool m_quietMove = false;
};

// The keys after which the keyboard drives: the navigation keys, Space, which works a button as
// Return does, and the menu key, which opens a menu.
bool isKeyboardKey(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Menu:
        return true;
    default:
        return false;
    }
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// Tab through the rows of a list or grid view (ListView, GridView) goes by the rows' order in the
// model, made or not: such a view makes only the rows near its viewport, in the order they came
// into view, so Qt's chain (the item tree) would lack the rest and take them out of order.
namespace viewrows {

// The view's row (delegate) item holds item and its index, or no view.
struct Row
{
    QQuickItem *view = nullptr;
    QQuickItem *item = nullptr;
    int index = -1;
};

int rowCount(QQuickItem *view) { return view->property("count").toInt(); }

QQuickItem *madeRow(QQuickItem *view, int index)
{
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

// The row at index, made (scrolled to) when it is not yet.
QQuickItem *rowAt(QQuickItem *view, int index)
{
    if (QQuickItem *row = madeRow(view, index))
        return row;
    // ItemView::Contain: the least scroll that shows it.
    constexpr int contain = 4;
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
    QMetaObject::invokeMethod(view, "forceLayout");
    return madeRow(view, index);
}

// The innermost view row around item (headers, footers and section captions are no rows).
Row rowOf(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        QQuickItem *content = p->parentItem();
        QQuickItem *view = content ? content->parentItem() : nullptr;
        if (!view || !view->inherits("QQuickItemView") || view->property("contentItem").value<QQuickItem *>() != content)
            continue;
        const int count = rowCount(view);
        for (int i = 0; i < count; ++i)
            if (madeRow(view, i) == p)
                return {view, p, i};
    }
    return {};
}

// The first (forward) or last stop inside row, or null.
QQuickItem *rowEdge(QQuickItem *row, bool forward)
{
    const QList<QQuickItem *> stops = focussuccessor::tabStops(row);
    if (stops.isEmpty())
        return nullptr;
    return forward ? stops.constFirst() : stops.constLast();
}

// The first stop of the rows of view from index on, walking forward or back; null past its end.
QQuickItem *stopFromRow(QQuickItem *view, int index, bool forward)
{
    const int count = rowCount(view);
    for (int i = index; i >= 0 && i < count; i += forward ? 1 : -1)
        if (QQuickItem *row = rowAt(view, i))
            if (QQuickItem *stop = rowEdge(row, forward))
                return stop;
    return nullptr;
}

// Where Tab (forward) or Shift+Tab goes from `from`: Qt's chain, except that it enters a view at
// its first (last) row and goes from row to row by index. A view is entered only inside scope
// (null: anywhere), so that a look past the scope's end scrolls nothing.
QQuickItem *next(QQuickItem *from, bool forward, QQuickItem *scope = nullptr)
{
    QQuickItem *next = from->nextItemInFocusChain(forward);
    const Row here = rowOf(from);
    if (here.view) {
        if (next && focussuccessor::isInside(next, here.item))
            return next;
        if (QQuickItem *stop = stopFromRow(here.view, here.index + (forward ? 1 : -1), forward))
            return stop;
        // Past the view's last (first) row: on with what follows the view; round to its first
        // (last) row when nothing else can take the focus (a menu, a layer holding one list).
        for (int steps = 0; next && next != from && steps < 10000; ++steps) {
            if (rowOf(next).view != here.view)
                break;
            next = next->nextItemInFocusChain(forward);
        }
        if (!next || next == from)
            return stopFromRow(here.view, forward ? 0 : rowCount(here.view) - 1, forward);
    }
    if (!next || next == from || (scope && !focussuccessor::isInside(next, scope)))
        return next;
    const Row entered = rowOf(next);
    if (entered.view && entered.view != here.view) {
        if (QQuickItem *stop = stopFromRow(entered.view, forward ? 0 : rowCount(entered.view) - 1, forward))
            return stop;
    }
    return next;
}

// The first (forward) or last stop inside scope, a view's rows counted made or not; null when it
// holds none.
QQuickItem *scopeEdge(QQuickItem *scope, bool forward)
{
    const QList<QQuickItem *> stops = focussuccessor::tabStops(scope);
    if (stops.isEmpty())
        return nullptr;
    QQuickItem *edge = forward ? stops.constFirst() : stops.constLast();
    const Row row = rowOf(edge);
    if (row.view && row.view != scope && focussuccessor::isInside(row.view, scope))
        if (QQuickItem *stop = stopFromRow(row.view, forward ? 0 : rowCount(row.view) - 1, forward))
            return stop;
    return edge;
}

} // namespace viewrows

WindowRing *ringWatchOf(QQuickWindow *window)
{
    return window ? window->findChild<WindowRing *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

KeyboardFocus &KeyboardFocus::instance()
{
    static KeyboardFocus focus;
    return focus;
}

KeyboardFocus *KeyboardFocus::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void KeyboardFocus::install()
{
    // Called while the application object is built (it is no QGuiApplication yet): the filter
    // looks at windows only, so a program without any costs nothing.
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(&instance());
}

void KeyboardFocus::setKeyboardDriven(bool on)
{
    if (m_keyboardDriven == on)
        return;
    m_keyboardDriven = on;
    emit keyboardDrivenChanged();
}

bool KeyboardFocus::takesRing(const QQuickItem *item)
{
    if (!item || !item->activeFocusOnTab())
        return false;
    // A layer's own item holds the focus while nothing inside it does.
    return !item->inherits("QQuickPopupItem") && !item->inherits("QQuickOverlay");
}

QQuickItem *KeyboardFocus::ringOf(QQuickWindow *window)
{
    WindowRing *watch = ringWatchOf(window);
    return watch ? watch->ring() : nullptr;
}

void KeyboardFocus::forget(QQuickWindow *window)
{
    delete ringWatchOf(window);
}

void KeyboardFocus::fenceTab(QQuickItem *item)
{
    if (item)
        item->setProperty(tabFenceProperty, true);
}

bool KeyboardFocus::cycleTab(QQuickItem *scope, bool forward)
{
    QQuickWindow *window = scope ? scope->window() : nullptr;
    QQuickItem *from = window ? window->activeFocusItem() : nullptr;
    if (!from)
        return false;
    // Past the scope's last stop Tab comes back round to its first.
    QQuickItem *item = viewrows::next(from, forward, scope);
    if (!item || item == scope || !focussuccessor::isInside(item, scope))
        item = viewrows::scopeEdge(scope, forward);
    if (!item || item == from)
        return false;
    item->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool KeyboardFocus::rings(QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    const QQuickItem *ring = ringOf(window);
    return ring && ring->isVisible() && focusedControl(window->activeFocusItem()) == item;
}

QQuickItem *KeyboardFocus::focusedControl(QQuickItem *focus)
{
    if (!focus)
        return focus;
    for (QQuickItem *p = focus->parentItem(); p; p = p->parentItem())
        if (p->property("ringsFocusWithin").toBool() && takesRing(p))
            return p;
    return focus;
}

double KeyboardFocus::ringRadius(const QQuickItem *item)
{
    auto radiusOf = [](const QObject *object) -> std::optional<double> {
        if (!object)
            return std::nullopt;
        const QVariant r = object->property("radius");
        return r.isValid() ? std::optional<double>(r.toDouble()) : std::nullopt;
    };
    if (const QVariant own = item->property("focusRingRadius"); own.isValid())
        return own.toDouble() + ringOffset;
    for (const QQuickItem *child : item->childItems())
        if (child->objectName() == QLatin1String("buttonFeedback"))
            if (const auto r = radiusOf(child))
                return *r + ringOffset;
    if (const auto r = radiusOf(item->property("background").value<QQuickItem *>()))
        return *r + ringOffset;
    if (const auto r = radiusOf(item))
        return *r + ringOffset;
    return 4.0 + ringOffset;
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    // Input reaches a window before its items: look at it there once.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::FocusIn:
        watch(qobject_cast<QQuickWindow *>(watched));
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (event->type() == QEvent::KeyPress && isKeyboardKey(key->key())) {
            watch(window);
            setKeyboardDriven(true);
        }
        if (event->type() == QEvent::KeyPress && !isModifierKey(key->key()))
            if (WindowRing *ring = ringWatchOf(window))
                ring->keyPressed();
        if (window && event->type() == QEvent::KeyPress
            && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            for (QQuickItem *p = window->activeFocusItem(); p; p = p->parentItem()) {
                if (p->property(tabFenceProperty).toBool()) {
                    cycleTab(p, forward);
                    return true;
                }
            }
            // A text area would type the Tab, and Qt's chain skips the rows of a view not made
            // yet: the move is made here.
            QQuickItem *item = window->activeFocusItem();
            QQuickItem *next = item ? viewrows::next(item, forward) : nullptr;
            if (item && (item->inherits("QQuickTextEdit") || next != item->nextItemInFocusChain(forward))) {
                if (next && next != item)
                    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        if (window && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QQuickItem *item = window->activeFocusItem();
            if (item && item->inherits("QQuickAbstractButton")) {
                QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
                QCoreApplication::sendEvent(item, &space);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setKeyboardDriven(false);
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocus::watch(QQuickWindow *window)
{
    if (window && !ringWatchOf(window))
        new WindowRing(window);
}

} // namespace qv

namespace {
void installKeyboardFocus()
{
    qv::KeyboardFocus::install();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installKeyboardFocus)

#include "KeyboardFocus.moc"
