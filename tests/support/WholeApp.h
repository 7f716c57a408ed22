#pragma once

#include "AppEntry.h"
#include "AppOptions.h"
#include "AutoUpdateChecker.h"
#include "BluetoothService.h"
#include "FirmwareUpdateChecker.h"
#include "Preferences.h"
#include "PreferenceKeys.h"
#include "QuitRequest.h"
#include "RendererDefaults.h"
#include "Scheduler.h"
#include "ScreenGrab.h"
#include "SimulatedCentral.h"
#include "SimulatedRecorder.h"
#include "WebViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace qv::test {

// The whole app (its entry, its QML) on the simulated recorders and a manual clock, in its own
// configuration, cache and data folders.
struct WholeApp
{
    QTemporaryDir dir;
    std::unique_ptr<AppEntry> entry;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // beforeWindow runs once the entry exists, before the window is built (the stored preferences
    // are read then; a quit asked there builds no window).
    WholeApp(bool phone, bool signedIn, const char *appearance = "system",
             const std::function<void(WholeApp &)> &beforeWindow = {})
    {
        // The renderer's settings, as main() makes them before its window (read by the first one).
        applyRendererDefaults();
        // A quit asked of the app before this one in the process is not this app's.
        QuitRequest::instance().forgetForNextApp();
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        // The update checks ask a closed loopback port: no banner but the test's, no network.
        QFile deployment(dir.filePath(QStringLiteral("deployment.ini")));
        if (deployment.open(QIODevice::WriteOnly))
            deployment.write("updateServer=https://127.0.0.1:9\n");
        deployment.close();
        qputenv("QORVIEW_DEPLOYMENT_FILE", deployment.fileName().toUtf8());
        QDir(dir.path()).mkpath(QStringLiteral("cache"));
        // QSettings reads the configuration folder once per process: each app gets its own here.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        AppOptions options;
        options.ble = AppOptions::Ble::Simulated;
        options.idiom = phone ? AppOptions::Idiom::Phone : AppOptions::Idiom::Tablet;
        entry = std::make_unique<AppEntry>(options, std::make_unique<ManualScheduler>(), SerialQueue::Mode::Inline);
        entry->preferences().set(prefkeys::onboardingCompleted, signedIn);
        entry->preferences().set(prefkeys::appAppearance, QString::fromLatin1(appearance));
        engine = std::make_unique<QQmlApplicationEngine>();
        entry->exposeTo(*engine);
        if (beforeWindow)
            beforeWindow(*this);
        window = entry->loadWindow(*engine);
    }
    ~WholeApp() { quit(); }

    // The app's quit as main() runs it once its event loop has ended: the entry's quit path, then
    // the engine, then the entry. Returns how many web views were still alive when the engine
    // went (none may be), or -1 when the app had already quit.
    int quit()
    {
        if (!entry || !engine)
            return -1;
        int viewsLeft = -1;
        QObject::connect(engine.get(), &QObject::destroyed, [&viewsLeft] { viewsLeft = WebViewController::liveCount(); });
        entry->shutDown(*engine);
        engine.reset();
        // main() never runs the event loop again; a test does: what the engine handed it for
        // deletion goes now, before the clock it may hold work items on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        entry.reset();
        window = nullptr;
        return viewsLeft;
    }

    void advance(double seconds) { static_cast<ManualScheduler &>(entry->scheduler()).advance(seconds); }

    ble::sim::SimulatedRecorder *recorder(const QString &name) const
    {
        auto &central = static_cast<ble::sim::SimulatedCentral &>(entry->central());
        for (ble::sim::SimulatedRecorder *r : central.recorders())
            if (r->config().name == name)
                return r;
        return nullptr;
    }
};

// The visible item of that object name, searched from the window's root and every layer.
inline QQuickItem *findVisible(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findVisible(child, name))
            return found;
    return nullptr;
}

// Every item of that name, with its visibility, for a failure's message.
inline QString namedItems(QQuickItem *root, const QString &name)
{
    QString out;
    if (root->objectName() == name)
        out += QStringLiteral("[%1 visible %2 at %3,%4] ")
                   .arg(QString::fromLatin1(root->metaObject()->className()))
                   .arg(root->isVisible())
                   .arg(root->mapToScene(QPointF()).x())
                   .arg(root->mapToScene(QPointF()).y());
    for (QQuickItem *child : root->childItems())
        out += namedItems(child, name);
    return out;
}

// The item a layer of that object name draws in (its pop-up item), while it is open; null else.
// Layers made by a screen's Repeater are no QObject children of the window: the item tree is
// searched, where each pop-up item's object parent is its layer.
inline QQuickItem *layerItem(QQuickItem *root, const QString &name)
{
    QObject *owner = root->parent();
    if (owner && owner->inherits("QQuickPopup") && owner->objectName() == name && owner->property("opened").toBool())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = layerItem(child, name))
            return found;
    return nullptr;
}

// Shows the app's window, active, lets the recorders advertise, then drives the app through the
// steps of a row, letting each settle: `click <objectName>` (the visible item of that name),
// `alone <recorder>` (every other recorder out of range), `connect <recorder>`, `record`, `stop`,
// `disconnect`, `processed`, `raw`, `banners` (both update
// banners), `escape`, `advance <seconds>`, `size <width> <height>`; `signed-out` is read by the
// caller (the app starts at the sign-in).
inline void showAndDrive(WholeApp &app, const QStringList &steps)
{
    QQuickWindow *window = app.window;
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    app.advance(1.0);
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("click")) {
            const QString name = step.section(QLatin1Char(' '), 1);
            QQuickItem *button = nullptr;
            QTRY_VERIFY2((button = findVisible(window->contentItem(), name)),
                         qPrintable(step + QStringLiteral(": ") + namedItems(window->contentItem(), name)));
            // A button, or a control that tells its use by `activated` (the sidebar's reopen tab).
            QVERIFY(QMetaObject::invokeMethod(button, "clicked") || QMetaObject::invokeMethod(button, "activated"));
        } else if (words[0] == QLatin1String("alone")) {
            QVERIFY2(app.recorder(words[1]), qPrintable(step));
            auto &central = static_cast<ble::sim::SimulatedCentral &>(app.entry->central());
            for (ble::sim::SimulatedRecorder *r : central.recorders())
                r->setInRange(r->config().name == words[1]);
        } else if (words[0] == QLatin1String("connect")) {
            auto *recorder = app.recorder(words[1]);
            QVERIFY2(recorder, qPrintable(step));
            QVERIFY(app.entry->deviceService().connectToDevice(recorder->identifier()));
            app.advance(3.0);
            QCOMPARE(app.entry->deviceService().peripheralStatus(), ConnectionStatus::connected);
        } else if (words[0] == QLatin1String("record")) {
            QCOMPARE(app.entry->deviceService().startRecording(), CommandRouteResult::sent);
            app.advance(4.0);
            QVERIFY(app.entry->deviceService().recording());
        } else if (words[0] == QLatin1String("banners")) {
            app.entry->firmwareChecker().setUpdateAvailable(true);
            app.entry->appUpdateChecker().setUpdateAvailable(true);
        } else if (words[0] == QLatin1String("advance")) {
            app.advance(words[1].toDouble());
        } else if (words[0] == QLatin1String("stop")) {
            QCOMPARE(app.entry->deviceService().stopRecording(), CommandRouteResult::sent);
            app.advance(4.0);
            QVERIFY(!app.entry->deviceService().recording());
        } else if (words[0] == QLatin1String("disconnect")) {
            app.entry->deviceService().disconnectDevice();
            app.advance(2.0);
        } else if (words[0] == QLatin1String("escape")) {
            QTest::keyClick(window, Qt::Key_Escape);
        } else if (words[0] == QLatin1String("raw")) {
            app.entry->deviceService().setViewProcessedActive(false);
        } else if (words[0] == QLatin1String("processed")) {
            app.entry->deviceService().setViewProcessedActive(true);
        } else if (words[0] == QLatin1String("signed-out")) {
            continue;
        } else if (words[0] == QLatin1String("size")) {
            window->resize(words[1].toInt(), words[2].toInt());
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        app.advance(0.5);
        QVERIFY(settleAnimations(window));
    }
}

} // namespace qv::test
