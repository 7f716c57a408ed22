#pragma once

#include "KeyboardFocus.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>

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

// The controls (Tab stops and buttons) that show under part of item's shown area, item itself and
// what lies inside it apart, each described for a failure's message; empty when it covers none.
inline QStringList controlsCoveredBy(QQuickItem *item)
{
    const QRectF area = shownPart(item);
    QStringList covered;
    const std::function<void(QQuickItem *, double)> walk = [&](QQuickItem *each, double opacity) {
        opacity *= each->opacity();
        if (each == item || !each->isVisible() || opacity <= 0.0)
            return;
        // Whatever holds item is no control beneath it.
        const bool control = (each->activeFocusOnTab() || each->inherits("QQuickAbstractButton"))
                             && !isInsideItem(item, each);
        if (control && each->width() > 0 && each->height() > 0) {
            const QRectF common = shownPart(each).intersected(area);
            if (common.width() > 0.5 && common.height() > 0.5)
                covered << describeItem(each);
        }
        for (QQuickItem *child : each->childItems())
            walk(child, opacity);
    };
    walk(item->window()->contentItem(), 1.0);
    return covered;
}

} // namespace qv::test
