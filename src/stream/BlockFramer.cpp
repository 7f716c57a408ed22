#include "BlockFramer.h"

namespace qv {

namespace {

std::uint32_t readLe32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16)
        | (std::uint32_t(u[3]) << 24);
}

} // namespace

ParsedPacketResult parseBlocks(QByteArrayView buffer, ParserState &state)
{
    ++state.chunksParsed;

    ParsedPacketResult result;
    const qsizetype size = buffer.size();
    if (size == 0)
        return result;

    const char *data = buffer.data();
    qsizetype offset = 0;
    int malformed = 0;
    for (;;) {
        if (offset + 4 > size) {
            // A 1-to-3-byte tail is kept (it normally completes a header next time) and counted.
            if (offset < size) {
                result.remainder = QByteArray(data + offset, size - offset);
                ++malformed;
            }
            break;
        }
        const std::uint32_t header = readLe32(data + offset);
        const int length = blockLength(header);
        if (length < minimumBlockLength) {
            // Skip the header alone and look for a plausible one at the next four bytes.
            ++malformed;
            offset += 4;
            continue;
        }
        if (offset + length > size) {
            // Not complete yet: keep it, header included, for the next notification.
            result.remainder = QByteArray(data + offset, size - offset);
            break;
        }
        result.events.append(ParsedBlock{std::int32_t(header), int(offset), int(offset + 4),
                                         int(offset + length)});
        offset += length;
    }
    result.consumedBytes = int(offset);
    result.statsDelta = ParsedPacketStatsDelta{0, malformed};
    return result;
}

} // namespace qv
