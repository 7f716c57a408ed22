#pragma once
#include "CameraBackend.h"

#include <QColor>
#include <QImage>
#include <algorithm>

namespace qv::test {

// A camera for tests: present or absent, counts what it adds to its session, records the angle
// of each capture, and delivers either the photo set with setPhoto (at once, from inside the
// capture call, the worst case for callers) or, with setHoldPhotos, only when the test calls
// deliverHeld().
class FakeCameraBackend final : public CameraBackend
{
    Q_OBJECT

public:
    explicit FakeCameraBackend(bool present = true, QObject *parent = nullptr)
        : CameraBackend(parent), m_present(present)
    {
    }

    QString configure() override
    {
        if (!m_present)
            return {};
        if (!m_configured) {
            ++inputsAdded;
            ++outputsAdded;
            m_configured = true;
        }
        return QStringLiteral("fake-front-camera");
    }
    bool isRunning() const override { return m_running; }
    void startRunning() override
    {
        if (m_configured)
            m_running = true;
        ++starts;
    }
    void stopRunning() override { m_running = false; }
    void capture(double rotationDegrees) override
    {
        angles.append(rotationDegrees);
        if (m_hold) {
            ++held;
            return;
        }
        emit photoProcessed(m_photo);
    }
    void setPreviewOutput(QObject *videoOutput) override { previewOutput = videoOutput; }

    void setPhoto(const QImage &photo) { m_photo = photo; }
    void setHoldPhotos(bool hold) { m_hold = hold; }
    void deliverHeld(const QImage &photo)
    {
        if (held > 0) {
            --held;
            emit photoProcessed(photo);
        }
    }
    // Pulls the camera away while it runs (unplugged).
    void vanish() { m_running = false; }

    // A w x h photo whose centred square is green with a blue top-left pixel and whose rest is
    // red, so that a crop shows where it was cut and whether it was turned or mirrored.
    static QImage framed(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        const int side = std::min(w, h);
        const int left = (w - side) / 2;
        const int top = (h - side) / 2;
        for (int y = top; y < top + side; ++y)
            for (int x = left; x < left + side; ++x)
                image.setPixelColor(x, y, Qt::green);
        image.setPixelColor(left, top, Qt::blue);
        return image;
    }

    int inputsAdded = 0;
    int outputsAdded = 0;
    int starts = 0;
    int held = 0;
    QList<double> angles;
    QObject *previewOutput = nullptr;

private:
    bool m_present;
    bool m_configured = false;
    bool m_running = false;
    bool m_hold = false;
    QImage m_photo;
};

} // namespace qv::test
