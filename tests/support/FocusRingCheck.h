#pragma once

#include "KeyboardFocus.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>

#include <cmath>

namespace qv::test {

// Whether item lies inside ancestor (or is it).
inline bool isInsideItem(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

// How many pixels along the middle of each side of rect, 2 px outside it (where the ring's 2 px
// stroke lies, 1 to 3 px out), have the ring's colour.
inline double ringShare(const QImage &image, const QRectF &rect, double dpr, const QColor &ring)
{
    int hits = 0;
    int all = 0;
    auto look = [&](double x, double y) {
        const QPoint p(int(std::floor(x * dpr)), int(std::floor(y * dpr)));
        if (!image.rect().contains(p))
            return;
        ++all;
        const QColor c = image.pixelColor(p);
        if (qAbs(c.red() - ring.red()) + qAbs(c.green() - ring.green()) + qAbs(c.blue() - ring.blue()) < 90)
            ++hits;
    };
    const double out = KeyboardFocus::gap - 1.0;
    for (double x = rect.left() + rect.width() / 4; x <= rect.right() - rect.width() / 4; x += 1.0) {
        look(x, rect.top() - out - 0.5);
        look(x, rect.bottom() + out - 0.5);
    }
    for (double y = rect.top() + rect.height() / 4; y <= rect.bottom() - rect.height() / 4; y += 1.0) {
        look(rect.left() - out - 0.5, y);
        look(rect.right() + out - 0.5, y);
    }
    return all > 0 ? double(hits) / all : 0.0;
}

// The part of item that shows: cut to the window and to every clipping view around it.
inline QRectF shownPart(QQuickItem *item)
{
    QQuickItem *root = item->window()->contentItem();
    const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QRectF shown = whole.intersected(QRectF(0, 0, root->width(), root->height()));
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p->clip())
            shown = shown.intersected(p->mapRectToScene(QRectF(0, 0, p->width(), p->height())));
    return shown;
}

// A control for a failure's message: its class, object name and text.
inline QString describeItem(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(none)");
    const QString name = item->objectName();
    const QString text = item->property("text").toString();
    const QString type = QString::fromLatin1(item->metaObject()->className());
    return QStringLiteral("%1 \"%2\" %3").arg(type, name, text.left(30));
}

} // namespace qv::test
