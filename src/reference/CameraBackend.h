#pragma once
#include <QImage>
#include <QObject>
#include <QString>

namespace qv {

// What the participant camera needs of a camera: find and open the front camera once (keeping
// its one input and one output for later runs), run and stop it, and take one photo. The app
// uses QtCameraBackend; tests use a fake that delivers chosen images or failures.
class CameraBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens the camera if it is not open yet and returns its identifier; empty when there is no
    // camera or it cannot be opened. A second call keeps what the first one set up.
    virtual QString configure() = 0;
    virtual bool isRunning() const = 0;
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    // Asks for one photo, turned by rotationDegrees and never mirrored. The result comes later
    // through photoProcessed, a null image on any failure.
    virtual void capture(double rotationDegrees) = 0;
    // Shows the live image in a QML VideoOutput (ignored by backends without video).
    virtual void setPreviewOutput(QObject *videoOutput) { Q_UNUSED(videoOutput) }

signals:
    void photoProcessed(const QImage &photo);
};

} // namespace qv
