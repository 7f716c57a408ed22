/*
 * Turns the payloads of the legacy block stream into record structs by reading little-endian
 * integers at fixed offsets. Each reader first checks that the payload reaches the end of its last
 * field and gives none if not. Unit conversions are applied once, at decode: the B and M readers
 * fill the converted value, and the D reader fills pressure, temperature and height in place. The
 * file also owns the process-wide ECG1 filter chain.
 */
#include "LegacyIngest.h"

namespace qv {

namespace {

std::uint32_t u32(QByteArrayView b, qsizetype at)
{
    // Going through unsigned char keeps bytes above 0x7F from sign-extending; the caller must
    // ensure that at + 4 does not exceed the size. Bytes 01 02 00 00 give 513.
    const auto *p = reinterpret_cast<const unsigned char *>(b.data()) + at;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Reinterprets the unsigned value as two's complement, so bytes FF FF FF FF give -1.
std::int32_t i32(QByteArrayView b, qsizetype at) { return std::int32_t(u32(b, at)); }

std::int16_t i16(QByteArrayView b, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.data()) + at;
    // Narrowing through uint16 makes the high bit the sign, so bytes 00 80 give -32768.
    return std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
}

} // namespace

std::optional<LegacyARecord> readLegacyA(QByteArrayView payload)
{
    // Seven 4-byte fields, the last at offset 24.
    if (payload.size() < 28)
        return std::nullopt;
    LegacyARecord s;
    s.time = u32(payload, 0);
    s.status = u32(payload, 4);
    s.Z0 = i32(payload, 8);
    s.ECG2 = i32(payload, 12);
    s.V_source = i32(payload, 16);
    s.ECG1 = i32(payload, 20);
    s.rawTemperature = i32(payload, 24);
    return s;
}

std::optional<B_block> readLegacyB(QByteArrayView payload)
{
    // A 4-byte time plus one 2-byte voltage.
    if (payload.size() < 6)
        return std::nullopt;
    B_block b;
    b.time = u32(payload, 0);
    b.voltageRaw = i16(payload, 4);
    b.voltage = legacyBatteryVoltage(b.voltageRaw);
    return b;
}

std::optional<D_block> readLegacyD(QByteArrayView payload)
{
    // Three 4-byte fields.
    if (payload.size() < 12)
        return std::nullopt;
    D_block d;
    d.time = u32(payload, 0);
    d.rawDruk = i32(payload, 4);
    d.rawTemperature = i32(payload, 8);
    computeLegacyPressure(d);
    return d;
}

std::optional<G_block> readLegacyG(QByteArrayView payload)
{
    // A 4-byte time plus three 2-byte axes.
    if (payload.size() < 10)
        return std::nullopt;
    G_block g;
    g.time = u32(payload, 0);
    g.gx = i16(payload, 4);
    g.gy = i16(payload, 6);
    g.gz = i16(payload, 8);
    return g;
}

std::optional<M_block> readLegacyM(QByteArrayView payload)
{
    // A 4-byte time plus seven 2-byte fields, the last at offset 16.
    if (payload.size() < 18)
        return std::nullopt;
    M_block m;
    m.time = u32(payload, 0);
    m.temperatureRaw = i16(payload, 4);
    m.ax = i16(payload, 6);
    m.ay = i16(payload, 8);
    m.az = i16(payload, 10);
    m.phix = i16(payload, 12);
    m.phiy = i16(payload, 14);
    m.phiz = i16(payload, 16);
    m.temperature = legacyMotionTemperature(m.temperatureRaw);
    return m;
}

std::optional<LegacyMarker> readLegacyMarker(QByteArrayView payload)
{
    // Exactly 4 bytes gives a marker with empty text.
    if (payload.size() < 4)
        return std::nullopt;
    // fromUtf8 with an explicit size keeps NULs and replaces every invalid sequence by U+FFFD.
    return LegacyMarker{u32(payload, 0), QString::fromUtf8(payload.sliced(4))};
}

// A raw value of 1000 gives 1980.0.
double legacyBatteryVoltage(std::int16_t voltageRaw) { return double(voltageRaw) * 1.98; }

double legacyAdcTemperature(std::int32_t rawTemperature)
{
    return double(rawTemperature) * 0.0005838822939300112 + (-271.530612244898);
}

// A raw value of 0 gives 25.0 °C, and 132.48 gives 26.0 °C.
double legacyMotionTemperature(std::int16_t temperatureRaw) { return double(temperatureRaw) / 132.48 + 25.0; }

void computeLegacyPressure(D_block &record)
{
    // The sensor's compensation polynomial, in this order of operations.
    const double t = double(record.rawTemperature) / 524288.0;
    const double p = double(record.rawDruk) / 253952.0;
    double a = ((-1543.0 * p - 10553.0) * p - 55829.0) * p + 82807.0;
    a = a + (-2789.0 * t);
    record.druk = (t * p) * (108.0 * p + 1520.0) + a;
    record.temperature = t * (-288.0) + 111.0;
    // A pressure of 102000 gives height 0, and each 12.2 below it adds a metre, so 101878 gives
    // 10.
    record.hoogte = (record.druk - 102000.0) / (-12.2);
}

Ecg1Chain &sharedEcg1Chain()
{
    // The static is initialised once even under concurrent first calls; its filter state carries
    // across every later call.
    static Ecg1Chain chain;
    return chain;
}

} // namespace qv
