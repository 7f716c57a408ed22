#pragma once

#include "Records.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// The console lines of the R-peak detector and the beat model ("stream.beats", on by default).
// Several lines a second while a heart beats: the line is only built while the category is on.
Q_DECLARE_LOGGING_CATEGORY(lcStreamBeats)

class IBI;
class SystemSounds;

// Vertex of the parabola through three equally spaced points (newer neighbour, centre, older
// neighbour) `dt` seconds apart: the offset in seconds (positive towards the older neighbour)
// and the height.
struct ParabolicPeak
{
    double offset = 0.0;
    double height = 0.0;
};
ParabolicPeak parabolicPeak(double newer, double centre, double older, double dt);

// The R-peak detector of the legacy stream: one filtered ECG sample at a time, an adaptive
// threshold, a refractory period of 31 samples and a parabolic refinement of the peak. Only a
// window of samples without a gap in time between them is judged. A beat is handed to the beat
// model, logged, and announced with system sound 1258 while the model's beat sound is on. Not
// thread-safe: the ingest runs it under the stream-data lock.
class peakFinder
{
public:
    // `model` receives the beats (the process-wide beat model when null).
    explicit peakFinder(IBI *model = nullptr);

    // Feeds one sample: its device time, the complete A-record store before this record (handed
    // to the beat model) and the filtered ECG1 value. True when this sample completes a beat.
    bool process(std::uint32_t time, std::span<const A_block> buffer, double value);

    double peakTriggerLevel() const { return m_peakTriggerLevel; }
    int bufferSize() const { return m_bufferSize; }
    int peakOffsetIndex() const { return m_peakOffsetIndex; }
    std::int64_t counter() const { return m_counter; }
    const std::vector<double> &ringBuffer() const { return m_ringBuffer; }
    std::int64_t samplesSinceLastPeak() const { return m_samplesSinceLastPeak; }
    // Samples since the last one that followed missing samples (counting it), up to the ring's
    // size: a window with fewer is not judged.
    int contiguousSamples() const { return m_contiguousSamples; }
    double runningMax() const { return m_runningMax; }

    // Sound player for this detector only (default: the process-wide one, see setBeatSoundPlayer).
    void setSoundPlayer(SystemSounds *sounds) { m_sounds = sounds; }
    // Where the console lines go (default: the console), while lcStreamBeats is on.
    void setLogSink(std::function<void(const QString &)> sink) { m_logSink = std::move(sink); }

    static constexpr double initialTriggerLevel = 25000.0;
    static constexpr double triggerFloor = 2500.0;
    static constexpr int refractorySamples = 31;
    static constexpr double samplePeriod = 0.01; // seconds: A records come at 100 per second
    static constexpr int beatSound = 1258;

    // The beat time of step 10: the sample time less the parabolic offset, rounded; kept within
    // the 32-bit device clock.
    static std::uint32_t beatTime(std::uint32_t time, double offsetSeconds);

private:
    // The ring slot k places on from `slot`, without a division.
    std::size_t slotAfter(std::size_t slot, std::int64_t k) const;

    double m_peakTriggerLevel = initialTriggerLevel;
    int m_bufferSize = 7;
    int m_peakOffsetIndex = 4;
    std::int64_t m_counter = -1;
    std::vector<double> m_ringBuffer = std::vector<double>(7, 0.0);
    // The slot of the newest sample: the counter modulo the ring's size, kept as it moves.
    std::size_t m_newestSlot = 6;
    std::int64_t m_samplesSinceLastPeak = 0;
    double m_runningMax = 0.0;
    // The time of the previous sample, and how many samples in a row, up to the ring's size,
    // came without a gap between them. The detector counts samples, not time: a window with
    // samples missing inside it would take a flank for the peak, or date the peak by a sample
    // that came a gap later, so only whole windows are judged. Its learned state (threshold,
    // running maximum, refractory count) carries on across the gap.
    std::optional<std::uint32_t> m_previousTime;
    int m_contiguousSamples = m_bufferSize;

    IBI *m_model;
    SystemSounds *m_sounds = nullptr;
    std::function<void(const QString &)> m_logSink;
};

// The process-wide detector of the legacy ingest, made on first use from any thread; never reset.
peakFinder &sharedPeakFinder();

// The sounds object that plays the beat sound; the app sets it once it has made one (null: none).
void setBeatSoundPlayer(SystemSounds *sounds);
SystemSounds *beatSoundPlayer();

// A double in the shortest form that reads back exactly, with ".0" on whole numbers ("2500.0").
QString formatDouble(double value);

} // namespace qv
