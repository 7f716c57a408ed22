#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Helpers of the libFuzzer targets: reading the input as a sequence of choices and byte runs.
namespace qv::fuzz {

class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte()
    {
        return m_pos < m_size ? m_data[m_pos++] : 0;
    }
    // Up to `count` bytes (fewer at the end of the input).
    QByteArray take(std::size_t count)
    {
        const std::size_t n = std::min(count, m_size - m_pos);
        QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return out;
    }
    QByteArray rest() { return take(m_size - m_pos); }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A broken invariant is a crash the fuzzer reports with its input.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace qv::fuzz
