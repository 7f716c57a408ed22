#pragma once
#include "CameraBackend.h"
#include "Scheduler.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace qv {

// The camera of one presentation of the participant-picture sheet: runs the front camera while
// the sheet is shown, takes one photo on request and hands back its centred square on the main
// queue, never from inside the call. A machine without a camera (or one that cannot be opened)
// stays idle: captures deliver no photo. Desktop cameras have no rotation sensor, so photos are
// taken at the angle last set (0 unless a caller sets one) and are never mirrored.
class RunCameraController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler WRITE setScheduler NOTIFY schedulerChanged REQUIRED)
    // The identifier of the camera in use, published once it is configured; empty before.
    Q_PROPERTY(QString configuredDevice READ configuredDevice NOTIFY configuredDeviceChanged)

public:
    // Receives the cropped square photo, or a null image when there is none.
    using Completion = std::function<void(const QImage &)>;
    using BackendFactory = std::function<std::unique_ptr<CameraBackend>()>;

    explicit RunCameraController(QObject *parent = nullptr);
    RunCameraController(Scheduler &scheduler, std::unique_ptr<CameraBackend> backend,
                        QObject *parent = nullptr);
    ~RunCameraController() override;

    // The backend that controllers made from QML use; an empty factory restores QtMultimedia.
    static void setBackendFactory(BackendFactory factory);

    Scheduler *scheduler() const { return m_scheduler; }
    void setScheduler(Scheduler *scheduler);
    QString configuredDevice() const { return m_configuredDevice; }

    // Opens and runs the camera; nothing when it already runs or there is none.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void setCaptureRotationAngle(double degrees) { m_captureRotationAngle = degrees; }
    double captureRotationAngle() const { return m_captureRotationAngle; }
    // Takes one photo. A result goes to the completion stored when it arrives, so a newer
    // capture's completion also gets an older capture's late result; while the camera is not
    // running the completion gets no photo, on the main queue.
    void capturePhoto(Completion completion);
    // Shows the live image in a QML VideoOutput.
    Q_INVOKABLE void attachPreview(QObject *videoOutput);

    // The middle square of a photo: the whole of its shorter side, centred on the longer one.
    static QImage centredSquare(const QImage &photo);

signals:
    void schedulerChanged();
    void configuredDeviceChanged();

private:
    CameraBackend *backend();
    void deliver(const QImage &photo);
    void post(Task task);

    Scheduler *m_scheduler = nullptr;
    std::unique_ptr<CameraBackend> m_backend;
    Completion m_completion;
    double m_captureRotationAngle = 0.0;
    QString m_configuredDevice;
};

} // namespace qv
