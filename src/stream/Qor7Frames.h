#pragma once

#include "Qor7Types.h"
#include "Records.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qv {

using ByteView = std::span<const std::uint8_t>;

// A view of a notification's bytes; valid only while `bytes` lives and is not changed.
inline ByteView byteView(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

inline constexpr std::size_t kQor7HeaderSize = 20;
inline constexpr std::size_t kQor7MetricsMinPayload = 92;
inline constexpr std::size_t kQor7RawSampleSize = 6;
inline constexpr std::size_t kQor7VitalsSize = 16;
inline constexpr std::size_t kQor7BeatSize = 12;

// Little-endian readers; callers check the length first.
std::uint16_t readUInt16LE(std::size_t offset, ByteView data);
std::uint32_t readUInt32LE(std::size_t offset, ByteView data);

// None when `data` is shorter than the 20-byte header.
std::optional<Qor7FrameHeader> parseQor7Header(ByteView data);

// Which framed characteristic a notification came from (the adapter maps the UUID).
enum class Qor7Channel { raw, metrics, other };

// Why a METRICS frame was rejected.
enum class Qor7MalformedReason { headerParse, payloadLength, decodeFailed };

// "header-parse", "payload-length" or "decode-failed".
QString qor7MalformedReasonText(Qor7MalformedReason reason);

// The error line logged in "ble.parser" for a rejected METRICS frame; `count` is the new total.
QString qor7MalformedMetricsLogText(Qor7MalformedReason reason, std::uint64_t count);

// What the ingest does with one framed notification.
struct Qor7FrameResult
{
    enum class Action {
        countRawSamples, // RAW: countQor7RawSamples(payload, header->sampleCount)
        storeMetrics,    // METRICS: decode the payload and store it (timestamp from the header)
        reportMalformed, // METRICS that failed the header or length check: report `malformed`
        drop,            // a bad RAW frame, or another characteristic: nothing to do
    };
    Action action = Action::drop;
    std::optional<Qor7FrameHeader> header;
    ByteView payload; // exactly header->payloadLength bytes; points into the notification
    std::optional<Qor7MalformedReason> malformed;
};

// Reads the header and checks the promised payload length. Bytes after the payload are ignored.
// A bad RAW frame is dropped silently; only METRICS frames are reported.
Qor7FrameResult readQor7Frame(Qor7Channel channel, ByteView data);

// The number of RAW samples to count: `sampleCount`, or 0 when it is 0 or the payload is too short
// to hold that many 6-byte samples.
std::uint64_t countQor7RawSamples(ByteView payload, std::uint16_t sampleCount);

// Device milliseconds of a frame: timestampUs / 1000, clamped to the 32-bit range.
std::uint32_t qor7TimeMs(std::uint64_t timestampUs);

// One METRICS payload as a point at the frame's time. None when the payload is shorter than 92
// bytes (reported as "decode-failed"). Non-finite floats come back as not-a-number.
std::optional<Qor7MetricsPoint> decodeQor7Metrics(ByteView payload, std::uint64_t timestampUs);

// None unless exactly 16 bytes with version 1. A status field of 6 or 7 reads as noSignal.
std::optional<QOR7Vitals> decodeVitalsFrame(ByteView data);

// None unless exactly 12 bytes with version 1.
std::optional<Qor7Beat> decodeBeatFrame(ByteView data);

// The start of the chart window for a metrics point at `timeMs`: the slow window (seconds, at
// least 1 ms) before it, or 0 when the point is not that far into the recording.
std::uint32_t qor7WindowCutoff(std::uint32_t timeMs, int slowWindowSeconds);

// The list part of storing one metrics point (the caller holds the stream-data lock): appends the
// point to both metrics lists and its skin conductance to both SCL lists, then keeps in the two
// graph lists only the elements from the window's cut-off up to the new point's time, so that
// points from before a device clock restart go too. The complete lists are never trimmed here.
template<class MetricsList, class SclList>
void appendQor7Metrics(const Qor7MetricsPoint &point, int slowWindowSeconds, MetricsList &totalMetrics,
                       MetricsList &graphMetrics, SclList &totalScl, SclList &graphScl)
{
    totalMetrics.push_back(point);
    graphMetrics.push_back(point);
    const SlowDataBlock scl{point.timeMs, point.sclUs};
    totalScl.push_back(scl);
    graphScl.push_back(scl);

    const std::uint32_t from = qor7WindowCutoff(point.timeMs, slowWindowSeconds);
    const std::uint32_t to = point.timeMs;
    graphMetrics.erase(std::remove_if(graphMetrics.begin(), graphMetrics.end(),
                                      [&](const Qor7MetricsPoint &p) { return p.timeMs < from || p.timeMs > to; }),
                       graphMetrics.end());
    graphScl.erase(std::remove_if(graphScl.begin(), graphScl.end(),
                                  [&](const SlowDataBlock &s) { return s.time < from || s.time > to; }),
                   graphScl.end());
}

} // namespace qv
