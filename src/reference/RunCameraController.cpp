/*
 * Drives a CameraBackend for QML. The backend is made lazily from one process-wide factory, then
 * started, stopped and asked for photos. Each photo the backend reports is cropped to its centred
 * square and handed to the stored completion. Results and device notices go through the Scheduler
 * rather than being called directly, and a QPointer guard skips any task whose controller is gone.
 * Without a scheduler nothing is posted and only a warning is logged.
 */
#include "RunCameraController.h"

#include "Logging.h"
#include "QtCameraBackend.h"

namespace qv {

namespace {
// A function-local static, shared by every controller that makes its backend after
// setBackendFactory has replaced it.
RunCameraController::BackendFactory &backendFactory()
{
    static RunCameraController::BackendFactory factory;
    return factory;
}
} // namespace

RunCameraController::RunCameraController(QObject *parent) : QObject(parent) {}

RunCameraController::RunCameraController(Scheduler &scheduler, std::unique_ptr<CameraBackend> backend,
                                         QObject *parent)
    : QObject(parent), m_scheduler(&scheduler), m_backend(std::move(backend))
{
    if (m_backend)
        connect(m_backend.get(), &CameraBackend::photoProcessed, this, &RunCameraController::deliver);
}

RunCameraController::~RunCameraController()
{
    if (m_backend) {
        // Disconnects before the owned backend is destroyed with the controller, so no
        // photoProcessed reaches deliver during teardown, and detaches the preview output.
        m_backend->disconnect(this);
        m_backend->setPreviewOutput(nullptr);
    }
}

void RunCameraController::setBackendFactory(BackendFactory factory) { backendFactory() = std::move(factory); }

void RunCameraController::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    m_scheduler = scheduler;
    emit schedulerChanged();
}

CameraBackend *RunCameraController::backend()
{
    if (!m_backend) {
        const BackendFactory &factory = backendFactory();
        // An empty factory falls back to QtCameraBackend. A factory returning null leaves
        // m_backend empty, so callers get null and the next call asks the factory again.
        m_backend = factory ? factory() : std::make_unique<QtCameraBackend>();
        if (m_backend)
            connect(m_backend.get(), &CameraBackend::photoProcessed, this, &RunCameraController::deliver);
    }
    return m_backend.get();
}

void RunCameraController::post(Task task)
{
    if (!m_scheduler) {
        qCWarning(lcPlatform) << "Camera controller has no scheduler";
        return;
    }
    m_scheduler->post(std::move(task));
}

void RunCameraController::start()
{
    CameraBackend *camera = backend();
    if (!camera || camera->isRunning())
        return;
    const QString device = camera->configure();
    // An empty device identifier is the backend's sign of no usable camera.
    if (device.isEmpty())
        return; // no camera, or it cannot be opened: stay idle
    QPointer<RunCameraController> self(this);
    // Configuring the same device again posts a task that changes nothing and emits no signal.
    post([self, device] {
        if (!self || self->m_configuredDevice == device)
            return;
        self->m_configuredDevice = device;
        emit self->configuredDeviceChanged();
    });
    camera->startRunning();
}

void RunCameraController::stop()
{
    if (m_backend && m_backend->isRunning())
        m_backend->stopRunning();
}

void RunCameraController::capturePhoto(Completion completion)
{
    CameraBackend *camera = backend();
    if (!camera || !camera->isRunning()) {
        // The completion moves into the task, so it gets its null image later and never inside
        // capturePhoto.
        post([completion = std::move(completion)] {
            if (completion)
                completion(QImage());
        });
        return;
    }
    // Replaces any earlier completion. deliver reads m_completion when its task runs, not when the
    // capture was asked.
    m_completion = std::move(completion);
    camera->capture(m_captureRotationAngle);
}

void RunCameraController::deliver(const QImage &photo)
{
    // Crops before posting, so the queued task holds only the square.
    const QImage square = centredSquare(photo);
    QPointer<RunCameraController> self(this);
    post([self, square] {
        if (self && self->m_completion)
            self->m_completion(square);
    });
}

void RunCameraController::attachPreview(QObject *videoOutput)
{
    if (CameraBackend *camera = backend())
        camera->setPreviewOutput(videoOutput);
}

QImage RunCameraController::centredSquare(const QImage &photo)
{
    if (photo.isNull())
        return {};
    const int side = std::min(photo.width(), photo.height());
    // For 1920 x 1080: side 1080, x = (1920 - 1080) / 2 = 420, y = 0.
    return photo.copy((photo.width() - side) / 2, (photo.height() - side) / 2, side, side);
}

} // namespace qv
