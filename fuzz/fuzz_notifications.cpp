// The whole notification path: one device service on the fake central for the whole process,
// fed each input as notifications of every characteristic the service handles, then a chart
// snapshot and the EDA live summary built from what it stored. After each input another recorder
// connects through the app's connection path, which forgets what the last one left (the
// NotificationFeed test holds that a recorder's stream gives the same snapshot and summary as
// on a new service), and the memory an input took is given back within it.
//
// Input format: tests/support/NotificationFeed.h.
#include "ChartRenderSnapshot.h"
#include "EdaLiveSummary.h"
#include "FuzzSupport.h"
#include "IBI.h"
#include "Logging.h"
#include "NotificationFeed.h"
#include "PeakFinder.h"
#include "PlotScaleSettings.h"
#include "SignalStore.h"

#include <QCoreApplication>

#include <memory>

using namespace qv;

namespace {

struct FeedParts : test::ServiceParts
{
    test::FakeCentral central;
    test::NotificationFeed feed{*this, central};
};

FeedParts *parts = nullptr;

template<class List>
void requireBounded(const List &list, std::size_t cap)
{
    fuzz::require(std::size_t(list.size()) <= cap);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, *argv);
    // The service's log and console lines would bury the fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    setConsoleSink([](const QString &) {});
    sharedIbi().setLogSink([](const QString &) {});
    // Lives until the process ends: libFuzzer leaves without unwinding.
    parts = new FeedParts;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    parts->feed.feed(QByteArrayView(data, qsizetype(size)));
    const BluetoothService &s = parts->feed.service();

    // The store stays within its count caps whatever the clock did.
    const std::size_t fastCap = store::countCap(slowPlotScale().largestInterval(), store::fastRecordsPerSecond);
    requireBounded(s.totalAdata, fastCap);
    requireBounded(s.totalMdata, fastCap);
    requireBounded(s.graphDataA(), store::countCap(fastPlotScale().largestInterval(), store::fastRecordsPerSecond));
    requireBounded(s.totalQor7Metrics, store::countCap(slowPlotScale().largestInterval(), store::slowRecordsPerSecond));

    // What the render loop does with it.
    {
        const std::shared_ptr<const ChartRenderSnapshot> snapshot = parts->feed.service().buildChartSnapshot();
        for (int i = 0; i < kSnapshotSeriesCount; ++i)
            requireBounded(snapshot->series(static_cast<SeriesId>(i)), std::size_t(kSnapshotMaxPoints));
        const std::shared_ptr<const EdaLiveSummary> summary = parts->feed.service().buildEdaLiveSummary(*snapshot);
        fuzz::require(summary != nullptr);
    }

    // The next input meets a new recorder; what this one stored goes now.
    parts->feed.connectNextRecorder();
    return 0;
}
