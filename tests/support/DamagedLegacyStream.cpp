/*
 * Turns a synthetic body into a legacy record stream one 10 ms step at a time, and hands it out as
 * notification-sized packets, damaging some on a schedule. `appendStep` feeds the encoder and
 * `takeNotifications` drains its complete packets after each step, so the two are called in turn.
 * `takeRest` flushes the tail at the end. `LegacyStreamRig` sets up a service for legacy
 * full-speed recording before any data arrives.
 */
#include "DamagedLegacyStream.h"

#include "DeviceTypes.h"

namespace qv::test {

LegacyStreamRig::LegacyStreamRig() : ServiceRig(SerialQueue::Mode::Inline)
{
    service->setBleFullSpeedMode(true);
    service->setDeviceTransport(DeviceTransport::legacyQor);
    service->setRecording(true);
    // Runs whatever the setters left on the scheduler, so the rig starts with nothing pending.
    scheduler.runPending();
}

DamagedLegacyStream::DamagedLegacyStream(StreamDamage damage, int packetSize, std::uint32_t startMs)
    : m_damage(damage), m_packetSize(packetSize), m_startMs(startMs)
{
    m_body.setHeartRate(70);
}

void DamagedLegacyStream::appendStep(int step)
{
    // Step i falls at startMs + 10 i ms; with startMs 1000, step 250 gives 3500 ms.
    const double t = double(m_startMs) + step * 10.0;
    const auto time = std::uint32_t(t);
    const auto ecg = m_body.ecg(t);
    sim::LegacyASample a;
    a.time = time;
    a.Z0 = sim::rawunits::impedance(m_body.thoraxImpedanceOhm(t));
    a.ECG1 = sim::rawunits::ecg(ecg.lead1Mv);
    a.ECG2 = sim::rawunits::ecg(ecg.lead2Mv);
    a.V_source = sim::rawunits::skinConductance(m_body.skinConductanceUs(t));
    a.temperatureRaw = sim::rawunits::adcTemperature(31.0);
    m_encoder.append(sim::LegacyStreamEncoder::blockA(a));
    ++m_sentA;
    // Every 4th step adds an M record (25 a second), and every 100th, step 0 included, adds a B
    // record (one a second).
    if (step % 4 == 0) {
        const auto mo = m_body.motion(t);
        sim::LegacyMSample m;
        m.time = time;
        m.temperatureRaw = sim::rawunits::motionTemperature(30.0);
        m.ax = sim::rawunits::acceleration(-mo.upG);
        m.ay = sim::rawunits::acceleration(-mo.rightG);
        m.az = sim::rawunits::acceleration(mo.forwardG);
        m.phix = sim::rawunits::rotation(mo.rollDps);
        m_encoder.append(sim::LegacyStreamEncoder::blockM(m));
    }
    if (step % 100 == 0)
        m_encoder.append(sim::LegacyStreamEncoder::blockB(time, sim::rawunits::batteryVoltage(3.9)));
}

QList<QByteArray> DamagedLegacyStream::takeNotifications(int step)
{
    QList<QByteArray> out = m_encoder.takePackets(m_packetSize, false);
    for (auto it = out.begin(); it != out.end();) {
        QByteArray &packet = *it;
        // Damage first falls at step 500 (5 s), then at 1500, 2500 and so on. If a call comes
        // several thresholds late, it damages one packet per threshold passed.
        if (m_damage != StreamDamage::none && step >= m_nextDamageSecond * 100) {
            m_nextDamageSecond += 10;
            ++m_damaged;
            if (m_damage == StreamDamage::lost) {
                // `erase` returns the next packet, so `continue` skips the increment below.
                it = out.erase(it);
                continue;
            }
            if (m_damage == StreamDamage::random) {
                for (char &c : packet)
                    c = char(m_random.bounded(256));
            } else {
                // `bounded(n)` yields 0..n-1, so a packet of 20 bytes is cut to between 1 and 19.
                packet.truncate(int(m_random.bounded(m_packetSize - 1)) + 1);
            }
        }
        ++it;
    }
    return out;
}

// With flush set, a final partial packet is returned too, and none of it is damaged.
QList<QByteArray> DamagedLegacyStream::takeRest() { return m_encoder.takePackets(m_packetSize, true); }

} // namespace qv::test
