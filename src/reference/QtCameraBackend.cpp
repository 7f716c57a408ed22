/*
 * Puts Qt Multimedia behind CameraBackend. configure picks a camera once and attaches it to the
 * capture session, and startRunning and stopRunning run it. capture asks QImageCapture for a photo
 * and keeps the requested rotation under the request id. When imageCaptured or errorOccurred
 * reports that id, finish emits photoProcessed with the rotated photo, or with an empty image on
 * failure.
 */
#include "QtCameraBackend.h"

#include "Logging.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QTransform>

namespace qv {

QtCameraBackend::QtCameraBackend(QObject *parent) : CameraBackend(parent)
{
    m_session.setImageCapture(&m_imageCapture);
    connect(&m_imageCapture, &QImageCapture::imageCaptured, this,
            [this](int id, const QImage &photo) { finish(id, photo); });
    // Errors are routed to finish with a null image, so a pending capture still ends in
    // photoProcessed.
    connect(&m_imageCapture, &QImageCapture::errorOccurred, this,
            [this](int id, QImageCapture::Error, const QString &text) {
                qCInfo(lcPlatform) << "Camera capture failed:" << text;
                finish(id, QImage());
            });
}

QtCameraBackend::~QtCameraBackend()
{
    m_session.setVideoOutput(nullptr);
    m_session.setCamera(nullptr);
    m_session.setImageCapture(nullptr);
}

QString QtCameraBackend::configure()
{
    // Once a camera exists, later calls return the same identifier without reopening it. A failed
    // call leaves m_camera empty, so the next call tries again.
    if (m_camera)
        return m_deviceId;
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    QCameraDevice chosen = QMediaDevices::defaultVideoInput();
    // The first front-facing input is chosen. Without one the default input is used, and a null
    // device means there is no camera at all.
    for (const QCameraDevice &input : inputs) {
        if (input.position() == QCameraDevice::FrontFace) {
            chosen = input;
            break;
        }
    }
    if (chosen.isNull()) {
        qCInfo(lcPlatform) << "No camera found";
        return {};
    }
    auto camera = std::make_unique<QCamera>(chosen);
    // A camera that reports an error at construction is released by the unique_ptr, which leaves
    // the backend unconfigured.
    if (camera->error() != QCamera::NoError) {
        qCInfo(lcPlatform) << "Camera cannot be opened:" << camera->errorString();
        return {};
    }
    connect(camera.get(), &QCamera::errorOccurred, this, [](QCamera::Error, const QString &text) {
        qCInfo(lcPlatform) << "Camera error:" << text;
    });
    m_camera = std::move(camera);
    m_session.setCamera(m_camera.get());
    m_deviceId = QString::fromUtf8(chosen.id());
    // When the device id is empty, the description serves as the identifier.
    if (m_deviceId.isEmpty())
        m_deviceId = chosen.description();
    return m_deviceId;
}

bool QtCameraBackend::isRunning() const { return m_camera && m_camera->isActive(); }

void QtCameraBackend::startRunning()
{
    if (m_camera)
        m_camera->start();
}

void QtCameraBackend::stopRunning()
{
    if (m_camera)
        m_camera->stop();
}

void QtCameraBackend::capture(double rotationDegrees)
{
    const int id = m_imageCapture.capture();
    // A negative id means QImageCapture refused the request. The empty photo is emitted at once,
    // so the caller is not left waiting.
    if (id < 0) {
        // Not ready (no camera running, or a capture the device refuses): no photo.
        emit photoProcessed(QImage());
        return;
    }
    // The rotation is stored per request id, so overlapping captures each keep their own angle.
    m_pending.insert(id, rotationDegrees);
}

void QtCameraBackend::setPreviewOutput(QObject *videoOutput) { m_session.setVideoOutput(videoOutput); }

void QtCameraBackend::finish(int id, const QImage &photo)
{
    const auto found = m_pending.constFind(id);
    if (found == m_pending.constEnd())
        return; // an error without a capture of ours, or one already answered
    const double angle = found.value();
    m_pending.erase(found);
    // A null photo or a zero angle passes through unchanged. Any other angle rotates the photo;
    // for example, 90 turns a w×h photo into h×w.
    if (photo.isNull() || angle == 0.0) {
        emit photoProcessed(photo);
        return;
    }
    emit photoProcessed(photo.transformed(QTransform().rotate(angle)));
}

} // namespace qv
