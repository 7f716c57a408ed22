#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace qv {

// "The app is active": its window is visible and not minimised. Tests set it by hand.
class AppState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates its app state")
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
public:
    using QObject::QObject;

    bool isActive() const { return m_active; }
    void setActive(bool active)
    {
        if (m_active == active)
            return;
        m_active = active;
        emit activeChanged(active);
        if (active)
            emit becameActive();
        else
            emit resignedActive();
    }

    // Follows a window's visibility and minimised state.
    void track(QWindow *window);

signals:
    void activeChanged(bool active);
    void becameActive();
    void resignedActive();

private:
    bool m_active = true;
};

} // namespace qv
