#pragma once
#include <QImage>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The participant picture, held in memory for the life of the app: the camera sheet writes it,
// the participant header and the record-info panel show it. It is never written to disk, so it
// is gone after a restart.
class ImageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app entry owns the picture holder")
    // QML has no image type: it gets the picture as a variant, for a PictureItem to draw.
    Q_PROPERTY(QVariant runPicture READ runPictureValue NOTIFY runPictureChanged)
    Q_PROPERTY(bool hasRunPicture READ hasRunPicture NOTIFY runPictureChanged)

public:
    using QObject::QObject;

    QImage runPicture() const { return m_runPicture; }
    QVariant runPictureValue() const { return QVariant::fromValue(m_runPicture); }
    bool hasRunPicture() const { return !m_runPicture.isNull(); }
    // Tells observers only of a change: the same picture (the same image data, compared by
    // identity, never pixel by pixel) or clearing an empty one notifies nobody.
    void setRunPicture(const QImage &picture);
    Q_INVOKABLE void clearRunPicture() { setRunPicture(QImage()); }

    // Spare slot beside the participant picture; nothing in the app uses it yet.
    QImage image() const { return m_image; }
    void setImage(const QImage &image);

signals:
    void runPictureChanged();
    void imageChanged();

private:
    static bool sameImage(const QImage &a, const QImage &b);

    QImage m_runPicture;
    QImage m_image;
};

} // namespace qv
