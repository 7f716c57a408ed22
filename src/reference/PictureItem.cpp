/*
 * pictureTargetRect does the geometry and paint uses it. The image is scaled into a centred
 * rectangle, clipped to the item's rounded bounds and drawn. Each setter repaints only on a
 * change.
 */
#include "PictureItem.h"

#include <QPainter>
#include <QPainterPath>

namespace qv {

// For example, a 400×200 picture in a 100×100 item gives 100×50 at (0,25) with fit. With fill it
// gives 200×100 at (-50,0), and the clip cuts the overflow.
QRectF pictureTargetRect(const QSizeF &picture, const QSizeF &item, bool fill)
{
    // An empty picture or item gives an empty rectangle, which paint treats as nothing to draw.
    if (picture.isEmpty() || item.isEmpty())
        return {};
    const QSizeF scaled = picture.scaled(item, fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF((item.width() - scaled.width()) / 2, (item.height() - scaled.height()) / 2, scaled.width(),
                  scaled.height());
}

PictureItem::PictureItem(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void PictureItem::setImage(const QImage &image)
{
    // Images are compared by cacheKey, so assigning the same image data again causes no signal or
    // repaint.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void PictureItem::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void PictureItem::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void PictureItem::paint(QPainter *painter)
{
    const QRectF target = pictureTargetRect(QSizeF(m_image.size()), size(), m_fillMode == Fill);
    if (m_image.isNull() || target.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    // What overflows the item (fill) is cut off, inside the rounded corners when there are any.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size()), m_radius, m_radius);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}

} // namespace qv
