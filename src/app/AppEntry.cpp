#include "AppEntry.h"

#include "AppState.h"
#include "DeploymentSettings.h"
#include "DeviceIdiom.h"
#include "KeepAwake.h"
#include "Logging.h"
#include "Notifier.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "Symbols.h"
#include "ToneSystemSounds.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace qv {

namespace {
std::optional<DeviceIdiom::Idiom> idiomOption(AppOptions::Idiom idiom)
{
    switch (idiom) {
    case AppOptions::Idiom::Phone:
        return DeviceIdiom::Idiom::Phone;
    case AppOptions::Idiom::Tablet:
        return DeviceIdiom::Idiom::Tablet;
    case AppOptions::Idiom::Default:
        break;
    }
    return std::nullopt;
}
} // namespace

AppEntry::AppEntry(const AppOptions &options, QObject *parent)
    : QObject(parent),
      m_scheduler(std::make_unique<QtScheduler>()),
      m_preferences(std::make_unique<Preferences>()),
      m_deployment(std::make_unique<DeploymentSettings>()),
      m_appState(std::make_unique<AppState>()),
      m_idiom(std::make_unique<DeviceIdiom>(DeviceIdiom::resolve(idiomOption(options.idiom), *m_preferences))),
      m_notifier(createNotifier(*m_scheduler)),
      m_keepAwake(createKeepAwake()),
      m_sounds(std::make_unique<ToneSystemSounds>()),
      m_symbols(std::make_unique<Symbols>())
{
    m_deployment->load();
    Symbols::setShared(m_symbols.get());
    qCInfo(lcPlatform, "Layout: %s", qUtf8Printable(m_idiom->name()));
    m_notifier->requestAuthorization([](bool granted) {
        if (!granted)
            qCInfo(lcPlatform, "Notifications are not allowed");
    });
}

AppEntry::~AppEntry()
{
    Symbols::setShared(nullptr);
}

void AppEntry::exposeTo(QQmlEngine &engine)
{
    // The QorView module (its qmldir and QML files) is compiled in under qrc:/QorView.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlContext *root = engine.rootContext();
    root->setContextProperty(QStringLiteral("appState"), m_appState.get());
    root->setContextProperty(QStringLiteral("deploymentSettings"), m_deployment.get());
    root->setContextProperty(QStringLiteral("deviceIdiom"), m_idiom.get());
    root->setContextProperty(QStringLiteral("keepAwake"), m_keepAwake.get());
    root->setContextProperty(QStringLiteral("preferences"), m_preferences.get());
    root->setContextProperty(QStringLiteral("systemSounds"), m_sounds.get());
}

void AppEntry::trackWindow(QWindow *window) { m_appState->track(window); }

} // namespace qv
