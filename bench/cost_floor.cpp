// The floor under scripts/cost.sh: a window of the app's size that moves one small square at
// about the frame rate of a live screen. Whatever a frame costs the renderer here (clearing and
// presenting the window) every screen pays too; the cost report divides by it.
// Usage: cost_floor [--interval=ms] [--quit-after=seconds]
#include "RendererDefaults.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <memory>

int main(int argc, char **argv)
{
    // Drawn as the app draws: the same scene graph and driver settings.
    qv::applyRendererDefaults();
    QGuiApplication app(argc, argv);
    int intervalMs = 47;
    int quitAfter = 0;
    for (const QString &arg : app.arguments()) {
        if (arg.startsWith(QLatin1String("--interval=")))
            intervalMs = std::max(1, arg.mid(11).toInt());
        else if (arg.startsWith(QLatin1String("--quit-after=")))
            quitAfter = arg.mid(13).toInt();
    }
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(
import QtQuick
Window {
    id: root
    property int interval: 47
    width: 1180; height: 820; visible: true; color: "white"
    Rectangle {
        id: square
        width: 20; height: 20; color: "red"
        Timer { interval: root.interval; running: true; repeat: true
                onTriggered: square.x = (square.x + 5) % 1000 }
    }
})"),
                      QUrl());
    std::unique_ptr<QObject> window(component.createWithInitialProperties({{QStringLiteral("interval"), intervalMs}}));
    if (!window)
        return 1;
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
