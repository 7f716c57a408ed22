#include "KeyboardFocus.h"
#include "LocalHttpServer.h"
#include "QmlWarnings.h"
#include "Scheduler.h"
#include "WebEngineStartup.h"
#include "WebPageState.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlContext>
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
// A page with a link across its top and no background of its own.
QByteArray linkPage(const QByteArray &href)
{
    return "<!doctype html>\n<html><head><title>Manual</title></head>\n<body style=\"margin:0\">\n"
           "<a id=\"go\" href=\"" + href + "\" style=\"display:block;height:150px\">go</a>\n"
           "<p>Text on the page's own background.</p>\n</body></html>";
}

// The web view of `url` in a window of its own, reporting to `page`.
std::unique_ptr<QQuickView> showWebView(const QUrl &url, WebPageState &page, Scheduler &scheduler, bool dark = false)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setInitialProperties({{QStringLiteral("url"), url},
                                {QStringLiteral("pageState"), QVariant::fromValue(&page)},
                                {QStringLiteral("scheduler"), QVariant::fromValue<Scheduler *>(&scheduler)}});
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(640, 480);
    view->setSource(QUrl(QStringLiteral("qrc:/QorView/reference/WebView.qml")));
    if (view->status() != QQuickView::Ready)
        return nullptr;
    if (dark) {
        QQmlExpression expression(qmlContext(view->rootObject()), view->rootObject(), QStringLiteral("Theme.dark = true"));
        expression.evaluate();
    }
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}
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

    // In the dark appearance a page without a background of its own still shows its text on the
    // page's default white, not on the dark card (where black text would vanish).
    void pageKeepsItsOwnBackground()
    {
        test::LocalHttpServer server;
        server.setPage(QStringLiteral("/manual.html"), linkPage("/manual.html"));
        const QUrl manual(server.origin() + QStringLiteral("/manual.html"));
        ManualScheduler scheduler;
        WebPageState page;
        const auto view = showWebView(manual, page, scheduler, /*dark*/ true);
        QVERIFY(view);
        if (!QTest::qWaitFor([&] { return server.requestCount(QStringLiteral("/manual.html")) > 0; }, 30000))
            QSKIP("The web engine did not start here (no request reached the loopback server).");
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), manual, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        // The engine draws the finished page in a frame or two: wait until the text shows.
        QImage image;
        const auto darkPixels = [&] {
            int n = 0;
            for (int y = 0; y < 150; y += 2)
                for (int x = 0; x < 200; x += 2)
                    n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT((image = view->grabWindow(), !image.isNull() && darkPixels() > 0), 30000);
        // Below the text, the page's own background.
        const QColor background = image.pixelColor(image.width() / 2, image.height() - 20);
        QVERIFY2(background.lightness() > 245, qPrintable(background.name()));
        QVERIFY2(darkPixels() < 100 * 75 / 2, qPrintable(QString::number(darkPixels())));
    }

    // The ring shows where the focus is: round the view once the keyboard takes it into the page,
    // forwards or backwards, and still after Return on a link in the page brought the next page
    // (the engine gives each page's own item the focus).
    void ringFollowsThePage_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("entered by Tab") << false;
        QTest::newRow("entered by Shift+Tab") << true;
    }
    void ringFollowsThePage()
    {
        QFETCH(bool, backwards);
        test::LocalHttpServer server;
        server.setPage(QStringLiteral("/manual.html"), linkPage("/second.html"));
        server.setPage(QStringLiteral("/second.html"), linkPage("/manual.html"));
        const QUrl manual(server.origin() + QStringLiteral("/manual.html"));
        const QUrl second(server.origin() + QStringLiteral("/second.html"));
        ManualScheduler scheduler;
        WebPageState page;
        const auto view = showWebView(manual, page, scheduler);
        QVERIFY(view);
        if (!QTest::qWaitFor([&] { return server.requestCount(QStringLiteral("/manual.html")) > 0; }, 30000))
            QSKIP("The web engine did not start here (no request reached the loopback server).");
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), manual, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        auto *engineView = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("webEngineView"));
        QVERIFY(engineView);
        // The focus is in the view: on it, or on the item it gave it to.
        auto focusInView = [&] {
            for (QQuickItem *p = view->activeFocusItem(); p; p = p->parentItem())
                if (p == engineView)
                    return true;
            return false;
        };
        // A script's answer comes back once the page has done what came before it.
        auto roundTrip = [&](const QString &script, const QString &title) {
            QMetaObject::invokeMethod(engineView, "runJavaScript", Q_ARG(QString, script + QStringLiteral("; document.title = '") + title + QStringLiteral("'")));
            return QTest::qWaitFor([&] { return engineView->property("title").toString() == title; }, 30000);
        };

        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QTest::keyClick(view.get(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(roundTrip(QStringLiteral("void 0"), QStringLiteral("entered")));
        QVERIFY(focusInView());
        QVERIFY(KeyboardFocus::rings(engineView));

        QVERIFY(roundTrip(QStringLiteral("document.getElementById('go').focus()"), QStringLiteral("on the link")));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), second, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        QVERIFY(roundTrip(QStringLiteral("void 0"), QStringLiteral("shown")));
        QVERIFY(focusInView());
        QVERIFY(KeyboardFocus::rings(engineView));
        QQuickItem *ring = KeyboardFocus::ringOf(view.get());
        QVERIFY(ring && ring->isVisible());
        // Round the view, kept inside the window it fills.
        QCOMPARE(ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height())),
                 engineView->mapRectToScene(QRectF(0, 0, engineView->width(), engineView->height())));
    }

    // As the reader's manual: wherever a link leads, also through a server's redirect to another
    // host, the view comes back to its address; where its own address redirects, it stays (loading
    // it again would only be redirected again).
    void returnsToItsAddress_data()
    {
        QTest::addColumn<QString>("link"); // from the manual; "" when the view's own address redirects
        QTest::newRow("link to another host") << "{other}/elsewhere.html";
        QTest::newRow("link redirected to another host") << "/go";
        QTest::newRow("own address redirected") << "";
    }
    void returnsToItsAddress()
    {
        QFETCH(QString, link);
        test::LocalHttpServer server;
        // The same server under another host name.
        const QString other = QStringLiteral("http://localhost:%1").arg(server.port());
        const QUrl elsewhere(other + QStringLiteral("/elsewhere.html"));
        server.setPage(QStringLiteral("/elsewhere.html"), "<html><body>elsewhere</body></html>");
        server.setRedirect(QStringLiteral("/go"), elsewhere.toEncoded());
        server.setRedirect(QStringLiteral("/moved"), elsewhere.toEncoded());
        QString href = link;
        href.replace(QStringLiteral("{other}"), other);
        server.setPage(QStringLiteral("/manual.html"), linkPage(href.toUtf8()));
        const bool ownRedirect = link.isEmpty();
        const QString path = ownRedirect ? QStringLiteral("/moved") : QStringLiteral("/manual.html");
        const QUrl manual(server.origin() + path);

        ManualScheduler scheduler;
        WebPageState page;
        QList<QUrl> shown;
        connect(&page, &WebPageState::currentURLChanged, this, [&] { shown << page.currentURL(); });
        const auto view = showWebView(manual, page, scheduler);
        QVERIFY(view);
        view->rootObject()->setProperty("returnsToUrl", true);
        if (!QTest::qWaitFor([&] { return server.requestCount(path) > 0; }, 30000))
            QSKIP("The web engine did not start here (no request reached the loopback server).");

        if (ownRedirect) {
            QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), elsewhere, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
            // A round trip to the page gives a reload that was started time to show: none was.
            QObject *engineView = view->rootObject()->findChild<QObject *>(QStringLiteral("webEngineView"));
            QVERIFY(engineView);
            QMetaObject::invokeMethod(engineView, "runJavaScript", Q_ARG(QString, QStringLiteral("document.title = 'settled'")));
            QTRY_COMPARE_WITH_TIMEOUT(engineView->property("title").toString(), QStringLiteral("settled"), 30000);
            QVERIFY(!page.isLoading());
            QCOMPARE(server.requestCount(path), 1);
            QCOMPARE(shown.last(), elsewhere);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), manual, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        shown.clear();
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(40, 70));
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(elsewhere), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.currentURL(), manual, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.isLoading(), false, 30000);
        QCOMPARE(page.currentURL(), manual);
        // A round trip to the page gives a load still under way time to show.
        QObject *engineView = view->rootObject()->findChild<QObject *>(QStringLiteral("webEngineView"));
        QVERIFY(engineView);
        QMetaObject::invokeMethod(engineView, "runJavaScript", Q_ARG(QString, QStringLiteral("document.title = 'settled'")));
        QTRY_COMPARE_WITH_TIMEOUT(engineView->property("title").toString(), QStringLiteral("settled"), 30000);
        QVERIFY(!page.isLoading());
        QCOMPARE(page.currentURL(), manual);
        // One click, one navigation: one request for the link, one for where it led, one for the
        // way back.
        QCOMPARE(server.requestCount(QStringLiteral("/manual.html")), 2);
        QCOMPARE(server.requestCount(QStringLiteral("/elsewhere.html")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/go")), link == QLatin1String("/go") ? 1 : 0);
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
