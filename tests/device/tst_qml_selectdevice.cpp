#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "TestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// Gives the QML cases `rig`: the real device service on a fake central, with its preferences and
// manual clock, which the cases hand to the views.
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
    qv::test::QmlServiceRig m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_selectdevice, Setup)
#include "tst_qml_selectdevice.moc"
