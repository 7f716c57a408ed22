#pragma once

// The framer as it was before it searched for step: it trusts every header whose length is at
// least 5. The baseline that the framer's benchmarks are timed against in the same run.

#include "BlockFramer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace qv::bench {

inline ParsedPacketResult trustingFramer(QByteArrayView buffer, ParserState &state)
{
    ++state.chunksParsed;
    ParsedPacketResult result;
    const qsizetype size = buffer.size();
    if (size == 0)
        return result;
    const auto *u = reinterpret_cast<const unsigned char *>(buffer.data());
    qsizetype offset = 0;
    int malformed = 0;
    for (;;) {
        if (offset + 4 > size) {
            if (offset < size) {
                result.remainder = QByteArray(buffer.data() + offset, size - offset);
                ++malformed;
            }
            break;
        }
        const std::uint32_t header = std::uint32_t(u[offset]) | (std::uint32_t(u[offset + 1]) << 8)
            | (std::uint32_t(u[offset + 2]) << 16) | (std::uint32_t(u[offset + 3]) << 24);
        const int length = blockLength(header);
        if (length < minimumBlockLength) {
            ++malformed;
            offset += 4;
            continue;
        }
        if (offset + length > size) {
            result.remainder = QByteArray(buffer.data() + offset, size - offset);
            break;
        }
        result.events.append(ParsedBlock{std::int32_t(header), int(offset), int(offset + 4), int(offset + length)});
        offset += length;
    }
    result.consumedBytes = int(offset);
    result.statsDelta = ParsedPacketStatsDelta{0, malformed, 0};
    return result;
}

} // namespace qv::bench
