#include "AppState.h"
#include "BluetoothService.h"
#include "KeepAwake.h"
#include "Notifier.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "SimulatedCentral.h"
#include "SystemSounds.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Cost of one advertisement during a broad scan, which reports every device several times a
// second: the list update, the sort check and the row-by-row update of the screens' list model.
static void BM_BroadScanAdvertisement(benchmark::State &state)
{
    qv::ManualScheduler scheduler;
    qv::ble::sim::SimulatedCentral central(scheduler);
    QTemporaryDir dir;
    qv::Preferences preferences(dir.path() + QStringLiteral("/prefs.ini"));
    qv::KeepAwake keepAwake;
    qv::RecordingSystemSounds sounds;
    qv::Notifier notifier;
    qv::AppState appState;
    qv::BluetoothService service(scheduler, central, preferences, keepAwake, sounds, notifier, appState,
                                 qv::SerialQueue::Mode::Manual);
    scheduler.runPending(); // powered on: a broad scan runs
    QAbstractListModel *model = service.deviceList();

    const int n = int(state.range(0));
    std::vector<qv::ble::PeripheralPtr> devices;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_shared<qv::ble::BlePeripheral>(QStringLiteral("00000000-0000-0000-0000-%1").arg(i, 12, 10, QLatin1Char('0')));
        p->name = QStringLiteral("V2-%1").arg(i, 4, 10, QLatin1Char('0'));
        devices.push_back(p);
    }
    qv::ble::Advertisement ad;
    int rssi = -60;
    for (auto _ : state) {
        for (const auto &p : devices)
            service.centralDidDiscover(p, ad, rssi);
        rssi = rssi == -60 ? -61 : -60;
    }
    benchmark::DoNotOptimize(model->rowCount());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BroadScanAdvertisement)->Arg(10)->Arg(50);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
