#pragma once

#include "QuitRequest.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qv {

// Whether this program started the web engine before its application object. Only the app and
// the test programs that show pages start it (it is large and slow to load), so a view that holds
// a web view builds one only while `available`; elsewhere the place stays empty. Once the app is
// asked to quit no new web view is built either (`available` turns false; views already built stay
// until the quit retires them).
class WebEngineSupport : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool available READ buildsViews NOTIFY availableChanged)

public:
    explicit WebEngineSupport(QObject *parent = nullptr) : QObject(parent)
    {
        connect(&QuitRequest::instance(), &QuitRequest::quitAsked, this, &WebEngineSupport::availableChanged);
    }

    static bool available() { return s_available; }
    static bool buildsViews() { return s_available && !QuitRequest::asked(); }
    // Called by the start-up code once the engine is initialised.
    static void markAvailable() { s_available = true; }

signals:
    void availableChanged();

private:
    inline static bool s_available = false;
};

} // namespace qv
