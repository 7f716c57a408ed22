#include "LocalHttpServer.h"
#include "Scheduler.h"
#include "WebEngineStartup.h"
#include "WebPageState.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {
const QByteArray Page = R"(<!doctype html>
<html><head><title>Manual</title></head>
<body><h1>Recorder manual</h1>
<a id="local" href="file:///etc/hostname">local file</a>
<a id="next" href="/second.html">next</a>
</body></html>)";
} // namespace

// The in-app web view on the real engine, against a page on the loopback server. Skips when the
// engine cannot start here (no GL, no sandbox rights, a missing helper process).
class TestGuiWebView : public QObject
{
    Q_OBJECT
private slots:
    void loadsAndRefusesLocalFiles()
    {
        test::LocalHttpServer server;
        server.setReply(QStringLiteral("/manual.html"), 200, Page);
        server.setReply(QStringLiteral("/second.html"), 200, "<html><body>second</body></html>");
        const QUrl manual(server.origin() + QStringLiteral("/manual.html"));

        ManualScheduler scheduler;
        WebPageState page;
        QList<bool> loading;
        connect(&page, &WebPageState::isLoadingChanged, this, [&] { loading << page.isLoading(); });

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{QStringLiteral("url"), manual},
                                   {QStringLiteral("pageState"), QVariant::fromValue(&page)},
                                   {QStringLiteral("scheduler"), QVariant::fromValue<Scheduler *>(&scheduler)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(640, 480);
        view.setSource(QUrl(QStringLiteral("qrc:/QorView/reference/WebView.qml")));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The first load: started, then ended.
        QTRY_VERIFY_WITH_TIMEOUT(loading.size() >= 2 || (loading.size() == 1 && !page.isLoading()), 30000);
        if (server.requestCount(QStringLiteral("/manual.html")) == 0)
            QSKIP("The web engine did not start here (no request reached the loopback server).");
        QCOMPARE(loading.first(), true);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        QCOMPARE(page.currentURL(), manual);
        QVERIFY(!page.canGoBack());

        // A link to a file is refused: the page stays.
        QQuickItem *root = view.rootObject();
        QSignalSpy refused(root, SIGNAL(navigationRefused(QUrl)));
        QObject *engineView = root->findChild<QObject *>(QStringLiteral("webEngineView"));
        QVERIFY(engineView);
        QMetaObject::invokeMethod(engineView, "runJavaScript",
                                  Q_ARG(QString, QStringLiteral("document.getElementById('local').click()")));
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.first().first().toUrl(), QUrl(QStringLiteral("file:///etc/hostname")));
        QCOMPARE(page.currentURL(), manual);

        // A web link is followed; the history then allows going back.
        QMetaObject::invokeMethod(engineView, "runJavaScript",
                                  Q_ARG(QString, QStringLiteral("document.getElementById('next').click()")));
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), QUrl(server.origin() + QStringLiteral("/second.html")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        QVERIFY(page.canGoBack());
        QCOMPARE(refused.size(), 1);

        // Handing it the address it shows loads nothing; another address is loaded.
        const int before = server.requestCount(QStringLiteral("/manual.html"));
        root->setProperty("url", page.currentURL());
        root->setProperty("url", manual);
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), manual, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        QCOMPARE(server.requestCount(QStringLiteral("/manual.html")), before + 1);
        QCOMPARE(server.requestCount(QStringLiteral("/second.html")), 1);
    }
};

int main(int argc, char *argv[])
{
    startWebEngine();
    QGuiApplication app(argc, argv);
    TestGuiWebView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gui_webview.moc"
