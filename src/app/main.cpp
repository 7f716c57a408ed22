#include "AppOptions.h"
#include "Scheduler.h"
#include "Preferences.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExtensionPlugin>
#include <QTimer>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("QorView"));
    QGuiApplication::setApplicationName(QStringLiteral("QorView"));
    QGuiApplication::setApplicationVersion(QStringLiteral(QORVIEW_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QorView: companion app of the Kalo and EDA Vorn recorders."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("ble"), QStringLiteral("Bluetooth backend: simulated or bluetooth."), QStringLiteral("backend")});
    parser.addOption({QStringLiteral("idiom"), QStringLiteral("Layout: phone or tablet (default tablet)."), QStringLiteral("idiom")});
    parser.addOption({QStringLiteral("quit-after"), QStringLiteral("Quit after this many seconds."), QStringLiteral("seconds")});
    parser.process(app);

    const qv::AppOptions options = qv::parseAppOptions(QCoreApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(options.error));
        return 2;
    }

    qv::QtScheduler scheduler;
    qv::Preferences preferences;

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/QorView/app/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    if (options.quitAfterSeconds >= 0)
        scheduler.schedule(options.quitAfterSeconds, [] { QCoreApplication::quit(); });

    return app.exec();
}
