/*
 * Builds, inspects and prints 16-byte UUIDs, where a short UUID is the base UUID with its value
 * placed in the first four bytes. fromString accepts 4 or 8 hex digits with an optional "0x"
 * prefix, or the 36-character dashed form, and gives nullopt for anything else. isShort,
 * shortValue and toString all read back from the same byte layout.
 */
#include "BleUuid.h"

namespace qv::ble {

namespace {
// 00000000-0000-1000-8000-00805F9B34FB
constexpr std::array<std::uint8_t, 16> kBase{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};

// Returns the value of one ASCII hex digit in either case, or -1 so that the caller can reject the
// text.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

BleUuid BleUuid::from16(std::uint16_t shortValue)
{
    BleUuid u;
    u.m_bytes = kBase;
    u.m_bytes[2] = std::uint8_t(shortValue >> 8);
    u.m_bytes[3] = std::uint8_t(shortValue & 0xFF);
    return u;
}

std::optional<BleUuid> BleUuid::fromString(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    // Four or eight digits are written big-endian into bytes 0-3 over the base. "180F" gives v =
    // 0x180F, so bytes 0-3 are 00 00 18 0F. An eight-digit value with non-zero upper bytes parses
    // but is not isShort().
    if (t.size() == 4 || t.size() == 8) {
        std::uint32_t v = 0;
        for (QChar c : t) {
            const int h = hexValue(c);
            if (h < 0)
                return std::nullopt;
            v = (v << 4) | std::uint32_t(h);
        }
        BleUuid u;
        u.m_bytes = kBase;
        u.m_bytes[0] = std::uint8_t(v >> 24);
        u.m_bytes[1] = std::uint8_t(v >> 16);
        u.m_bytes[2] = std::uint8_t(v >> 8);
        u.m_bytes[3] = std::uint8_t(v);
        return u;
    }
    if (t.size() != 36)
        return std::nullopt;
    BleUuid u;
    int nibble = 0;
    for (int i = 0; i < 36; ++i) {
        const QChar c = t.at(i);
        // Dashes must sit at positions 8, 13, 18 and 23 (groups 8-4-4-4-12). The other 32
        // characters give the nibbles in order.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return std::nullopt;
            continue;
        }
        const int h = hexValue(c);
        if (h < 0)
            return std::nullopt;
        auto &b = u.m_bytes[std::size_t(nibble / 2)];
        // An even nibble sets the high half and overwrites the byte, which starts at zero. An odd
        // nibble ORs in the low half.
        b = std::uint8_t((nibble % 2 == 0) ? (h << 4) : (b | h));
        ++nibble;
    }
    return u;
}

BleUuid BleUuid::of(const char *text) { return fromString(QString::fromLatin1(text)).value_or(BleUuid{}); }

bool BleUuid::isNull() const { return m_bytes == std::array<std::uint8_t, 16>{}; }

bool BleUuid::isShort() const
{
    // Only bytes 2-3 may differ from the base. A value from from16 is therefore always short, but
    // a parsed "12345678" is not.
    return m_bytes[0] == 0 && m_bytes[1] == 0 && std::equal(m_bytes.begin() + 4, m_bytes.end(), kBase.begin() + 4);
}

std::uint16_t BleUuid::shortValue() const
{
    return isShort() ? std::uint16_t((m_bytes[2] << 8) | m_bytes[3]) : 0;
}

QString BleUuid::toString() const
{
    static const char *hex = "0123456789ABCDEF";
    QString out;
    // A short UUID prints as its four digits, for example "180F". Otherwise a dash goes before
    // bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 grouping.
    if (isShort()) {
        for (int i = 2; i < 4; ++i) {
            out += QLatin1Char(hex[m_bytes[i] >> 4]);
            out += QLatin1Char(hex[m_bytes[i] & 0xF]);
        }
        return out;
    }
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += QLatin1Char('-');
        out += QLatin1Char(hex[m_bytes[i] >> 4]);
        out += QLatin1Char(hex[m_bytes[i] & 0xF]);
    }
    return out;
}

} // namespace qv::ble
