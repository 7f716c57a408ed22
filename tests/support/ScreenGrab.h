#pragma once

#include "KeyboardFocus.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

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
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    for (int i = 1; i <= count; ++i) {
        if (beforeEachFrame)
            beforeEachFrame();
        window->update();
        if (!QTest::qWaitFor([&] { return frames.count() >= i; }))
            return false;
    }
    return true;
}

// The window grabbed once settled (see settleWindow); a null image when it never drew.
inline QImage grabSettledWindow(QQuickWindow *window, int count = 3, const std::function<void()> &beforeEachFrame = {})
{
    if (!settleWindow(window, count, beforeEachFrame))
        return {};
    return window->grabWindow();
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

// saveScreenshot named after the current data row.
inline bool saveScreenshotOfDataRow(const QImage &image)
{
    return saveScreenshot(image, QString::fromLatin1(QTest::currentDataTag()));
}

} // namespace qv::test
