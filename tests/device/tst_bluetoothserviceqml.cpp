/*
 * Exercises the service through QML, exposing it as the context property "bluetooth" to a QtObject
 * whose bindings read its properties and whose function writes them. The test checks the defaults
 * as QML sees them, that QML writes reach the C++ getters, and that bindings re-evaluate when C++
 * setters notify.
 */
#include "ServiceRig.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

using namespace qv;
using namespace qv::test;

// The service as the screens see it: a context object whose properties bind in QML.
class TestBluetoothServiceQml : public QObject
{
    Q_OBJECT
private slots:
    void propertiesReadAndWriteFromQml()
    {
        ServiceRig rig;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("bluetooth"), rig.service.get());
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                property bool participantAbsent: bluetooth.PP_ID === undefined
                property string status: bluetooth.peripheralStatus
                property string model: bluetooth.ModelName
                property int battery: bluetooth.BatteryPercentValue
                property int phase: bluetooth.respirationPhase
                property bool processed: bluetooth.viewProcessedActive
                property int fastRows: bluetooth.plotSelectionModel.count
                property var session: bluetooth.SessionNr
                function enterParticipant() { bluetooth.PP_ID = "P-3"; bluetooth.livedata = true }
            }
        )", QUrl());
        // component.create returns an object owned by the caller; as the last local declared, root
        // is destroyed before component, engine and rig.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QVERIFY(root->property("participantAbsent").toBool());
        QCOMPARE(root->property("status").toString(), QStringLiteral("disconnected"));
        QCOMPARE(root->property("model").toString(), QStringLiteral("ZureRivev"));
        QCOMPARE(root->property("battery").toInt(), 200);
        QCOMPARE(root->property("phase").toInt(), 45);
        QVERIFY(root->property("processed").toBool());
        QCOMPARE(root->property("fastRows").toInt(), 23);

        // The QML function writes two properties; the C++ getters and the participantAbsent
        // binding must both follow.
        QMetaObject::invokeMethod(root.get(), "enterParticipant");
        QCOMPARE(rig.service->PP_ID(), std::optional<QString>(QStringLiteral("P-3")));
        QVERIFY(!root->property("participantAbsent").toBool()); // the binding followed
        QVERIFY(rig.service->livedata());

        // Setters called from C++ must emit so the session and battery bindings re-evaluate.
        rig.service->setSessionNr(QStringLiteral("4"));
        QCOMPARE(root->property("session").toString(), QStringLiteral("4"));
        rig.service->setBatteryPercentValue(64);
        QCOMPARE(root->property("battery").toInt(), 64);
    }
};

QTEST_MAIN(TestBluetoothServiceQml)
#include "tst_bluetoothserviceqml.moc"
