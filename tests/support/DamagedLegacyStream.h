#pragma once

#include "LegacyStreamEncoder.h"
#include "ServiceRig.h"
#include "SyntheticPhysiology.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <cstdint>

namespace qv::test {

namespace sim = qv::ble::sim;

// A service taking a Kalo's legacy stream at full speed while it records, its queues inline.
struct LegacyStreamRig : ServiceRig
{
    LegacyStreamRig();
    BluetoothService &s() { return *service; }
};

enum class StreamDamage { none, lost, random, truncated };

// A Kalo-like legacy stream from a synthetic body (100 A, 25 M and 1 B records a second, step i
// at startMs + 10 i ms), cut into notifications of `packetSize` bytes, one of which is damaged
// every 10 s from the 5th second on: left out, its bytes replaced at random, or cut short.
class DamagedLegacyStream
{
public:
    DamagedLegacyStream(StreamDamage damage, int packetSize, std::uint32_t startMs);

    std::uint32_t timeAt(int step) const { return m_startMs + std::uint32_t(step) * 10u; }
    // The records of step `step`.
    void appendStep(int step);
    // For records of the caller's own between steps.
    sim::LegacyStreamEncoder &encoder() { return m_encoder; }
    // The notifications complete after step `step`, damaged where due (a lost one left out).
    QList<QByteArray> takeNotifications(int step);
    // What is left at the end, undamaged.
    QList<QByteArray> takeRest();

    std::uint64_t sentA() const { return m_sentA; }
    int damaged() const { return m_damaged; }

private:
    StreamDamage m_damage;
    int m_packetSize;
    std::uint32_t m_startMs;
    sim::SyntheticPhysiology m_body{7};
    sim::LegacyStreamEncoder m_encoder;
    QRandomGenerator m_random{11};
    int m_nextDamageSecond = 5;
    std::uint64_t m_sentA = 0;
    int m_damaged = 0;
};

} // namespace qv::test
