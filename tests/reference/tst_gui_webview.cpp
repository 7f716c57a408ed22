#include "LocalHttpServer.h"
#include "QmlWarnings.h"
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
const QByteArray Page = "<!doctype html>\n"
                        "<html><head><title>Manual</title></head>\n"
                        "<body style=\"margin:0\">\n"
                        "<a id=\"next\" href=\"/second.html\" style=\"display:block;height:150px\">next</a>\n"
                        "<a id=\"app\" href=\"qorview-test://open\" style=\"display:block;height:150px\">app</a>\n"
                        "<a id=\"local\" href=\"file:///etc/hostname\">local file</a>\n"
                        "</body></html>";
} // namespace

// The in-app web view on the real engine, against a page on the loopback server. Skips when the
// engine cannot start here (no GL, no sandbox rights, a missing helper process).
class TestGuiWebView : public QObject
{
    Q_OBJECT
private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void loadsAndRefusesLocalFiles()
    {
        test::LocalHttpServer server;
        server.setPage(QStringLiteral("/manual.html"), Page);
        server.setPage(QStringLiteral("/second.html"), "<html><body>second</body></html>");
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
        // An engine that cannot start here never asks the server: that skips; a page that was
        // asked for must then load.
        const bool asked = QTest::qWaitFor(
            [&] { return server.requestCount(QStringLiteral("/manual.html")) > 0; }, 30000);
        if (!asked)
            QSKIP("The web engine did not start here (no request reached the loopback server).");
        QTRY_VERIFY_WITH_TIMEOUT(loading.size() >= 2, 30000);
        QCOMPARE(loading.first(), true);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        QCOMPARE(page.currentURL(), manual);
        QVERIFY(!page.canGoBack());

        // Links that leave the web are refused: a custom scheme (which the desktop would hand to
        // another program) and a file (the engine blocks that one itself for a web page). The web
        // link clicked after them is followed, and only its address ever shows.
        QQuickItem *root = view.rootObject();
        QSignalSpy refused(root, SIGNAL(navigationRefused(QUrl)));
        QList<QUrl> shown;
        connect(&page, &WebPageState::currentURLChanged, this, [&] { shown << page.currentURL(); });
        QObject *engineView = root->findChild<QObject *>(QStringLiteral("webEngineView"));
        QVERIFY(engineView);
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(40, 220));
        QVERIFY(refused.wait(10000));
        QCOMPARE(refused.first().first().toUrl(), QUrl(QStringLiteral("qorview-test://open")));
        QMetaObject::invokeMethod(engineView, "runJavaScript",
                                  Q_ARG(QString, QStringLiteral("document.getElementById('local').click()")));
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(40, 70));
        const QUrl second(server.origin() + QStringLiteral("/second.html"));
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), second, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        QVERIFY(page.canGoBack());
        QCOMPARE(shown, QList<QUrl>{second});

        // Its owner handing it a file address: refused before the engine sees it.
        refused.clear();
        const QUrl file(QStringLiteral("file:///etc/hostname"));
        root->setProperty("url", file);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toUrl(), file);
        QCOMPARE(page.currentURL(), second);
        QVERIFY(!page.isLoading());

        // Handing it the address it shows loads nothing; another address is loaded: one load.
        loading.clear();
        root->setProperty("url", second);
        root->setProperty("url", manual);
        QTRY_COMPARE_WITH_TIMEOUT(loading, (QList<bool>{true, false}), 30000);
        QCOMPARE(page.currentURL(), manual);

        // As the reader's manual: a followed link that leaves `url` gives way to `url` again.
        root->setProperty("returnsToUrl", true);
        shown.clear();
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(40, 70));
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(second), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), manual, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        QCOMPARE(page.currentURL(), manual);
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
