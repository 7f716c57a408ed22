/*
 * The chart is built once by fill, drawn and grabbed with thinning on, then drawn and grabbed
 * again after setSeriesThinning(false). The frame's plot vertex count is read after each grab.
 * Every pixel that differs between the two pictures must have ink within one pixel in both
 * pictures. Dense rows must also shrink the vertex count to under half. Sparse rows must match
 * exactly, since thinning has nothing to merge there.
 */
#include "ChartSurface.h"
#include "ScreenGrab.h"
#include "QmlWarnings.h"

#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

using namespace qv;

// Line series are thinned to their plot's pixel columns before they become triangles. The same
// chart drawn with and without thinning must give the same picture: pixels may differ only by
// antialiasing next to a line, never where no line is in one of the two pictures.
class TestGuiChartThinning : public QObject
{
    Q_OBJECT

    enum class Content { Noise, Spikes, GapsAndSteps, Sparse, ScatterAndAnnotations };

    static constexpr int kWidth = 640;
    static constexpr int kHeight = 260;

    // A pixel with ink: off the white background by more than antialiasing's faintest step.
    static bool inked(const QImage &image, int x, int y)
    {
        const QRgb c = image.pixel(x, y);
        // 765 is white's channel sum (3 × 255), so the left side is how dark the pixel is. A grey
        // of (250, 250, 250) sums to 750, gives 15, and does not count as ink.
        return 765 - (qRed(c) + qGreen(c) + qBlue(c)) > 24;
    }
    // Looks at the 3×3 block around (x, y), skipping neighbours outside the image, so a difference
    // on the edge of a line's antialiasing still finds the line.
    static bool inkNear(const QImage &image, int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < image.width() && py < image.height() && inked(image, px, py))
                    return true;
            }
        return false;
    }

    static void fill(ChartSurface &surface, Content content, float thickness)
    {
        UpdateSuspender batch(surface);
        surface.backgroundColor = Qt::white;
        surface.renderableSeriesAreaFillStyle = SolidBrushStyle{Qt::white};
        auto x = std::make_shared<NumericAxis>();
        x->visibleRange = DoubleRange(0, 120);
        surface.xAxes.add(x);
        auto y = std::make_shared<NumericAxis>();
        y->axisId = "0";
        y->axisAlignment = AxisAlignment::Left;
        y->visibleRange = DoubleRange(-1.5, 1.5);
        surface.yAxes.add(y);

        // The fixed seed makes the noise the same on every run, so a failing row can be
        // reproduced.
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.15);
        std::vector<double> xs, ys;
        const bool sparse = content == Content::Sparse || content == Content::ScatterAndAnnotations;
        // 12000 samples over a 640-pixel plot put about 19 samples in each pixel column, which
        // gives thinning something to merge. 300 samples leave most columns with at most one.
        const int n = sparse ? 300 : 12000;
        for (int i = 0; i < n; ++i) {
            // t runs from 0 to just under 120, the x axis's visible range. Samples are 0.01 apart
            // when n is 12000, and 0.4 apart when n is 300.
            const double t = 120.0 * i / n;
            double v = std::sin(t * 0.9) * 0.8;
            switch (content) {
            case Content::Noise:
                v += noise(random);
                break;
            case Content::Spikes:
                // An R-peak-like spike of one or two samples every second.
                if (i % 100 == 37)
                    v = 1.3;
                else if (i % 100 == 38)
                    v = -1.2;
                break;
            case Content::GapsAndSteps:
                v += 0.3 * std::sin(t * 53.0);
                // Samples 1401 to 1499 of every 1500 become NaN, which makes eight gaps of 99
                // samples each.
                if (i % 1500 > 1400)
                    v = std::numeric_limits<double>::quiet_NaN();
                break;
            default:
                break;
            }
            xs.push_back(t);
            ys.push_back(v);
        }
        if (content == Content::GapsAndSteps) {
            // A step back in time, joined to what came before.
            xs.push_back(60);
            ys.push_back(-1);
            xs.push_back(70);
            ys.push_back(1);
        }
        auto data = std::make_shared<XyDataSeries>();
        data->append(xs, ys);
        auto line = std::make_shared<FastLineRenderableSeries>();
        line->dataSeries = data;
        line->yAxisId = "0";
        line->strokeStyle = SolidPenStyle{QColor(20, 60, 200), thickness, true};
        surface.renderableSeries.add(line);

        if (content == Content::ScatterAndAnnotations) {
            auto peaks = std::make_shared<XyDataSeries>();
            for (int i = 0; i < 120; i += 3)
                peaks->append(std::vector<double>{i + 0.5}, std::vector<double>{std::sin((i + 0.5) * 0.9) * 0.8});
            auto marker = std::make_shared<EllipsePointMarker>();
            marker->width = marker->height = 7;
            // A fully transparent fill leaves only each marker's red ring drawn.
            marker->fillStyle = SolidBrushStyle{QColor(255, 255, 255, 0)};
            marker->strokeStyle = SolidPenStyle{QColor(200, 0, 0), 2.5f, true};
            auto scatter = std::make_shared<XyScatterRenderableSeries>();
            scatter->dataSeries = peaks;
            scatter->yAxisId = "0";
            scatter->pointMarker = marker;
            surface.renderableSeries.add(scatter);
            auto mark = std::make_shared<VerticalLineAnnotation>();
            mark->yAxisId = "0";
            mark->x1 = 42;
            mark->annotationLabels.push_back(AnnotationLabel{QStringLiteral("Marker"), FontStyle{11, Qt::black},
                                                             LabelPlacement::TopRight});
            surface.annotations.add(mark);
            auto band = std::make_shared<BoxAnnotation>();
            band->yAxisId = "0";
            band->x1 = 80;
            band->x2 = 95;
            // The y edges lie far outside the visible range of -1.5 to 1.5, so the box covers the
            // plot's full height between x = 80 and x = 95.
            band->y1 = -1e6;
            band->y2 = 1e6;
            surface.annotations.add(band);
        }
    }

private slots:
    void init() { qv::test::failOnQmlWarnings(); }
    void thinnedAndFullPicturesMatch_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<float>("thickness");
        QTest::newRow("noise, hairline") << int(Content::Noise) << 1.0f;
        QTest::newRow("noise, thick") << int(Content::Noise) << 2.5f;
        QTest::newRow("spikes") << int(Content::Spikes) << 1.5f;
        QTest::newRow("gaps and a step back") << int(Content::GapsAndSteps) << 1.0f;
        QTest::newRow("fewer points than pixels") << int(Content::Sparse) << 2.0f;
        QTest::newRow("scatter and annotations") << int(Content::ScatterAndAnnotations) << 1.0f;
    }
    void thinnedAndFullPicturesMatch()
    {
        QFETCH(int, content);
        QFETCH(float, thickness);
        QQuickWindow window;
        window.resize(kWidth, kHeight);
        window.setColor(Qt::white);
        auto *surface = new ChartSurface(window.contentItem());
        surface->setSize(QSizeF(kWidth, kHeight));
        fill(*surface, Content(content), thickness);
        window.show();

        // Both grabs are converted to one format, so comparing pixel() values compares colours
        // alone.
        const QImage thinned = test::grabSettledWindow(&window).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!thinned.isNull());
        // This is read before thinning is switched off, because frame() reflects only the latest
        // draw.
        const std::size_t thinVertices = surface->frame().plot.size();
        surface->setSeriesThinning(false);
        const QImage full = test::grabSettledWindow(&window).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!full.isNull());
        QCOMPARE(thinned.size(), full.size());
        const bool sparse = Content(content) == Content::Sparse || Content(content) == Content::ScatterAndAnnotations;
        if (!sparse)
            QVERIFY(thinVertices * 2 < surface->frame().plot.size());

        int differing = 0, inkedPixels = 0;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                // Ink is counted in the full picture so the test can fail when nothing was drawn;
                // a blank pair of pictures would otherwise match trivially.
                inkedPixels += inked(full, x, y);
                // Identical pixels pass. Any other pixel must be near ink in both pictures, so a
                // line that is missing in one picture fails here.
                if (thinned.pixel(x, y) == full.pixel(x, y))
                    continue;
                ++differing;
                QVERIFY2(inkNear(thinned, x, y) && inkNear(full, x, y),
                         qPrintable(QStringLiteral("pixel %1,%2 differs away from a line: %3 thinned, %4 full")
                                        .arg(x)
                                        .arg(y)
                                        .arg(QColor(thinned.pixel(x, y)).name(), QColor(full.pixel(x, y)).name())));
            }
        }
        QVERIFY(inkedPixels > 0);
        if (sparse)
            QCOMPARE(differing, 0);
        qInfo("%d of %d inked pixels differ", differing, inkedPixels);
    }
};

QTEST_MAIN(TestGuiChartThinning)
#include "tst_gui_chartthinning.moc"
