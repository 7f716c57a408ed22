#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QQuickItem;
class QQuickWindow;
class QSocketNotifier;

namespace qv {

// With --drive, the app takes steps from its standard input, one a line, as a user makes them, and
// answers each on its standard output once it is done: "ok" (with what was asked), or "error
// <why>". This is how the seeded walk (tests/app/walk) drives the real app from outside:
//   ping                 answers "ok": the main thread is alive
//   key <Name>           a key pressed and released, through the window system's own path (shortcuts
//                        included): Tab, Backtab, Return, Space, Escape, Left, Right, Up, Down, Menu,
//                        PageUp, PageDown, Home, End, with Shift+ / Alt+ / Ctrl+ in front
//   focus                answers "ok <name>" of the item with the keyboard focus ("ok none" without)
//   controls             the controls a pointer can reach now, one "control <x> <y> <name>" line
//                        each (their centres, in the layer on top), then "ok <count>"
//   click <x> <y>        a left click at that point of the window
//   size <w> <h>         the window resized
//   close                the window closed, as its close button does
// Nothing is read without the option, and the channel only ever acts on the app's own window.
class DriveChannel : public QObject
{
    Q_OBJECT
public:
    explicit DriveChannel(QQuickWindow *window, QObject *parent = nullptr);
    ~DriveChannel() override;

    // What one line asks for, answered in lines; public for the tests.
    QStringList run(const QString &line);

    // The controls a click can reach now: visible, enabled, focusable or buttons, their centre in
    // the window and in every clipping view around them, inside the layer on top.
    static QList<QQuickItem *> reachableControls(QQuickWindow *window);

private:
    void readInput();
    void answer(const QStringList &lines);

    QPointer<QQuickWindow> m_window;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
};

} // namespace qv
