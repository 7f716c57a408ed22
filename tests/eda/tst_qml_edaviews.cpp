#include "EdaFeed.h"
#include "QmlServiceRig.h"
#include "QmlWarnings.h"
#include "TestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

// The EDA states for the QML cases, on the rig's service and clock.
class EdaFeed : public QObject
{
    Q_OBJECT
public:
    explicit EdaFeed(qv::test::QmlServiceRig &rig) : m_rig(rig) {}

    Q_INVOKABLE void setDevice(const QString &profile, const QString &transport, const QString &status)
    {
        qv::test::edafeed::setDevice(*m_rig.service(), profile, transport, status);
    }
    Q_INVOKABLE void publish(double seconds) { qv::test::edafeed::publish(*m_rig.service(), *m_rig.scheduler(), seconds); }

private:
    qv::test::QmlServiceRig &m_rig;
};

// Gives the QML cases `rig` (the real device service on a fake central, its preferences and
// manual clock) and `feed`, which puts the service into EDA states with synthetic snapshots.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qv::test::failOnQmlWarnings(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
        engine->rootContext()->setContextProperty(QStringLiteral("feed"), &m_feed);
    }

private:
    qv::test::QmlServiceRig m_rig;
    EdaFeed m_feed{m_rig};
};

QUICK_TEST_MAIN_WITH_SETUP(tst_qml_edaviews, Setup)
#include "tst_qml_edaviews.moc"
