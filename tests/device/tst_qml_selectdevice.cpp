#include "Preferences.h"
#include "StubDeviceService.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// Gives the QML cases the context the app gives the screen: a device service (a stub that records
// calls) and a preference store of their own.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_preferences = std::make_unique<qv::Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_service = std::make_unique<qv::test::StubDeviceService>();
        engine->rootContext()->setContextProperty(QStringLiteral("deviceService"), m_service.get());
        engine->rootContext()->setContextProperty(QStringLiteral("preferences"), m_preferences.get());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<qv::Preferences> m_preferences;
    std::unique_ptr<qv::test::StubDeviceService> m_service;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_selectdevice, Setup)
#include "tst_qml_selectdevice.moc"
