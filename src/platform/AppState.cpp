/*
 * Ties the active flag to one window, recomputing it from visibility and minimised state on each
 * change.
 */
#include "AppState.h"

#include <QWindow>

namespace qv {

void AppState::track(QWindow *window)
{
    if (!window)
        return;
    auto update = [this, window] {
        setActive(window->isVisible() && !(window->windowStates() & Qt::WindowMinimized));
    };
    connect(window, &QWindow::visibleChanged, this, update);
    connect(window, &QWindow::windowStateChanged, this, update);
    // Sets the flag from the window's current state.
    update();
}

} // namespace qv
