#include "ChartSurface.h"
#include "QmlWarnings.h"

#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace qv;

// Draws a chart with known content on the (virtual) display and looks at the pixels.
class TestGuiChartSurface : public QObject
{
    Q_OBJECT

    static bool near(QColor a, QColor b, int tol = 40)
    {
        return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
               && std::abs(a.blue() - b.blue()) <= tol;
    }

private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void drawsBackgroundLineGapAndBand()
    {
        QQuickWindow window;
        window.resize(400, 240);
        window.setColor(Qt::black);
        auto *surface = new ChartSurface(window.contentItem());
        surface->setSize(QSizeF(400, 240));

        {
            UpdateSuspender batch(*surface);
            surface->backgroundColor = Qt::white;
            surface->renderableSeriesAreaFillStyle = SolidBrushStyle{Qt::white};
            auto x = std::make_shared<NumericAxis>();
            x->visibleRange = DoubleRange(0, 10);
            x->drawMajorGridLines = x->drawMinorGridLines = false;
            surface->xAxes.add(x);
            auto y = std::make_shared<NumericAxis>();
            y->axisId = "0";
            y->axisAlignment = AxisAlignment::Left;
            y->visibleRange = DoubleRange(-1, 1);
            surface->yAxes.add(y);

            // A flat line at 0, with no samples drawn between x 4 and 6.
            auto data = std::make_shared<XyDataSeries>();
            std::vector<double> xs, ys;
            for (int i = 0; i <= 1000; ++i) {
                xs.push_back(i / 100.0);
                const double t = xs.back();
                ys.push_back(t > 4 && t < 6 ? std::numeric_limits<double>::quiet_NaN() : 0.0);
            }
            data->append(xs, ys);
            auto line = std::make_shared<FastLineRenderableSeries>();
            line->dataSeries = data;
            line->yAxisId = "0";
            line->strokeStyle = SolidPenStyle{QColor(255, 0, 0), 3.0f, true};
            surface->renderableSeries.add(line);

            auto band = std::make_shared<BoxAnnotation>();
            band->yAxisId = "0";
            band->x1 = 7;
            band->x2 = 9;
            band->y1 = -1e6;
            band->y2 = 1e6;
            band->fillBrush = SolidBrushStyle{QColor(0, 0, 255, 60)};
            surface->annotations.add(band);
        }

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        const qreal dpr = image.devicePixelRatio();
        const QRectF plot = surface->frame().plotRect;
        QVERIFY(plot.width() > 300);
        auto pixel = [&](double vx, double vy) {
            const double px = plot.left() + vx / 10.0 * plot.width();
            const double py = plot.bottom() - (vy + 1) / 2.0 * plot.height();
            return image.pixelColor(int(px * dpr), int(py * dpr));
        };

        // Background and plot area: white (corner of the item and an empty plot spot).
        QVERIFY2(near(image.pixelColor(2, 2), Qt::white), qPrintable(image.pixelColor(2, 2).name()));
        QVERIFY2(near(pixel(2, 0.6), Qt::white), qPrintable(pixel(2, 0.6).name()));
        // The line where the data is.
        QVERIFY2(near(pixel(2, 0), QColor(255, 0, 0)), qPrintable(pixel(2, 0).name()));
        QVERIFY2(near(pixel(3.3, 0), QColor(255, 0, 0)), qPrintable(pixel(3.3, 0).name()));
        // Nothing inside the gap.
        QVERIFY2(near(pixel(5, 0), Qt::white), qPrintable(pixel(5, 0).name()));
        // The band tints the plot blue, away from the line.
        const QColor tint = pixel(8, 0.6);
        if (qEnvironmentVariableIsSet("QORVIEW_SAVE_GRAB"))
            image.save(qEnvironmentVariable("QORVIEW_SAVE_GRAB"));
        QVERIFY2(tint.blue() > 240 && tint.red() < 225 && tint.red() > 150, qPrintable(tint.name()));
        // Outside the band no tint.
        QVERIFY(near(pixel(6.5, 0.6), Qt::white, 5));
    }

    // A horizontal antialiased line drawn at a known pixel height: the rows it covers are solid,
    // a row it covers by half is half blended, and rows beyond its half width plus half a pixel
    // are untouched. `expected` lists the red line's coverage of six rows from three above the
    // row the line's centre lies in or on the top edge of (1: red, 0: the white plot, 0.5: half way).
    void strokeEdgesFadeOverTheirLastPixel_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("offset"); // where the line lies within its pixel row
        QTest::addColumn<QList<double>>("expected");
        // Row centres lie at .5: a line through one covers that row only.
        QTest::newRow("1 px through a row's centre") << 1.0 << 0.5 << QList<double>{0, 0, 0, 1, 0, 0};
        QTest::newRow("1 px between two rows") << 1.0 << 0.0 << QList<double>{0, 0, 0.5, 0.5, 0, 0};
        QTest::newRow("3 px through a row's centre") << 3.0 << 0.5 << QList<double>{0, 0, 1, 1, 1, 0};
        QTest::newRow("3 px between two rows") << 3.0 << 0.0 << QList<double>{0, 0.5, 1, 1, 0.5, 0};
    }
    void strokeEdgesFadeOverTheirLastPixel()
    {
        QFETCH(double, width);
        QFETCH(double, offset);
        QFETCH(QList<double>, expected);
        QQuickWindow window;
        window.resize(300, 200);
        auto *surface = new ChartSurface(window.contentItem());
        surface->setSize(QSizeF(300, 200));
        auto x = std::make_shared<NumericAxis>();
        auto y = std::make_shared<NumericAxis>();
        auto data = std::make_shared<XyDataSeries>();
        {
            UpdateSuspender batch(*surface);
            surface->backgroundColor = Qt::white;
            surface->renderableSeriesAreaFillStyle = SolidBrushStyle{Qt::white};
            x->visibleRange = DoubleRange(0, 10);
            x->drawMajorGridLines = x->drawMinorGridLines = false;
            surface->xAxes.add(x);
            y->axisId = "0";
            y->drawMajorGridLines = y->drawMinorGridLines = false;
            y->visibleRange = DoubleRange(0, 1);
            surface->yAxes.add(y);
            auto line = std::make_shared<FastLineRenderableSeries>();
            line->dataSeries = data;
            line->yAxisId = "0";
            line->strokeStyle = SolidPenStyle{QColor(255, 0, 0), float(width), true};
            surface->renderableSeries.add(line);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(surface->frame().plotRect.height() > 50);
        const QRectF plot = surface->frame().plotRect;
        // One axis unit per pixel, from the plot's bottom edge up; the line lies in the row
        // `top` pixels below the plot's top, `offset` down that row.
        const int top = int(plot.height() / 2);
        const double lineY = std::floor(plot.top()) + top + offset;
        {
            UpdateSuspender batch(*surface);
            y->visibleRange = DoubleRange(0, plot.height());
            const double value = plot.bottom() - lineY;
            data->append(std::vector<double>{0, 10}, std::vector<double>{value, value});
        }
        QTRY_VERIFY(surface->frame().plot.size() > 0);
        const QImage image = window.grabWindow();
        QCOMPARE(image.devicePixelRatio(), 1.0);
        const int column = int(plot.center().x());
        const int firstRow = int(std::floor(lineY)) - 3;
        for (int i = 0; i < expected.size(); ++i) {
            const QColor c = image.pixelColor(column, firstRow + i);
            // Red over white: green and blue fall with the coverage.
            const double coverage = 1.0 - c.green() / 255.0;
            QVERIFY2(c.red() > 250 && std::abs(c.green() - c.blue()) <= 2 && std::abs(coverage - expected[i]) < 0.08,
                     qPrintable(QStringLiteral("row %1: %2, coverage %3, expected %4")
                                    .arg(firstRow + i)
                                    .arg(c.name())
                                    .arg(coverage)
                                    .arg(expected[i])));
        }
    }
};

QTEST_MAIN(TestGuiChartSurface)
#include "tst_gui_chartsurface.moc"
