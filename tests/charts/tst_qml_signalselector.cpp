// The signal selectors in the bottom bar's pop-up overlay, over the simulated recorders on a manual clock that
// the QML cases drive.
#include "LineWidthSettings.h"
#include "QmlWarnings.h"
#include "SimulatedServiceRig.h"
#include "TestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;
namespace sim = qv::ble::sim;

class SelectorRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::BluetoothService *service READ service NOTIFY restarted)
    Q_PROPERTY(qv::LineWidthSettings *lineWidth READ lineWidth CONSTANT)

public:
    ~SelectorRig() override { tearDown(); }

    BluetoothService *service() const { return m_rig ? m_rig->service.get() : nullptr; }
    static LineWidthSettings *lineWidth() { return &sharedLineWidthSettings(); }

    // A fresh world with the default recorders (V2-0417 and V2-0388 are Kalos, the second without
    // skin conductance).
    Q_INVOKABLE void restart()
    {
        tearDown();
        m_rig = std::make_unique<test::SimulatedServiceRig>();
        for (const auto &config : sim::defaultRecorderSet())
            m_rig->central.addRecorder(config);
        m_rig->start(SerialQueue::Mode::Inline);
        emit restarted();
    }
    Q_INVOKABLE void tearDown()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_rig.reset();
    }
    Q_INVOKABLE void advance(double seconds) { m_rig->scheduler.advance(seconds); }

    // Connects the service to the recorder of that name, which records and streams from now on.
    // `silentToHwScl`: it does not answer "HW_SCL" until answerHwScl().
    Q_INVOKABLE bool connectTo(const QString &name, bool silentToHwScl = false)
    {
        if (silentToHwScl) {
            if (sim::SimulatedRecorder *recorder = m_rig->recorderNamed(name))
                recorder->setHwSclReply(sim::HwSclReply::Silent);
        }
        return m_rig->connectAndStream(name);
    }
    Q_INVOKABLE void answerHwScl(const QString &name)
    {
        if (sim::SimulatedRecorder *recorder = m_rig->recorderNamed(name))
            recorder->setHwSclReply(sim::HwSclReply::ByModel);
    }

    Q_INVOKABLE bool isVisible(const QString &key) const { return m_rig->service->plotSelection().isVisible(key); }
    Q_INVOKABLE bool isSlowVisible(const QString &key) const
    {
        return m_rig->service->plotSelectionSlow().isVisible(key);
    }
    Q_INVOKABLE QStringList visibleKeys() const
    {
        QStringList out;
        for (const auto &[key, signal] : m_rig->service->plotSelection())
            if (signal.visible)
                out << key;
        out.sort();
        return out;
    }
    // Magnetic-field records received since the last call.
    Q_INVOKABLE int takeMagneticRecords()
    {
        const int n = int(m_rig->service->totalGdata.size());
        m_rig->service->totalGdata.clear();
        return n;
    }

signals:
    void restarted();

private:
    std::unique_ptr<test::SimulatedServiceRig> m_rig;
};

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
    void cleanupTestCase() { m_rig.tearDown(); }

private:
    SelectorRig m_rig;
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_qml_signalselector", qv::test::qmlTestDir("charts/qmlselector"), &setup);
}

#include "tst_qml_signalselector.moc"
