#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace qv {

// Takes a view out of the running app the moment it is dropped, before Qt deletes it.
//
// A Repeater deletes the view it drops later, from the event loop, and the views nested in it
// (the delegates of its own Repeaters, a StackView's pages) later still. Until then their bindings
// stay live: the view models a screen declares die with it first, the screen's items lose their
// parents, and every binding that reads them runs once more on nothing. `retire` ends that at
// once: every item under `view` (nested delegates and pages included, as they are its visual
// children) and every object they own runs its Component.onDestruction now, while what it reads is
// still there, and evaluates no binding again. The items are deleted as before.
//
// The Repeaters that switch between screens call it from their itemRemoved handler.
class ViewRetirement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE static void retire(QQuickItem *view);
};

} // namespace qv
