#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <optional>

namespace qv {

// Live data as the recorder sent it. Every `time` is an unsigned 32-bit count of device
// milliseconds; records are windowed by it, never by wall-clock time. Raw values are the
// recorder's integer readings; derived fields are computed once by the ingest.

// A records come 100 a second. Two in a row further apart than this (device ms), or going
// back, have records missing between them.
inline constexpr std::uint32_t maximumARecordStepMs = 15;

struct A_block
{
    std::uint32_t time = 0;
    std::uint32_t status = 0;
    std::int32_t Z0 = 0;
    std::int32_t ECG2 = 0;
    std::int32_t V_source = 0;
    std::int32_t ECG1 = 0;
    double Temperature = 0;
    double filterdZ0 = 0;
    double filterdZ0_dZ = 0;
    double filterdZ0_Resp = 0;
    double filterdECG2 = 0;
    double filterdECG1 = 0;
    bool beat = false;
    std::int32_t tickDiff = 0;
    double scl = 0;
};

struct B_block
{
    std::uint32_t time = 0;
    std::int16_t voltageRaw = 0;
    double voltage = 0; // voltageRaw x 1.98
};

struct C_block
{
    std::uint32_t time = 0;
    std::uint64_t Clock_time_RTC = 0;
    std::uint32_t usec = 0; // "µsec"
};

struct D_block
{
    std::uint32_t time = 0;
    std::int32_t rawDruk = 0;
    std::int32_t rawTemperature = 0;
    double druk = 0;        // air pressure, Pa
    double temperature = 0; // °C
    double hoogte = 0;      // relative altitude, m
};

struct G_block
{
    std::uint32_t time = 0;
    std::int16_t gx = 0;
    std::int16_t gy = 0;
    std::int16_t gz = 0;
};

struct M_block
{
    std::uint32_t time = 0;
    std::int16_t temperatureRaw = 0;
    std::int16_t ax = 0;
    std::int16_t ay = 0;
    std::int16_t az = 0;
    // Rotation rate; shown as "φx", "φy", "φz".
    std::int16_t phix = 0;
    std::int16_t phiy = 0;
    std::int16_t phiz = 0;
    double temperature = 0;
};

struct I_block
{
    std::uint32_t time = 0;
    QString MarkerText;  // exactly as decoded, not trimmed
    int phaseIndex = 0;  // 0: moment marker; even opens a phase, odd closes it
};

struct SlowDataBlock
{
    std::uint32_t time = 0;
    double slowData = 0;
};

// One chart point.
struct DataBlock
{
    std::uint32_t time = 0;
    double data = 0;
    friend bool operator==(const DataBlock &a, const DataBlock &b) = default;
};

// One beat: its device time, the interval since the beat before (ms; 0 for the first beat after a
// gap) and the height of its R-peak (0 for beats the recorder reported itself).
struct IBII
{
    std::uint32_t time = 0;
    std::uint32_t interval = 0;
    double valueTop = 0.0;
    friend bool operator==(const IBII &, const IBII &) = default;
};

// One plottable signal of the signal tables.
struct Signal
{
    bool visible = false;
    QColor color;
    QString group;
    std::optional<QString> name;
    std::optional<QString> unit;
    std::function<double(double)> scale = [](double v) { return v; };
};

// The framer's own types (ParserState, ParsedBlock, ...) live in BlockFramer.h.

} // namespace qv
