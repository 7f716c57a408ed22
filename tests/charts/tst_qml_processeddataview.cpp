#include "BeatPulse.h"
#include "FakeCameraBackend.h"
#include "IBI.h"
#include "ImageModel.h"
#include "QmlWarnings.h"
#include "RunCameraController.h"
#include "SimulatedScreenRig.h"
#include "TestSupport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// What the processed screen needs beside the simulated recorders: the picture holder, the shared
// beat model and the beat pulse on the rig's manual clock, and a machine without a camera.
class ProcessedRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::ImageModel *imageModel READ imageModel CONSTANT)
    Q_PROPERTY(qv::IBI *sharedIbi READ sharedIbi CONSTANT)
    Q_PROPERTY(qv::BeatPulse *beatPulse READ beatPulse CONSTANT)
    // The camera the sheet finds (none by default, like this machine).
    Q_PROPERTY(bool cameraPresent MEMBER m_cameraPresent NOTIFY cameraPresentChanged)

public:
    explicit ProcessedRig(test::SimulatedScreenRig &screens) : m_screens(screens)
    {
        connect(&screens, &test::SimulatedScreenRig::restarted, this, [this] {
            sharedBeatPulse().setScheduler(m_screens.scheduler());
            qv::sharedIbi().setNotBeat(true);
            m_images.clearRunPicture();
            m_cameraPresent = false;
        });
        RunCameraController::setBackendFactory([this] {
            auto camera = std::make_unique<test::FakeCameraBackend>(m_cameraPresent);
            camera->setPhoto(test::FakeCameraBackend::framed(640, 480));
            return camera;
        });
    }
    ~ProcessedRig() override
    {
        sharedBeatPulse().setScheduler(nullptr);
        RunCameraController::setBackendFactory({});
    }

    ImageModel *imageModel() { return &m_images; }
    static IBI *sharedIbi() { return &qv::sharedIbi(); }
    static BeatPulse *beatPulse() { return &sharedBeatPulse(); }

    // A small picture of the participant, 40 x 30 (not square).
    Q_INVOKABLE void storePicture() { m_images.setRunPicture(test::FakeCameraBackend::framed(40, 30)); }
    // A beat as the recorder reports one.
    Q_INVOKABLE void beat() { qv::sharedIbi().addDeviceIBI(800, 1000); }
    Q_INVOKABLE int pendingResets() const { return int(sharedBeatPulse().pendingResets()); }

signals:
    void cameraPresentChanged();

private:
    test::SimulatedScreenRig &m_screens;
    ImageModel m_images;
    bool m_cameraPresent = false;
};

// The processed data screen's Qt Quick cases (tests/charts/qmlprocessed) on the simulated
// recorders: `rig` is a SimulatedScreenRig on the manual clock, `extras` the rest.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        qv::test::failOnQmlWarnings(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
        engine->rootContext()->setContextProperty(QStringLiteral("extras"), &m_extras);
    }
    void cleanupTestCase() { m_rig.tearDown(); }

private:
    test::SimulatedScreenRig m_rig;
    ProcessedRig m_extras{m_rig};
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_qml_processeddataview", qv::test::qmlTestDir("charts/qmlprocessed"), &setup);
}

#include "tst_qml_processeddataview.moc"
