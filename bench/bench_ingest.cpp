// The whole stream ingest, one notification at a time, with the store at its steady state (full
// windows, complete lists at the longest window): counting and routing, the parser-queue work
// item (run inline here), framing, decoding, filters, R-peaks, trims. The time per iteration is
// the time per notification; sim_s_per_s is the real-time factor: simulated seconds of stream per
// second of wall time.
#include "GattUuids.h"
#include "AppState.h"
#include "BlockFramer.h"
#include "BluetoothService.h"
#include "IBI.h"
#include "KeepAwake.h"
#include "LegacyStreamEncoder.h"
#include "Notifier.h"
#include "PeakFinder.h"
#include "Preferences.h"
#include "Qor7FrameEncoder.h"
#include "Scheduler.h"
#include "SimulatedCentral.h"
#include "SyntheticPhysiology.h"
#include "SystemSounds.h"
#include "TrustingFramer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace qv;
namespace sim = qv::ble::sim;

namespace {

constexpr std::uint32_t kStartMs = 3'600'000;

// A device service on the manual clock whose parser queue runs its work at once.
struct Service
{
    ManualScheduler scheduler;
    sim::SimulatedCentral central{scheduler};
    QTemporaryDir dir;
    Preferences preferences{dir.path() + QStringLiteral("/prefs.ini")};
    KeepAwake keepAwake;
    RecordingSystemSounds sounds;
    Notifier notifier{scheduler};
    AppState appState;
    BluetoothService service{scheduler, central, preferences, keepAwake, sounds, notifier, appState, SerialQueue::Mode::Inline};

    explicit Service(DeviceTransport transport)
    {
        sharedPeakFinder().setLogSink([](const QString &) {});
        sharedIbi().setLogSink([](const QString &) {});
        service.setBleFullSpeedMode(true);
        service.setDeviceTransport(transport);
        service.setRecording(true);
        scheduler.runPending();
    }
};

// A realistic legacy stream from a synthetic wearer: A at 100 Hz, M at 25 Hz, G at 10 Hz, D at
// 5 Hz, B at 1 Hz and a marker every 30 s, cut into notifications of `packetSize` bytes without
// regard for block borders.
std::vector<QByteArray> legacyStream(int minutes, int packetSize)
{
    sim::SyntheticPhysiology body(3);
    body.setHeartRate(68);
    sim::LegacyStreamEncoder encoder;
    std::vector<QByteArray> packets;
    for (int i = 0; i < minutes * 6000; ++i) {
        const double t = double(kStartMs) + i * 10.0;
        const std::uint32_t time = std::uint32_t(t);
        const auto ecg = body.ecg(t);
        sim::LegacyASample a;
        a.time = time;
        a.Z0 = sim::rawunits::impedance(body.thoraxImpedanceOhm(t));
        a.ECG1 = sim::rawunits::ecg(ecg.lead1Mv);
        a.ECG2 = sim::rawunits::ecg(ecg.lead2Mv);
        a.V_source = sim::rawunits::skinConductance(body.skinConductanceUs(t));
        a.temperatureRaw = sim::rawunits::adcTemperature(31.0);
        encoder.append(sim::LegacyStreamEncoder::blockA(a));
        if (i % 4 == 0) {
            const auto mo = body.motion(t);
            sim::LegacyMSample m;
            m.time = time;
            m.ax = sim::rawunits::acceleration(-mo.upG);
            m.ay = sim::rawunits::acceleration(-mo.rightG);
            m.az = sim::rawunits::acceleration(mo.forwardG);
            encoder.append(sim::LegacyStreamEncoder::blockM(m));
        }
        if (i % 10 == 0)
            encoder.append(sim::LegacyStreamEncoder::blockG(time, 410, -120, 880));
        if (i % 20 == 0) {
            const auto [p, tp] = sim::rawunits::pressureSensor(101325.0, 31.0);
            encoder.append(sim::LegacyStreamEncoder::blockD(time, p, tp));
        }
        if (i % 100 == 0)
            encoder.append(sim::LegacyStreamEncoder::blockB(time, sim::rawunits::batteryVoltage(3.9)));
        if (i % 3000 == 1500)
            encoder.append(sim::LegacyStreamEncoder::blockI(time, (i / 3000) % 2 ? "sitting" : "jump"));
        for (QByteArray &p : encoder.takePackets(packetSize, false))
            packets.push_back(std::move(p));
    }
    // The stream ends at a block border, so that its rounds join without a broken block.
    for (QByteArray &p : encoder.takePackets(packetSize, true))
        packets.push_back(std::move(p));
    return packets;
}

// Moves the device times of every block in a stream of notifications on by `deltaMs` (the blocks
// run across notification borders, so the stream is walked as one byte sequence).
void shiftLegacyStream(std::vector<QByteArray> &packets, std::uint32_t deltaMs)
{
    std::size_t packet = 0;
    qsizetype offset = 0;
    auto byteAt = [&](qsizetype k) -> char & {
        std::size_t p = packet;
        qsizetype o = offset + k;
        while (o >= packets[p].size()) {
            o -= packets[p].size();
            ++p;
        }
        return packets[p].data()[o];
    };
    auto advance = [&](qsizetype n) {
        offset += n;
        while (packet < packets.size() && offset >= packets[packet].size()) {
            offset -= packets[packet].size();
            ++packet;
        }
    };
    qsizetype remaining = 0;
    for (const QByteArray &p : packets)
        remaining += p.size();
    while (remaining >= 8) {
        const int length = int((std::uint8_t(byteAt(1)) | (std::uint8_t(byteAt(2)) << 8)) & 0xFFF);
        std::uint32_t t = 0;
        for (int i = 0; i < 4; ++i)
            t |= std::uint32_t(std::uint8_t(byteAt(4 + i))) << (8 * i);
        t += deltaMs;
        for (int i = 0; i < 4; ++i)
            byteAt(4 + i) = char((t >> (8 * i)) & 0xFF);
        if (length > remaining)
            break;
        advance(length);
        remaining -= length;
    }
}

std::vector<QByteArray> metricsStream(int minutes)
{
    std::vector<QByteArray> frames;
    for (int i = 0; i < minutes * 300; ++i) {
        const double tMs = double(kStartMs) + i * 200.0;
        sim::Qor7MetricsValues m;
        m.sclUs = float(4.5 + 0.5 * std::sin(tMs / 20000.0));
        m.conductanceUs = m.sclUs + 0.1f;
        m.conductanceRealUs = m.conductanceUs;
        m.phiDeg = -4.2f;
        m.gamma2 = 0.97f;
        m.freqHz = 128.0f;
        m.quality = 96;
        frames.push_back(sim::Qor7FrameEncoder::metricsFrame(std::uint32_t(i), std::uint64_t(tMs * 1000.0), m));
    }
    return frames;
}

void shiftMetricsStream(std::vector<QByteArray> &frames, std::uint64_t deltaUs)
{
    for (QByteArray &f : frames) {
        auto *p = reinterpret_cast<unsigned char *>(f.data());
        std::uint64_t t = 0;
        for (int i = 0; i < 8; ++i)
            t |= std::uint64_t(p[8 + i]) << (8 * i);
        t += deltaUs;
        for (int i = 0; i < 8; ++i)
            p[8 + i] = (t >> (8 * i)) & 0xFF;
    }
}

// Plays the stream over and over, moving its times on each round so the clock never goes back.
// The first 21 minutes fill the store to its steady state before anything is measured.
template<class Shift>
void replay(benchmark::State &state, Service &rig, std::vector<QByteArray> &stream, const ble::BleUuid &uuid,
            double streamSeconds, Shift shift)
{
    const double secondsPerNotification = streamSeconds / double(stream.size());
    std::size_t next = 0;
    auto nextRound = [&] {
        shift(stream);
        next = 0;
    };
    const int warmRounds = int(std::ceil(21.0 * 60.0 / streamSeconds));
    for (int r = 0; r < warmRounds; ++r) {
        for (const QByteArray &n : stream)
            rig.service.handleStreamNotification(uuid, n);
        nextRound();
    }

    for (auto _ : state) {
        if (next == stream.size()) {
            state.PauseTiming();
            nextRound();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(rig.service.handleStreamNotification(uuid, stream[next++]));
    }
    state.counters["sim_s_per_s"] =
        benchmark::Counter(double(state.iterations()) * secondsPerNotification, benchmark::Counter::kIsRate);
    state.counters["A_stored"] = double(rig.service.totalAdata.size());
    state.counters["metrics_stored"] = double(rig.service.totalQor7Metrics.size());
}

} // namespace

// The framer alone on a clean legacy stream in 182-byte notifications (each with the tail of the
// one before in front), against the trusting framer it replaced, timed in the same run:
// ratioToTrustingFramer is the time of a pass over the stream relative to the baseline's, the
// fastest pass of each compared (other work on a busy machine lands in some of them).
static void BM_FrameCleanStream(benchmark::State &state)
{
    const std::vector<QByteArray> packets = legacyStream(1, 182);
    // The buffers the framer sees: each notification behind the tail of the one before.
    std::vector<QByteArray> buffers;
    {
        ParserState framing;
        QByteArray leftover;
        for (const QByteArray &p : packets) {
            buffers.push_back(leftover + p);
            leftover = parseBlocks(buffers.back(), framing).remainder;
        }
    }
    auto framePass = [&buffers](ParserState &framing) {
        int blocks = 0;
        for (const QByteArray &b : buffers)
            blocks += int(parseBlocks(b, framing).events.size());
        return blocks;
    };
    auto baselinePass = [&buffers](ParserState &framing) {
        int blocks = 0;
        for (const QByteArray &b : buffers)
            blocks += int(bench::trustingFramer(b, framing).events.size());
        return blocks;
    };

    ParserState framing;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseBlocks(buffers[i], framing));
        if (++i == buffers.size())
            i = 0;
    }
    state.SetBytesProcessed(state.iterations() * 182);

    double framerSeconds = 1e9, baselineSeconds = 1e9;
    bool sameBlocks = true;
    for (int pass = 0; pass < 60; ++pass) {
        // Each goes first in every other pass, so that neither gains from a warm cache.
        ParserState again, baselineState;
        int framed = 0, baseline = 0;
        const auto t0 = std::chrono::steady_clock::now();
        if (pass % 2 == 0)
            framed = framePass(again);
        else
            baseline = baselinePass(baselineState);
        const auto t1 = std::chrono::steady_clock::now();
        if (pass % 2 == 0)
            baseline = baselinePass(baselineState);
        else
            framed = framePass(again);
        const auto t2 = std::chrono::steady_clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        framerSeconds = std::min(framerSeconds, pass % 2 == 0 ? first : second);
        baselineSeconds = std::min(baselineSeconds, pass % 2 == 0 ? second : first);
        sameBlocks = sameBlocks && framed == baseline;
    }
    state.counters["ratioToTrustingFramer"] = framerSeconds / baselineSeconds;
    state.counters["sameBlocks"] = sameBlocks ? 1 : 0;
}
BENCHMARK(BM_FrameCleanStream)->Unit(benchmark::kNanosecond);

// The framer out of step: a clean stream in 182-byte notifications of which one in `range(0)`
// is replaced by as many random bytes (1: nothing but noise), so that the framer searches for
// step byte by byte and keeps undecided tails. Each notification is framed behind the tail of
// the one before, as the ingest does. ratioToCleanStream is the time of a pass over the stream
// relative to the clean stream's (the same number of notification bytes), the fastest pass of
// each compared.
static void BM_FrameDamagedStream(benchmark::State &state)
{
    const std::vector<QByteArray> clean = legacyStream(1, 182);
    std::vector<QByteArray> damaged = clean;
    std::uint64_t noise = 0x9E3779B97F4A7C15ull;
    for (std::size_t k = 0; k < damaged.size(); k += std::size_t(state.range(0))) {
        for (char &c : damaged[k]) {
            noise ^= noise << 13;
            noise ^= noise >> 7;
            noise ^= noise << 17;
            c = char(noise);
        }
    }
    // One pass: every notification behind the tail of the one before.
    auto pass = [](const std::vector<QByteArray> &packets) {
        ParserState framing;
        QByteArray leftover;
        int blocks = 0;
        for (const QByteArray &p : packets) {
            leftover.append(p);
            ParsedPacketResult framed = parseBlocks(leftover, framing);
            blocks += int(framed.events.size());
            leftover = std::move(framed.remainder);
        }
        return blocks;
    };
    qsizetype notificationBytes = 0;
    for (const QByteArray &p : damaged)
        notificationBytes += p.size();

    for (auto _ : state)
        benchmark::DoNotOptimize(pass(damaged));
    state.SetBytesProcessed(state.iterations() * notificationBytes);

    double damagedSeconds = 1e9, cleanSeconds = 1e9;
    for (int round = 0; round < 10; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pass(damaged));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pass(clean));
        const auto t2 = std::chrono::steady_clock::now();
        damagedSeconds = std::min(damagedSeconds, std::chrono::duration<double>(t1 - t0).count());
        cleanSeconds = std::min(cleanSeconds, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ratioToCleanStream"] = damagedSeconds / cleanSeconds;
}
BENCHMARK(BM_FrameDamagedStream)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The legacy stream in notifications of 244 bytes (a large ATT MTU) or 20 bytes (the smallest).
static void BM_LegacyIngest(benchmark::State &state)
{
    const int packetSize = int(state.range(0));
    Service rig(DeviceTransport::legacyQor);
    const int minutes = 10;
    std::vector<QByteArray> stream = legacyStream(minutes, packetSize);
    replay(state, rig, stream, legacyDataCharUUID(), minutes * 60.0,
           [&](std::vector<QByteArray> &s) { shiftLegacyStream(s, std::uint32_t(minutes) * 60'000); });
}
BENCHMARK(BM_LegacyIngest)->Arg(244)->Arg(20)->Unit(benchmark::kNanosecond);

// QOR7 METRICS frames at five a second.
static void BM_Qor7MetricsIngest(benchmark::State &state)
{
    Service rig(DeviceTransport::qor7Stream);
    const int minutes = 10;
    std::vector<QByteArray> stream = metricsStream(minutes);
    replay(state, rig, stream, qor7MetricsCharUUID(), minutes * 60.0,
           [&](std::vector<QByteArray> &s) { shiftMetricsStream(s, std::uint64_t(minutes) * 60'000'000); });
}
BENCHMARK(BM_Qor7MetricsIngest)->Unit(benchmark::kNanosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
