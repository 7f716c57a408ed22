#pragma once
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace qv {

class ImageModel;
class RunCameraController;

// Where the square window and the bars of the camera sheet go on a W x H sheet: portrait when
// W <= H (a square counts as portrait); the window's side is the shorter side; the bars (and the
// control areas over them) are half the difference thick, at least 80.
struct CameraSheetLayout
{
    bool portrait = true;
    double side = 0;
    double margin = 80;
};
CameraSheetLayout cameraSheetLayout(double width, double height);

// The rules of the participant-picture sheet: live until a photo arrives, then review; "Save"
// stores the photo as the participant picture, "Delete" clears the stored one, "Cancel" stores
// nothing; each of them closes the sheet. A photo that arrives after the sheet closed changes
// nothing.
class RunPictureCameraSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::RunCameraController *camera READ camera WRITE setCamera NOTIFY cameraChanged REQUIRED)
    Q_PROPERTY(qv::ImageModel *imageModel READ imageModel WRITE setImageModel NOTIFY imageModelChanged REQUIRED)
    Q_PROPERTY(double sheetWidth READ sheetWidth WRITE setSheetWidth NOTIFY layoutChanged)
    Q_PROPERTY(double sheetHeight READ sheetHeight WRITE setSheetHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool portrait READ portrait NOTIFY layoutChanged)
    Q_PROPERTY(double side READ side NOTIFY layoutChanged)
    Q_PROPERTY(double margin READ margin NOTIFY layoutChanged)
    // As a variant, for a PictureItem (QML has no image type).
    Q_PROPERTY(QVariant capturedPhoto READ capturedPhotoValue NOTIFY capturedPhotoChanged)
    Q_PROPERTY(bool reviewing READ reviewing NOTIFY capturedPhotoChanged)

public:
    explicit RunPictureCameraSheetModel(QObject *parent = nullptr);
    ~RunPictureCameraSheetModel() override;

    RunCameraController *camera() const { return m_camera; }
    void setCamera(RunCameraController *camera);
    ImageModel *imageModel() const { return m_imageModel; }
    void setImageModel(ImageModel *model);

    double sheetWidth() const { return m_width; }
    void setSheetWidth(double width);
    double sheetHeight() const { return m_height; }
    void setSheetHeight(double height);
    bool portrait() const { return m_layout.portrait; }
    double side() const { return m_layout.side; }
    double margin() const { return m_layout.margin; }

    QImage capturedPhoto() const { return m_photo; }
    QVariant capturedPhotoValue() const { return QVariant::fromValue(m_photo); }
    // A photo is shown: capture is off, "Retake" and "Save" are on.
    bool reviewing() const { return !m_photo.isNull(); }

    // Shown: the camera runs; hidden: it stops.
    Q_INVOKABLE void setShown(bool shown);
    Q_INVOKABLE void capture();
    Q_INVOKABLE void retake();
    Q_INVOKABLE void save();
    Q_INVOKABLE void deleteStored();
    Q_INVOKABLE void cancel();

signals:
    void cameraChanged();
    void imageModelChanged();
    void layoutChanged();
    void capturedPhotoChanged();
    // The sheet asks its host to close it.
    void closeRequested();

private:
    void setPhoto(const QImage &photo);
    void close();
    void relayout();

    QPointer<RunCameraController> m_camera;
    QPointer<ImageModel> m_imageModel;
    double m_width = 0;
    double m_height = 0;
    CameraSheetLayout m_layout;
    QImage m_photo;
    bool m_closed = false;
};

} // namespace qv
