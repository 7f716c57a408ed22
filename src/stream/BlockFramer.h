#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>

namespace qv {

// The legacy stream arrives as self-describing blocks that do not follow notification
// boundaries. The framer cuts one buffer into whole blocks and hands back the unframed tail,
// which the caller puts in front of the next notification's bytes.
//
// Block header: one little-endian 32-bit word. Bits 0-7 hold the record letter, bits 8-19 the
// total block length (header included, 0 to 4095); bits 20-31 are not read.

// Framer runs since the last reset.
struct ParserState
{
    int chunksParsed = 0;
};

// One framed block; offsets count from the first byte of the buffer handed in.
struct ParsedBlock
{
    std::int32_t header = 0; // the header word, bit for bit
    int start = 0;           // offset of the header
    int dataStart = 0;       // start + 4, the first payload byte
    int end = 0;             // start + length, one past the last byte
    friend bool operator==(const ParsedBlock &, const ParsedBlock &) = default;
};

struct ParsedPacketStatsDelta
{
    int droppedPackets = 0;
    int malformedBlocks = 0;
    friend bool operator==(const ParsedPacketStatsDelta &, const ParsedPacketStatsDelta &) = default;
};

struct ParsedPacketResult
{
    int consumedBytes = 0;
    QByteArray remainder;      // the unframed tail, to be kept for the next notification
    QList<ParsedBlock> events; // in buffer order
    ParsedPacketStatsDelta statsDelta;
};

// The letter (bits 0-7), the total length (bits 8-19) and the key (bits 0-19) of a header word.
constexpr std::uint8_t blockLetter(std::uint32_t header) { return std::uint8_t(header & 0xFFu); }
constexpr int blockLength(std::uint32_t header) { return int((header >> 8) & 0xFFFu); }
constexpr std::uint32_t blockKey(std::uint32_t header) { return header & 0xFFFFFu; }

// A block carries at least one payload byte: a shorter length marks a malformed header.
inline constexpr int minimumBlockLength = 5;

// Frames `buffer`; raises state.chunksParsed by one on every call. Copies no payload bytes; only
// the remainder is copied.
ParsedPacketResult parseBlocks(QByteArrayView buffer, ParserState &state);

} // namespace qv
