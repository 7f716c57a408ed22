// The legacy block stream through the device service's ingest: framing, record decoding, the
// store and the carry-over of a block cut across notifications. The input is a sequence of
// notifications, each one length byte and then that many bytes, so the fuzzer chooses the split
// points.
#include "FuzzSupport.h"
#include "GattUuids.h"
#include "IBI.h"
#include "PeakFinder.h"
#include "ServiceRig.h"

#include <QCoreApplication>

#include <cstdlib>
#include <memory>

using namespace qv;

namespace {

test::ServiceRig *rig = nullptr;

template<class List>
void requireBounded(const List &list, std::size_t cap)
{
    fuzz::require(list.size() <= cap);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, *argv);
    sharedPeakFinder().setLogSink([](const QString &) {});
    sharedIbi().setLogSink([](const QString &) {});
    static test::ServiceRig instance;
    rig = &instance;
    rig->service->setRecording(true);
    rig->scheduler.runPending();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    BluetoothService &s = *rig->service;
    fuzz::Input input(data, size);
    while (!input.empty()) {
        const std::size_t length = input.byte();
        s.ingestLegacyPacket(legacyDataCharUUID(), input.take(length));
        // The carry-over never holds more than one unfinished block.
        if (s.parserLeftoverData)
            fuzz::require(s.parserLeftoverData->size() < 4096 + 255);
    }
    const std::size_t fastCap = store::countCap(slowPlotScale().largestInterval(), store::fastRecordsPerSecond);
    requireBounded(s.totalAdata, fastCap);
    requireBounded(s.totalMdata, fastCap);
    requireBounded(s.graphDataA(), store::countCap(fastPlotScale().largestInterval(), store::fastRecordsPerSecond));
    fuzz::require(s.phaseCounters.size() <= store::phaseTextCap);
    // Each input starts from an empty store and no carry-over.
    s.clearStreamData();
    s.parserLeftoverData.reset();
    rig->scheduler.runPending();
    return 0;
}
