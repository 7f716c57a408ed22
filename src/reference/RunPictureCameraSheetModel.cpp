/*
 * Holds the participant-picture sheet's state: the layout derived from its width and height, the
 * photo under review, and whether the sheet has closed. Photos come from RunCameraController
 * through a completion guarded by QPointer and m_closed. Save, delete and cancel all end in close,
 * which marks the sheet closed, drops the photo and emits closeRequested.
 */
#include "RunPictureCameraSheetModel.h"

#include "ImageModel.h"
#include "RunCameraController.h"

#include <algorithm>

namespace qv {

CameraSheetLayout cameraSheetLayout(double width, double height)
{
    CameraSheetLayout layout;
    layout.portrait = width <= height;
    layout.side = std::min(width, height);
    // 400 x 700 gives portrait, side 400, margin max(150, 80) = 150. 600 x 640 gives margin
    // max(20, 80) = 80.
    layout.margin = std::max((std::max(width, height) - layout.side) / 2.0, 80.0);
    return layout;
}

RunPictureCameraSheetModel::RunPictureCameraSheetModel(QObject *parent) : QObject(parent) {}

RunPictureCameraSheetModel::~RunPictureCameraSheetModel()
{
    // Stops the camera when the model goes. The QPointer is null if the controller was destroyed
    // first.
    if (m_camera)
        m_camera->stop();
}

void RunPictureCameraSheetModel::setCamera(RunCameraController *camera)
{
    if (m_camera == camera)
        return;
    m_camera = camera;
    emit cameraChanged();
}

void RunPictureCameraSheetModel::setImageModel(ImageModel *model)
{
    if (m_imageModel == model)
        return;
    m_imageModel = model;
    emit imageModelChanged();
}

void RunPictureCameraSheetModel::setSheetWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    relayout();
}

void RunPictureCameraSheetModel::setSheetHeight(double height)
{
    if (m_height == height)
        return;
    m_height = height;
    relayout();
}

void RunPictureCameraSheetModel::relayout()
{
    m_layout = cameraSheetLayout(m_width, m_height);
    emit layoutChanged();
}

void RunPictureCameraSheetModel::setShown(bool shown)
{
    if (!m_camera)
        return;
    if (shown) {
        // Clears the closed mark so that captures are accepted again after the sheet reopens.
        m_closed = false;
        m_camera->start();
    } else {
        m_camera->stop();
    }
}

void RunPictureCameraSheetModel::capture()
{
    // No capture while a photo is under review; retake clears the photo first.
    if (!m_camera || reviewing())
        return;
    QPointer<RunPictureCameraSheetModel> self(this);
    m_camera->capturePhoto([self](const QImage &photo) {
        // No photo leaves the live image on screen; a late photo after closing changes nothing.
        if (self && !self->m_closed && !photo.isNull())
            self->setPhoto(photo);
    });
}

void RunPictureCameraSheetModel::retake() { setPhoto(QImage()); }

void RunPictureCameraSheetModel::save()
{
    if (!reviewing())
        return;
    // With no image model the sheet still closes, storing nothing.
    if (m_imageModel)
        m_imageModel->setRunPicture(m_photo);
    close();
}

void RunPictureCameraSheetModel::deleteStored()
{
    if (m_imageModel && m_imageModel->hasRunPicture())
        m_imageModel->clearRunPicture();
    close();
}

void RunPictureCameraSheetModel::cancel() { close(); }

void RunPictureCameraSheetModel::close()
{
    // Marked closed before the photo is cleared, so a completion arriving afterwards is ignored.
    m_closed = true;
    setPhoto(QImage());
    emit closeRequested();
}

void RunPictureCameraSheetModel::setPhoto(const QImage &photo)
{
    // Compares cacheKey, so setting the same shared image again emits nothing.
    if (photo.cacheKey() == m_photo.cacheKey())
        return;
    m_photo = photo;
    emit capturedPhotoChanged();
}

} // namespace qv
