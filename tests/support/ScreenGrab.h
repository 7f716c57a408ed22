#pragma once

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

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

// Shows the window, lets a few frames pass (so list rows, layouts and openings settle) and grabs
// it; a null image when the window never drew.
inline QImage grabSettledWindow(QQuickWindow *window)
{
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    for (int i = 1; i <= 3; ++i) {
        window->update();
        if (!QTest::qWaitFor([&] { return frames.count() >= i; }))
            return {};
    }
    return window->grabWindow();
}

// With QORVIEW_SCREENSHOT_DIR set (scripts/screenshots.sh), saves the picture there, named after
// the current data row. True when there was nothing to do or the file was written.
inline bool saveScreenshotOfDataRow(const QImage &image)
{
    const QString out = qEnvironmentVariable("QORVIEW_SCREENSHOT_DIR");
    if (out.isEmpty())
        return true;
    QDir().mkpath(out);
    return image.save(QDir(out).filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png")));
}

} // namespace qv::test
