#include "BluetoothAvailability.h"
#include "FakeCentral.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "StubDeviceService.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// What the QML cases drive besides the screen: the manual clock and the central's state.
class TestControls : public QObject
{
    Q_OBJECT
public:
    TestControls(qv::ManualScheduler &scheduler, qv::test::FakeCentral &central)
        : m_scheduler(scheduler), m_central(central)
    {
    }
    Q_INVOKABLE void advance(double seconds) { m_scheduler.advance(seconds); }
    // "poweredOn", "poweredOff", "unauthorized", "unsupported", "resetting" or "unknown".
    // The notice reads it on its next poll, which this runs.
    Q_INVOKABLE void setCentralState(const QString &name)
    {
        using qv::ble::ManagerState;
        for (ManagerState s : {ManagerState::Unknown, ManagerState::Resetting, ManagerState::Unsupported,
                               ManagerState::Unauthorized, ManagerState::PoweredOff, ManagerState::PoweredOn})
            if (qv::ble::toString(s) == name)
                m_central.setState(s);
        m_scheduler.advance(qv::BluetoothAvailability::pollSeconds);
    }

private:
    qv::ManualScheduler &m_scheduler;
    qv::test::FakeCentral &m_central;
};

// Gives the QML cases the context the app gives the screen: a device service (a stub that records
// calls), a preference store of their own, a manual clock (testScheduler) and the Bluetooth
// notice's model over a central whose state the cases set.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_preferences = std::make_unique<qv::Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_service = std::make_unique<qv::test::StubDeviceService>();
        m_central.setState(qv::ble::ManagerState::PoweredOn);
        QQmlContext *root = engine->rootContext();
        root->setContextProperty(QStringLiteral("deviceService"), m_service.get());
        root->setContextProperty(QStringLiteral("preferences"), m_preferences.get());
        root->setContextProperty(QStringLiteral("testScheduler"), &m_scheduler);
        root->setContextProperty(QStringLiteral("testControls"), &m_controls);
        root->setContextProperty(QStringLiteral("bluetoothAvailability"), &m_availability);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<qv::Preferences> m_preferences;
    std::unique_ptr<qv::test::StubDeviceService> m_service;
    qv::ManualScheduler m_scheduler;
    qv::test::FakeCentral m_central;
    qv::BluetoothAvailability m_availability{&m_central, m_scheduler};
    TestControls m_controls{m_scheduler, m_central};
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_selectdevice, Setup)
#include "tst_qml_selectdevice.moc"
