// QOR7 frames: the header and length checks, the RAW sample count, the METRICS decoder and the
// metrics lists, the VITALS and BEAT decoders. The first input byte picks the characteristic.
#include "FuzzSupport.h"
#include "Qor7Frames.h"

#include <cmath>
#include <deque>

using namespace qv;

// Each input is checked against what the frame reader claims: a payload inside the notification, a
// RAW sample count that fits its payload, and one stored point per decoded METRICS frame. The last
// three decoders then run on the whole value whatever the channel, so they also see headers and
// bytes the frame reader would drop.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input input(data, size);
    // An empty input gives a pick of 0 and an empty view, so it takes the RAW channel. Otherwise
    // pick % 3 chooses the channel; for example, 7 gives metrics.
    const std::uint8_t pick = input.byte();
    const QByteArray bytes = input.rest();
    const ByteView view = byteView(bytes);
    const Qor7Channel channel = pick % 3 == 0 ? Qor7Channel::raw : pick % 3 == 1 ? Qor7Channel::metrics : Qor7Channel::other;

    const Qor7FrameResult frame = readQor7Frame(channel, view);
    if (frame.header) {
        // The payload lies inside the notification.
        fuzz::require(frame.payload.data() >= view.data());
        fuzz::require(frame.payload.data() + frame.payload.size() <= view.data() + view.size());
    }
    switch (frame.action) {
    case Qor7FrameResult::Action::countRawSamples:
        // Whatever sampleCount the header claims, the counted samples times their fixed size stay
        // within the payload bytes.
        fuzz::require(countQor7RawSamples(frame.payload, frame.header->sampleCount) * kQor7RawSampleSize
                      <= frame.payload.size());
        break;
    case Qor7FrameResult::Action::storeMetrics:
        if (const auto point = decodeQor7Metrics(frame.payload, frame.header->timestampUs)) {
            std::deque<Qor7MetricsPoint> total, graph;
            std::deque<SlowDataBlock> totalScl, graphScl;
            // pick is a byte, so pick % 1300 is just pick, from 0 to 255.
            appendQor7Metrics(*point, int(pick % 1300), total, graph, totalScl, graphScl);
            // The lists start empty, so one decoded point must add exactly one entry to each total
            // list and at most one to the graph list.
            fuzz::require(total.size() == 1 && totalScl.size() == 1 && graph.size() <= 1);
        }
        break;
    case Qor7FrameResult::Action::reportMalformed:
        fuzz::require(frame.malformed.has_value());
        (void)qor7MalformedMetricsLogText(*frame.malformed, 1);
        break;
    case Qor7FrameResult::Action::drop:
        break;
    }
    (void)decodeVitalsFrame(view);
    (void)decodeBeatFrame(view);
    (void)decodeQor7Metrics(view, std::uint64_t(pick) << 40);
    return 0;
}
