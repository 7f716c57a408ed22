#pragma once

#include "ChartSurface.h"
#include "KeyboardFocus.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <climits>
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

// How many pixels along the middle of each side of rect, along the middle of the ring's stroke
// around it, have the ring's colour.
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
    const double out = KeyboardFocus::ringOffset - KeyboardFocus::ringWidth / 2;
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

// The opacity item shows with: its own times that of every item around it.
inline double shownOpacity(const QQuickItem *item)
{
    double opacity = 1.0;
    for (const QQuickItem *p = item; p; p = p->parentItem())
        opacity *= p->opacity();
    return opacity;
}

// Where the window's ring is drawn, in the window's coordinates; empty while none shows.
inline QRectF ringFrame(QQuickWindow *window)
{
    QQuickItem *ring = KeyboardFocus::ringOf(window);
    if (!ring || !ring->isVisible())
        return {};
    return ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
}

// The bounds (window coordinates) of what image draws inside area unlike ground, or an empty rect.
// The corners of area, where a rounded ring's own stroke comes inside, are left out (`corner`
// each way).
inline QRectF inkInside(const QImage &image, const QRectF &area, const QColor &ground, double dpr, double corner)
{
    const QRect px = QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect().intersected(image.rect());
    const double cut = corner * dpr;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = px.top(); y <= px.bottom(); ++y) {
        for (int x = px.left(); x <= px.right(); ++x) {
            const bool nearX = x < px.left() + cut || x > px.right() - cut;
            const bool nearY = y < px.top() + cut || y > px.bottom() - cut;
            if (nearX && nearY)
                continue;
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue()) < 90)
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (left > right)
        return {};
    return QRectF(left / dpr, top / dpr, (right - left) / dpr, (bottom - top) / dpr);
}

// The clear room between the window's ring and what it goes round: the least distance, side by
// side, from the ring's stroke to what is drawn inside it unlike ground. Negative: no ring, or
// nothing inside it.
inline double ringClearance(const QImage &image, QQuickWindow *window, const QColor &ground)
{
    const QRectF frame = ringFrame(window);
    if (frame.isEmpty())
        return -1;
    const double w = KeyboardFocus::ringWidth;
    const QRectF inner = frame.adjusted(w, w, -w, -w);
    QQuickItem *ring = KeyboardFocus::ringOf(window);
    const double corner = std::max(ring->property("radius").toDouble(), w);
    // A pixel in from the stroke: its smoothed edge is no ink.
    const QRectF ink = inkInside(image, inner.adjusted(1, 1, -1, -1), ground, image.devicePixelRatio(), corner);
    if (ink.isEmpty())
        return -1;
    return std::min({ink.left() - inner.left(), inner.right() - ink.right(), ink.top() - inner.top(),
                     inner.bottom() - ink.bottom()});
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

// The texts of the chart labels (axis ticks, annotations) that item lies over where they show.
inline QStringList chartLabelsCoveredBy(QQuickItem *item)
{
    const QRectF area = shownPart(item);
    QStringList covered;
    const std::function<void(QQuickItem *, double)> walk = [&](QQuickItem *each, double opacity) {
        opacity *= each->opacity();
        if (each == item || !each->isVisible() || opacity <= 0.0)
            return;
        if (auto *chart = qobject_cast<ChartSurface *>(each)) {
            const QRectF shown = shownPart(chart);
            for (const ChartLabel &label : chart->frame().labels) {
                const QRectF common = chart->mapRectToScene(label.rect).intersected(shown).intersected(area);
                if (common.width() > 0.5 && common.height() > 0.5)
                    covered << QStringLiteral("%1 (%2)").arg(label.text, describeItem(chart));
            }
        }
        for (QQuickItem *child : each->childItems())
            walk(child, opacity);
    };
    walk(item->window()->contentItem(), 1.0);
    return covered;
}

} // namespace qv::test
