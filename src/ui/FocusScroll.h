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

// The same within the offsets a view may take, [lowest, highest]: a list's content starts at its
// origin (not 0, once rows of other heights were made) less its top margin, and ends its bottom
// margin past origin plus content height.
double offsetShowing(double offset, double viewSize, double lowest, double highest, double top, double bottom,
                     double margin);

} // namespace focusscroll

// Scrolls the item that receives keyboard focus into view: KeyboardFocus calls revealInView whenever
// the window's focus moves to a control, so every scrolling page and list of the app (columns,
// lists, the horizontal marker strip) shows its focused control with one mechanism. Every
// Flickable around the item moves, the innermost first, along the axes it scrolls.
class FocusScroll : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit FocusScroll(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr double margin = 8.0;

    // Every Flickable around item.
    static void revealInView(QQuickItem *item);
    // The one Flickable given, alone, and with no margin (no ring to make room for): a view that
    // shows a chosen item of its own once the focus has left it, flush with the edge it comes in
    // by; the page around the view stays where the focus put it.
    Q_INVOKABLE static void revealIn(QQuickItem *flickable, QQuickItem *item);
};

} // namespace qv
