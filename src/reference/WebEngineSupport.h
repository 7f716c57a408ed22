#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qv {

// Whether this program started the web engine before its application object. Only the app and
// the test programs that show pages start it (it is large and slow to load), so a view that holds
// a web view builds one only while `available`; elsewhere the place stays empty.
class WebEngineSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool available READ available CONSTANT)

public:
    explicit WebEngineSupport(QObject *parent = nullptr) : QObject(parent) {}

    static bool available() { return s_available; }
    // Called by the start-up code once the engine is initialised.
    static void markAvailable() { s_available = true; }

private:
    inline static bool s_available = false;
};

} // namespace qv
