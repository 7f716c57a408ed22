#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// The legacy stream arrives as self-describing blocks that do not follow notification
// boundaries. The framer cuts one buffer into whole blocks and hands back the unframed tail,
// which the caller puts in front of the next notification's bytes.
//
// Block header: one little-endian 32-bit word. Bits 0-7 hold the record letter, bits 8-19 the
// total block length (header included, 0 to 4095); bits 20-31 are not read.
//
// A lost, cut or garbled notification leaves the framer out of step: the word it reads next is
// the middle of a record. It then searches byte by byte for a header it can trust (see
// BlockFramer.cpp) instead of believing whatever length that word holds. The block that reached
// across the damaged notification (it began in the tail handed back) is handed on only when the
// header after it vouches for its end.

// A search for step that the end of the buffer cut short, in offsets from the start of the tail
// handed back: where it began, how far it looked (every byte before `scanned`), and the
// candidates before that it could not judge yet, their blocks or the headers after them not all
// there. The buffer after, which begins with that tail, resumes it rather than searching the
// whole tail again: out of step, a tail held for an undecided marker (up to 4 KiB) would be
// searched once for every notification behind it.
struct SearchProgress
{
    int from = -1; // none
    int scanned = 0;
    std::vector<int> undecided;
    std::vector<char> tail; // the tail it was made on
};

// Framer runs since the last reset, and what the framer remembers of the tail it handed back.
struct ParserState
{
    int chunksParsed = 0;

    // The remainder of the last run: its size, its first (up to four) bytes, and whether it was
    // kept while searching for step. A buffer that does not begin with it means the caller
    // dropped it (the ingest gate was closed), so the new bytes may begin inside a block.
    int carriedSize = 0;
    std::array<char, 4> carriedHead{};
    bool carriedWhileSearching = false;
    // The search the tail was kept in, if the end of the buffer cut it short.
    SearchProgress search;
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
    int malformedBlocks = 0; // headers that could not be right, and 1-to-3-byte tails
    int skippedBytes = 0;    // bytes passed over while searching for step
    friend bool operator==(const ParsedPacketStatsDelta &, const ParsedPacketStatsDelta &) = default;
};

struct ParsedPacketResult
{
    int consumedBytes = 0;
    QByteArray remainder;      // the unframed tail, to be kept for the next notification
    QList<ParsedBlock> events; // in buffer order
    ParsedPacketStatsDelta statsDelta;
    // The leading bytes of the buffer that are the tail handed back last time (0 when it did not
    // begin with them): a block that begins there reached across a notification border.
    int carriedBytes = 0;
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
