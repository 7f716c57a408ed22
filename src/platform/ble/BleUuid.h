#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qv::ble {

// A GATT UUID, 16-bit or 128-bit, compared by value. A 16-bit UUID is its 128-bit form on the
// Bluetooth base UUID, so "180F" equals "0000180F-0000-1000-8000-00805F9B34FB".
class BleUuid
{
public:
    BleUuid() = default;
    static BleUuid from16(std::uint16_t shortValue);
    // Accepts "180F", "0x180F", "0000180F" and the 36-character form, in either case.
    static std::optional<BleUuid> fromString(const QString &text);
    // For constants written in the code; a malformed text gives a null UUID.
    static BleUuid of(const char *text);

    bool isNull() const;
    // True for UUIDs on the Bluetooth base (the 16-bit ones).
    bool isShort() const;
    std::uint16_t shortValue() const; // 0 unless isShort()
    // "180F" for 16-bit UUIDs, upper-case 36-character form otherwise.
    QString toString() const;
    const std::array<std::uint8_t, 16> &bytes() const { return m_bytes; }

    friend bool operator==(const BleUuid &a, const BleUuid &b) { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const BleUuid &a, const BleUuid &b) { return !(a == b); }
    friend bool operator<(const BleUuid &a, const BleUuid &b) { return a.m_bytes < b.m_bytes; }

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

inline size_t qHash(const BleUuid &u, size_t seed = 0)
{
    return qHashBits(u.bytes().data(), u.bytes().size(), seed);
}

} // namespace qv::ble

template<>
struct std::hash<qv::ble::BleUuid>
{
    size_t operator()(const qv::ble::BleUuid &u) const noexcept { return qHash(u); }
};
