#pragma once

#include "KeyboardFocus.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <functional>
#include <memory>

namespace qv::test {

// The item of that object name in the tree under `item` (itself included), or null. Items made by
// repeaters are not QObject children of the item they sit in, so the item tree is walked.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The part of item that shows, in the window's coordinates: its rect cut to the window and to every
// clipping view around it. Equal to the item's whole rect when it shows whole.
inline QRectF shownPartOf(QQuickItem *item)
{
    QQuickItem *root = item->window()->contentItem();
    QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                       .intersected(QRectF(0, 0, root->width(), root->height()));
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (p->clip())
            shown = shown.intersected(p->mapRectToScene(QRectF(0, 0, p->width(), p->height())));
    return shown;
}

// Whether item shows whole (not cut by the window or a clipping view), within a quarter pixel.
inline bool showsWhole(QQuickItem *item)
{
    const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF shown = shownPartOf(item);
    return shown.width() >= whole.width() - 0.25 && shown.height() >= whole.height() - 0.25;
}

// Gives item the focus as Tab would, with the keyboard driving the app: the focus ring shows.
inline void focusFromKeyboard(QQuickItem *item)
{
    KeyboardFocus::instance().setKeyboardDriven(true);
    item->forceActiveFocus(Qt::TabFocusReason);
}

// Shows the window and lets `count` frames pass (so list rows, layouts and openings settle),
// calling `beforeEachFrame` ahead of each (a chart screen's rig publishes its next snapshot there).
// False when the window never drew.
inline bool settleWindow(QQuickWindow *window, int count = 3, const std::function<void()> &beforeEachFrame = {})
{
    // Counted where the frame is swapped, which is the render thread on a threaded render loop: a
    // signal spy there would touch its list and its event loop from two threads at once. The
    // counter is shared, so that a swap still under way as the watch ends finds it alive.
    const auto frames = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection watch = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; }, Qt::DirectConnection);
    const auto settled = [&] {
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        for (int i = 1; i <= count; ++i) {
            if (beforeEachFrame)
                beforeEachFrame();
            window->update();
            // A window that never draws fails; a frame that a starved machine (the sanitized app
            // beside other work) takes seconds over does not.
            if (!QTest::qWaitFor([&] { return frames->load() >= i; }, 30000))
                return false;
        }
        return true;
    }();
    QObject::disconnect(watch);
    return settled;
}

// The window grabbed once settled (see settleWindow); a null image when it never drew.
inline QImage grabSettledWindow(QQuickWindow *window, int count = 3, const std::function<void()> &beforeEachFrame = {})
{
    if (!settleWindow(window, count, beforeEachFrame))
        return {};
    return window->grabWindow();
}

// The squares of the window (in its pixels) where a visible item turns without end (a recording's
// ring, an activity indicator): an animation that loops forever, running. Each square holds the
// item at any angle.
inline QList<QRect> endlessAnimationAreas(QQuickWindow *window)
{
    QList<QRect> areas;
    const qreal ratio = window->effectiveDevicePixelRatio();
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        for (QObject *child : item->children()) {
            if (!child->inherits("QQuickAbstractAnimation") || child->property("loops").toInt() != -1
                || !child->property("running").toBool())
                continue;
            auto *target = qobject_cast<QQuickItem *>(qvariant_cast<QObject *>(child->property("target")));
            if (!target)
                target = item;
            const QRectF box = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
            const qreal radius = std::hypot(box.width(), box.height()) / 2 + 2;
            const QPointF centre = box.center();
            areas << QRectF((centre.x() - radius) * ratio, (centre.y() - radius) * ratio, 2 * radius * ratio,
                            2 * radius * ratio)
                         .toAlignedRect();
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(window->contentItem());
    return areas;
}

// Lets frames pass until two in a row are the same picture (slides and fades have ended). What
// turns without end is left out of the comparison, where no two frames are ever the same.
inline bool settleAnimations(QQuickWindow *window)
{
    QImage last = grabSettledWindow(window, 1);
    QList<QRect> lastAreas = endlessAnimationAreas(window);
    for (int i = 0; i < 60; ++i) {
        QImage next = grabSettledWindow(window, 1);
        if (next.isNull())
            return false;
        const QList<QRect> nextAreas = endlessAnimationAreas(window);
        if (next == last)
            return true;
        if (!lastAreas.isEmpty() || !nextAreas.isEmpty()) {
            const QList<QRect> areas = lastAreas + nextAreas;
            const auto blanked = [&areas](QImage image) {
                QPainter painter(&image);
                for (const QRect &area : areas)
                    painter.fillRect(area, Qt::black);
                painter.end();
                return image;
            };
            if (blanked(next) == blanked(last))
                return true;
        }
        last = next;
        lastAreas = nextAreas;
    }
    return true;
}

// With QORVIEW_SCREENSHOT_DIR set (scripts/screenshots.sh), saves the picture there as
// `<name>.png`. True when there was nothing to do or the file was written.
inline bool saveScreenshot(const QImage &image, const QString &name)
{
    const QString out = qEnvironmentVariable("QORVIEW_SCREENSHOT_DIR");
    if (out.isEmpty())
        return true;
    QDir().mkpath(out);
    return image.save(QDir(out).filePath(name + QStringLiteral(".png")));
}

// How two pictures of one size differ, channel by channel: the largest difference and the first
// pixel where it is, and how many pixels differ by more than `levels`.
struct PictureDifference
{
    int worst = 0;
    QPoint where;
    int over = 0;
};

inline PictureDifference comparePictures(const QImage &first, const QImage &second, int levels)
{
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    PictureDifference d;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const int level = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                        std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            d.over += level > levels;
            if (level > d.worst) {
                d.worst = level;
                d.where = QPoint(x, y);
            }
        }
    }
    return d;
}

// Whether p lies inside rect with its corners rounded by radius.
inline bool insideRoundedRect(const QRectF &rect, double radius, const QPointF &p)
{
    if (!rect.contains(p))
        return false;
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    const double dx = std::max({rect.left() + r - p.x(), p.x() - (rect.right() - r), 0.0});
    const double dy = std::max({rect.top() + r - p.y(), p.y() - (rect.bottom() - r), 0.0});
    return dx * dx + dy * dy <= r * r;
}

// What a picture of an open menu (an AppMenu) shows wrong about its marks: the entry whose text is
// `chosen` draws a mark beside its text, every other entry nothing but its text (no check box, no
// mark); no entry is checkable. Empty when all is well. An empty `chosen` is a menu that marks no
// entry. The focus ring round the entry the keyboard is on (it reaches over its neighbours' edges)
// is no entry's mark.
inline QString menuMarkProblems(const QImage &image, QObject *menu, const QString &chosen)
{
    QStringList problems;
    const qreal dpr = image.devicePixelRatio();
    QRectF ringOuter;
    QRectF ringInner;
    double outerRadius = 0;
    double innerRadius = 0;
    auto *menuItem = menu->property("contentItem").value<QQuickItem *>();
    if (QQuickItem *ring = menuItem && menuItem->window() ? KeyboardFocus::ringOf(menuItem->window()) : nullptr) {
        if (ring->isVisible()) {
            // Its stroke and a pixel of antialiasing either side, round its rounded corners too.
            const QRectF frame = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
            const double in = KeyboardFocus::ringWidth + 1;
            const double radius = ring->property("radius").toDouble();
            ringOuter = frame.adjusted(-1, -1, 1, 1);
            ringInner = frame.adjusted(in, in, -in, -in);
            outerRadius = radius + 1;
            innerRadius = std::max(radius - in, 0.0);
        }
    }
    const auto onRing = [&](const QPointF &p) {
        return insideRoundedRect(ringOuter, outerRadius, p) && !insideRoundedRect(ringInner, innerRadius, p);
    };
    const int count = menu->property("count").toInt();
    if (count == 0)
        return QStringLiteral("the menu has no entries");
    int marked = 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        if (!entry) {
            problems << QStringLiteral("no entry %1").arg(i);
            continue;
        }
        const QString text = entry->property("text").toString();
        const bool chosenEntry = !chosen.isEmpty() && text == chosen;
        marked += chosenEntry;
        if (entry->property("checkable").toBool())
            problems << QStringLiteral("\"%1\" is checkable").arg(text);
        // The entry's text item, as wide as its text.
        auto *content = entry->property("contentItem").value<QQuickItem *>();
        QQuickItem *label = nullptr;
        for (QQuickItem *child : content ? content->childItems() : QList<QQuickItem *>())
            if (child->property("text").toString() == text)
                label = child;
        if (!label) {
            problems << QStringLiteral("\"%1\" has no text item").arg(text);
            continue;
        }
        const QRectF whole = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
        const QRectF textRect = label->mapRectToScene(QRectF(0, 0, label->implicitWidth(), label->height())).adjusted(-1, -1, 1, 1);
        const QColor ground = image.pixelColor(int((whole.left() + 3) * dpr), int(whole.center().y() * dpr));
        int ink = 0;
        for (int y = int(std::ceil((whole.top() + 2) * dpr)); y < int((whole.bottom() - 2) * dpr); ++y) {
            for (int x = int(std::ceil((whole.left() + 2) * dpr)); x < int((whole.right() - 2) * dpr); ++x) {
                if (textRect.contains(QPointF(x / dpr, y / dpr)) || onRing(QPointF(x / dpr, y / dpr))
                    || !image.rect().contains(x, y))
                    continue;
                const QColor c = image.pixelColor(x, y);
                ink += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                           + std::abs(c.blue() - ground.blue()) > 90;
            }
        }
        if (chosenEntry && ink < 10)
            problems << QStringLiteral("the chosen \"%1\" shows no mark").arg(text);
        if (!chosenEntry && ink > 0)
            problems << QStringLiteral("\"%1\" draws %2 pixels beside its text").arg(text).arg(ink);
    }
    if (!chosen.isEmpty() && marked != 1)
        problems << QStringLiteral("%1 entries read \"%2\"").arg(marked).arg(chosen);
    return problems.join(QStringLiteral("; "));
}

// saveScreenshot named after the current data row.
inline bool saveScreenshotOfDataRow(const QImage &image)
{
    return saveScreenshot(image, QString::fromLatin1(QTest::currentDataTag()));
}

} // namespace qv::test
