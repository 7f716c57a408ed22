#include "WebEngineStartup.h"

#include "WebEngineSupport.h"

#include <QLoggingCategory>
#include <QtGlobal>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qv {

void startWebEngine()
{
#ifdef Q_OS_UNIX
    // The engine's sandbox refuses to start as root (containers, CI).
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // The engine describes its GL set-up at every start; that is not news for the console.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QtWebEngineQuick::initialize();
    WebEngineSupport::markAvailable();
}

} // namespace qv
