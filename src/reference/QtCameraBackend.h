#pragma once
#include "CameraBackend.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QHash>
#include <memory>

namespace qv {

// The camera through QtMultimedia: the input that faces the user, else the default one. Photos
// stay in memory (QImageCapture::capture, never to a file). QtMultimedia does its device work
// off the GUI thread by itself; nothing here blocks.
class QtCameraBackend final : public CameraBackend
{
    Q_OBJECT

public:
    explicit QtCameraBackend(QObject *parent = nullptr);
    ~QtCameraBackend() override;

    QString configure() override;
    bool isRunning() const override;
    void startRunning() override;
    void stopRunning() override;
    void capture(double rotationDegrees) override;
    void setPreviewOutput(QObject *videoOutput) override;

private:
    void finish(int id, const QImage &photo);

    QMediaCaptureSession m_session;
    QImageCapture m_imageCapture;
    std::unique_ptr<QCamera> m_camera;
    QString m_deviceId;
    // Captures asked for and not yet answered, with the angle each was asked with.
    QHash<int, double> m_pending;
};

} // namespace qv
