#pragma once

#include "Records.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace qv {

// The record payloads of the legacy block stream (all values little-endian, offsets from the
// first payload byte, that is four bytes after the header) and the unit conversions done once
// when a record is decoded. The device service's ingest frames the blocks, runs the filters and
// stores the records; this file knows only bytes and formulas.

namespace legacykeys {
// Key = header bits 0-19: the letter and the total length x 256.
inline constexpr std::uint32_t A = 0x2041; // "A", 32 bytes
inline constexpr std::uint32_t B = 0x0C42; // "B", 12 bytes
inline constexpr std::uint32_t D = 0x1044; // "D", 16 bytes
inline constexpr std::uint32_t G = 0x1047; // "G", 16 bytes
inline constexpr std::uint32_t M = 0x184D; // "M", 24 bytes
// Markers are recognised by their letter alone, at any length of at least 8.
inline constexpr std::uint8_t markerLetter = 0x49; // "I"
} // namespace legacykeys

// The raw fields of one A record before filtering.
struct LegacyARecord
{
    std::uint32_t time = 0;
    std::uint32_t status = 0;
    std::int32_t Z0 = 0;
    std::int32_t ECG2 = 0;
    std::int32_t V_source = 0;
    std::int32_t ECG1 = 0;
    std::int32_t rawTemperature = 0;
};

// The timed records of the legacy stream, as one value (markers aside).
using LegacyStreamRecord = std::variant<LegacyARecord, B_block, D_block, G_block, M_block>;

// Each reader takes the payload (the bytes after the header up to the block's end) and gives none
// when it is too short for the record.
std::optional<LegacyARecord> readLegacyA(QByteArrayView payload);
std::optional<B_block> readLegacyB(QByteArrayView payload);
std::optional<D_block> readLegacyD(QByteArrayView payload);
std::optional<G_block> readLegacyG(QByteArrayView payload);
std::optional<M_block> readLegacyM(QByteArrayView payload);

// A marker: the device time and the text exactly as sent (UTF-8, invalid sequences replaced by
// U+FFFD, nothing trimmed, NULs kept). None when the payload holds fewer than 4 bytes.
struct LegacyMarker
{
    std::uint32_t time = 0;
    QString text;
};
std::optional<LegacyMarker> readLegacyMarker(QByteArrayView payload);

// Unit conversions.
double legacyBatteryVoltage(std::int16_t voltageRaw);      // x 1.98 (the battery signal divides by 1024)
double legacyAdcTemperature(std::int32_t rawTemperature);  // converter temperature, °C
double legacyMotionTemperature(std::int16_t temperatureRaw); // motion-sensor temperature, °C
// Fills `druk` (Pa), `temperature` (°C) and `hoogte` (m) from the two raw values.
void computeLegacyPressure(D_block &record);

// The first ECG lead's own filter: a first-order 0.5 Hz high-pass followed by a first-order 30 Hz
// low-pass at 100 samples per second. One process-wide chain that nothing ever resets.
struct Ecg1Chain
{
    static constexpr double highPassCoefficient = 0.9695409720485788;
    static constexpr double lowPassCoefficient = 0.6533742138978953;
    double highPassState = 0.0;
    double previousInput = 0.0;
    double lowPassState = 0.0;

    double step(double x)
    {
        highPassState = highPassCoefficient * (highPassState + x - previousInput);
        previousInput = x;
        lowPassState = lowPassState + lowPassCoefficient * (highPassState - lowPassState);
        return lowPassState;
    }
};

// The chain of the legacy ingest; used only under the stream-data lock.
Ecg1Chain &sharedEcg1Chain();

} // namespace qv
