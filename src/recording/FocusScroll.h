#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace qv {

namespace focusscroll {

// The content offset that shows the span [top, bottom] (content coordinates) in a view of
// viewHeight with margin around it, moving as little as possible: unchanged when the span is
// already in view, the span's top first when it is taller than the view, always within
// [0, contentHeight - viewHeight].
double contentYShowing(double contentY, double viewHeight, double contentHeight, double top, double bottom,
                       double margin);

} // namespace focusscroll

// Scrolls the item that receives keyboard focus into view: ScrollColumn calls
// FocusScroll.revealFocus(flickable) when the window's focus moves. Every Flickable between the
// item and the given one moves, the innermost first.
class FocusScroll : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit FocusScroll(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr double margin = 8.0;

    // Does nothing when item is not inside flickable.
    static void reveal(QQuickItem *flickable, QQuickItem *item);
    // The window's active focus item, if it is inside flickable.
    Q_INVOKABLE static void revealFocus(QQuickItem *flickable);
};

} // namespace qv
