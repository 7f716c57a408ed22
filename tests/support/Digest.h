#pragma once

#include "Records.h"

#include <QString>

#include <cstdint>
#include <cstring>

namespace qv::test {

// 64-bit FNV-1a over the bytes of every value fed, in the order fed: a short, stable token for a
// long series in a test's expected lines.
struct Digest
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void *data, std::size_t n)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    void u64(std::uint64_t v) { bytes(&v, sizeof v); }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void text(const QString &s)
    {
        u64(std::uint64_t(s.size()));
        bytes(s.utf16(), std::size_t(s.size()) * sizeof(char16_t));
    }
    // Each point's time, then its value.
    template<class Points>
    void points(const Points &list)
    {
        for (const DataBlock &p : list) {
            u64(p.time);
            f64(p.data);
        }
    }
};

} // namespace qv::test
