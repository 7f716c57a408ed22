#pragma once
#include "FakeCameraBackend.h"
#include "ImageModel.h"
#include "RunCameraController.h"
#include "Scheduler.h"

#include <QObject>

namespace qv::test {

// For QML tests of the camera sheet: the manual clock, the picture holder, and the fake camera
// that every camera controller made from QML gets (present or absent; a 640 x 480 photo).
class CameraRig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler CONSTANT)
    Q_PROPERTY(qv::ImageModel *imageModel READ imageModel CONSTANT)
    Q_PROPERTY(bool cameraPresent MEMBER m_present NOTIFY cameraPresentChanged)

public:
    explicit CameraRig(QObject *parent = nullptr) : QObject(parent)
    {
        RunCameraController::setBackendFactory([this] {
            auto camera = std::make_unique<FakeCameraBackend>(m_present);
            camera->setPhoto(FakeCameraBackend::framed(640, 480));
            return camera;
        });
    }
    ~CameraRig() override { RunCameraController::setBackendFactory({}); }

    Scheduler *scheduler() { return &m_scheduler; }
    ImageModel *imageModel() { return &m_images; }

    Q_INVOKABLE void runPending() { m_scheduler.runPending(); }
    Q_INVOKABLE void reset()
    {
        m_present = true;
        m_images.clearRunPicture();
    }
    Q_INVOKABLE void storePicture() { m_images.setRunPicture(FakeCameraBackend::framed(8, 8)); }
    Q_INVOKABLE double pictureKey() const { return double(m_images.runPicture().cacheKey()); }
    Q_INVOKABLE int pictureWidth() const { return m_images.runPicture().width(); }

signals:
    void cameraPresentChanged();

private:
    ManualScheduler m_scheduler;
    ImageModel m_images;
    bool m_present = true;
};

} // namespace qv::test
