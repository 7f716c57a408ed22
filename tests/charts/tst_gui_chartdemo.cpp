/*
 * Loads the demo page in a QQuickView and stops its clock, switching to dark mode if the
 * environment asks. It shows and grabs the window. It then checks that six UniversalChart children
 * exist, each with at least one update pass and a non-empty plot. Strongly red pixels inside the
 * ECG chart's plot area count as proof that the sweep was drawn, and the grab is saved when an
 * output file is named.
 */
#include "QmlWarnings.h"
#include "UniversalChart.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickView>
#include <QtTest>

// Imports the statically linked QML plugin so its types and qrc resources are registered before
// the page loads.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// The demo page draws six charts from synthetic data. With QORVIEW_DEMO_SCREENSHOT set to a file
// name the grabbed page is saved there (scripts/chart-demo-screenshot.sh).
class TestGuiChartDemo : public QObject
{
    Q_OBJECT
private slots:
    // Any QML warning during a test fails it.
    void init() { qv::test::failOnQmlWarnings(); }

    void demoPageDrawsItsCharts()
    {
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1000, 840);
        view.setSource(QUrl(QStringLiteral("qrc:/QorView/charts/ChartDemo.qml")));
        // The failure message shows the first load error, if there is one.
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        QQuickItem *root = view.rootObject();
        QVERIFY(root);
        root->setProperty("running", false); // time moves only when the test says so
        if (!qEnvironmentVariableIsEmpty("QORVIEW_DEMO_DARK"))
            root->setProperty("dark", true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QList<UniversalChart *> charts = root->findChildren<UniversalChart *>();
        QCOMPARE(charts.size(), 6);
        const QImage image = view.grabWindow();
        QVERIFY(!image.isNull());
        for (UniversalChart *c : charts) {
            QVERIFY(c->updatePassCount() >= 1);
            QVERIFY(!c->frame().plot.empty());
        }
        // The ECG sweep: red line pixels in the top chart.
        const UniversalChart *ecg = charts.first()->graphID() == QLatin1String("ECG") ? charts.first() : nullptr;
        for (UniversalChart *c : charts) {
            if (c->graphID() == QLatin1String("ECG"))
                ecg = c;
        }
        QVERIFY(ecg);
        // plotRect is in the chart's own coordinates; mapping it to the scene and scaling by the
        // device pixel ratio gives image pixels.
        const QRectF plot = ecg->mapRectToScene(ecg->frame().plotRect);
        int red = 0;
        const qreal dpr = image.devicePixelRatio();
        for (int y = int(plot.top() * dpr); y < int(plot.bottom() * dpr); ++y) {
            // Only every second column is sampled, so the threshold of 200 applies to sampled
            // pixels.
            for (int x = int(plot.left() * dpr); x < int(plot.right() * dpr); x += 2) {
                const QColor c = image.pixelColor(x, y);
                // Red above 200 with green and blue below 80 counts as line red.
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        }
        QVERIFY2(red > 200, qPrintable(QString::number(red)));
        if (!qEnvironmentVariableIsEmpty("QORVIEW_DEMO_SCREENSHOT"))
            QVERIFY(image.save(qEnvironmentVariable("QORVIEW_DEMO_SCREENSHOT")));
    }
};

QTEST_MAIN(TestGuiChartDemo)
#include "tst_gui_chartdemo.moc"
