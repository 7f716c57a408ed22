#pragma once
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace qv {

// Where a picture of `picture` size lands in an item of `item` size, centred: the whole picture
// inside the item (`fill` false), or the item covered with the overflow cut off (`fill` true).
QRectF pictureTargetRect(const QSizeF &picture, const QSizeF &item, bool fill);

// Draws an in-memory picture (the participant photo), centred, scaled to fit or to fill, without
// copying it through a file or an image provider; with a radius, inside rounded corners. An empty
// picture draws nothing.
class PictureItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // A QImage in a variant (QML has no image type); anything else draws nothing.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    enum FillMode { Fit, Fill };
    Q_ENUM(FillMode)

    explicit PictureItem(QQuickItem *parent = nullptr);

    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    double radius() const { return m_radius; }
    void setRadius(double radius);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QVariant imageValue() const { return QVariant::fromValue(m_image); }
    void setImageValue(const QVariant &image) { setImage(image.value<QImage>()); }

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void fillModeChanged();
    void radiusChanged();

private:
    QImage m_image;
    FillMode m_fillMode = Fit;
    double m_radius = 0.0;
};

} // namespace qv
