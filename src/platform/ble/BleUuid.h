#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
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

    // Two 64-bit words rather than a byte compare: every notification is matched against the
    // known characteristics, and a byte compare is a call in some builds (a sanitizer's).
    friend bool operator==(const BleUuid &a, const BleUuid &b)
    {
        return a.word(0) == b.word(0) && a.word(1) == b.word(1);
    }
    friend bool operator!=(const BleUuid &a, const BleUuid &b) { return !(a == b); }
    friend bool operator<(const BleUuid &a, const BleUuid &b) { return a.m_bytes < b.m_bytes; }

private:
    std::uint64_t word(int i) const
    {
        std::uint64_t w;
        std::memcpy(&w, m_bytes.data() + 8 * i, sizeof w);
        return w;
    }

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
