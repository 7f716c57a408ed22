#pragma once

#include "AppState.h"
#include "BluetoothService.h"
#include "KeepAwake.h"
#include "Notifier.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "SimulatedCentral.h"
#include "SystemSounds.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

// A QML screen drawn offscreen on OpenGL through QQuickRenderControl, frame by frame on demand.
class OffscreenScreen
{
public:
    ~OffscreenScreen() { close(); }

    // Destroys the screen, then its render target and window.
    void close()
    {
        m_root.reset();
        m_fbo.reset();
        m_window.reset();
    }

    // Loads `url` with its required `properties` into a window of `size`. False when there is no
    // OpenGL context (run under xvfb-run) or the screen did not load (the errors are logged).
    bool load(QSize size, const QUrl &url, const QVariantMap &properties)
    {
        if (!m_context.create())
            return false;
        m_surface.setFormat(m_context.format());
        m_surface.create();
        if (!m_context.makeCurrent(&m_surface))
            return false;
        m_window = std::make_unique<QQuickWindow>(&m_control);
        m_window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(&m_context));
        if (!m_control.initialize())
            return false;
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil);
        m_window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(m_fbo->texture(), size));
        m_window->resize(size);

        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine, url);
        QObject *made = component.createWithInitialProperties(properties);
        m_root.reset(qobject_cast<QQuickItem *>(made));
        if (!m_root) {
            qWarning().noquote() << component.errorString();
            delete made;
            return false;
        }
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(size);
        return true;
    }

    // The GUI thread's polish pass (every chart's update pass).
    void polish() { m_control.polishItems(); }

    void syncAndRender()
    {
        m_control.beginFrame();
        m_control.sync();
        m_control.render();
        m_control.endFrame();
        m_context.functions()->glFinish();
    }

private:
    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    QQuickRenderControl m_control;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_root;
};

// A chart screen's frames: the app's device service on simulated recorders publishes one of two
// snapshots in turn (so that every frame brings a new one) to the screen in `view`. A screen
// loads `view`, fills `snapshots` and sets `ok`; one whose own members feed the view closes it in
// its destructor, before they go.
struct ChartScreenFrames
{
    qv::ManualScheduler scheduler;
    qv::ble::sim::SimulatedCentral central{scheduler};
    QTemporaryDir dir;
    qv::Preferences preferences{dir.filePath(QStringLiteral("prefs.ini"))};
    qv::KeepAwake keepAwake;
    qv::RecordingSystemSounds sounds;
    qv::Notifier notifier{scheduler};
    qv::AppState appState;
    qv::BluetoothService service{scheduler, central,  preferences, keepAwake,
                                 sounds,    notifier, appState,    qv::SerialQueue::Mode::Inline};

    OffscreenScreen view;
    std::shared_ptr<const qv::ChartRenderSnapshot> snapshots[2];
    int frameIndex = 0;
    bool ok = false;

    // Two worst-case snapshots from `make(end)`, or two empty ones: empty frames still publish new
    // (empty) snapshots, the cost of the screen itself.
    template <typename Make>
    void fillSnapshots(bool withData, Make make)
    {
        if (withData) {
            snapshots[0] = make(3'600'000);
            snapshots[1] = make(3'600'033);
        } else {
            snapshots[0] = std::make_shared<qv::ChartRenderSnapshot>();
            snapshots[1] = std::make_shared<qv::ChartRenderSnapshot>();
        }
    }

    // Main-thread part of a frame: a new snapshot, the bindings and models it moves, polish.
    void mainThread()
    {
        service.setChartSnapshot(snapshots[frameIndex++ % 2]);
        QCoreApplication::sendPostedEvents();
        view.polish();
    }
    void syncAndRender() { view.syncAndRender(); }
};

// The main of a screen benchmark: screens draw with OpenGL.
inline int runScreenBenchmarks(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "opengl");
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Times a screen's frames: `screen` has `ok`, `mainThread()` (the work the GUI thread does for one
// frame) and `syncAndRender()`. Reports the mean main-thread and whole-frame times in ms.
template <typename Screen>
void timeScreenFrames(benchmark::State &state, Screen &screen)
{
    if (!screen.ok) {
        state.SkipWithError("no OpenGL context or the screen did not load (run under xvfb-run)");
        return;
    }
    // The first frames set the charts up; live frames reuse their buffers.
    for (int i = 0; i < 3; ++i) {
        screen.mainThread();
        screen.syncAndRender();
    }
    using Clock = std::chrono::steady_clock;
    double mainMs = 0, frameMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        screen.mainThread();
        const auto t1 = Clock::now();
        screen.syncAndRender();
        const auto t2 = Clock::now();
        mainMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        frameMs += std::chrono::duration<double, std::milli>(t2 - t0).count();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["mainThreadMs"] = mainMs / n;
    state.counters["frameMs"] = frameMs / n;
}
