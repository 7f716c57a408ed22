#include "EdaTestFeed.h"
#include "QmlServiceRig.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// Gives the QML cases `rig` (the real device service on a fake central, its preferences and
// manual clock) and `feed`, which puts the service into EDA states with synthetic snapshots.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
        engine->rootContext()->setContextProperty(QStringLiteral("feed"), &m_feed);
    }

private:
    qv::test::QmlServiceRig m_rig;
    qv::test::EdaTestFeed m_feed{*m_rig.service(), *m_rig.scheduler()};
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_edaviews, Setup)
#include "tst_qml_edaviews.moc"
