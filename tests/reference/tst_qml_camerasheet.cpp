#include "CameraRig.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// Gives the QML cases `rig`: the manual clock, the picture holder and a fake camera.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
    }

private:
    qv::test::CameraRig m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_camerasheet, Setup)
#include "tst_qml_camerasheet.moc"
