#include "CameraRig.h"
#include "QmlWarnings.h"
#include "TestSupport.h"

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
        qv::test::failOnQmlWarnings(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
    }

private:
    qv::test::CameraRig m_rig;
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    // The cases of this program live apart from the update banners' cases in qml/.
    return quick_test_main_with_setup(argc, argv, "tst_qml_camerasheet", qv::test::qmlTestDir("reference/qmlcamera"), &setup);
}
#include "tst_qml_camerasheet.moc"
