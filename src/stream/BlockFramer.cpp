#include "BlockFramer.h"

#include "LegacyIngest.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

std::uint32_t readLe32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16)
        | (std::uint32_t(u[3]) << 24);
}

// What a header's letter allows. The records the app decodes have one length each; a marker is
// known by its letter alone and holds at least its time; any other capital is a record type of a
// newer firmware, skipped by its length. Every other letter is a malformed header (no length
// fits).
struct LetterRule
{
    int least = 4096;     // the shortest length that fits
    int most = 0;         // the longest
    bool weak = false;    // a marker or an unknown type: the letter alone says little
    bool decoded = false; // a record this app decodes: one to regain step on
};

// Header and time.
inline constexpr int minimumMarkerLength = 8;
inline constexpr int maximumBlockLength = 0xFFF;
// How far apart in time (device ms) the records next to a lost stretch lie at most.
inline constexpr std::uint32_t nearbyRecordMs = 1000;

constexpr std::array<LetterRule, 256> makeLetterRules()
{
    std::array<LetterRule, 256> rules{};
    for (int c = 'A'; c <= 'Z'; ++c)
        rules[std::size_t(c)] = {minimumBlockLength, maximumBlockLength, true, false};
    for (const std::uint32_t key : {legacykeys::A, legacykeys::B, legacykeys::D, legacykeys::G, legacykeys::M})
        rules[blockLetter(key)] = {blockLength(key), blockLength(key), false, true};
    rules[legacykeys::markerLetter] = {minimumMarkerLength, maximumBlockLength, true, true};
    return rules;
}

constexpr std::array<LetterRule, 256> letterRules = makeLetterRules();

// The keys of the records this app decodes that have one length each.
constexpr std::array<std::uint32_t, 5> fixedLengthKeys{legacykeys::A, legacykeys::B, legacykeys::D, legacykeys::G,
                                                       legacykeys::M};

constexpr bool lengthFits(const LetterRule &rule, int length) { return length >= rule.least && length <= rule.most; }

// A header that may start a block where the stream is in step.
bool wellFormed(std::uint32_t header)
{
    return lengthFits(letterRules[blockLetter(header)], blockLength(header));
}

// A header to regain step on: a record this app knows, with a length that record has.
bool plausible(std::uint32_t header)
{
    const LetterRule &rule = letterRules[blockLetter(header)];
    return rule.decoded && lengthFits(rule, blockLength(header));
}

// The letters of the records to regain step on all lie in 'A'..'M': a stretch of bytes without
// any byte in that range holds no header to judge. Eight bytes are tested at once (a byte lies
// strictly between lo and hi; exact for lo, hi <= 128).
constexpr std::uint8_t firstSearchLetter = 'A';
constexpr std::uint8_t lastSearchLetter = 'M';

constexpr bool searchLettersInRange()
{
    for (int c = 0; c < 256; ++c) {
        if (letterRules[std::size_t(c)].decoded && (c < firstSearchLetter || c > lastSearchLetter))
            return false;
    }
    return true;
}
static_assert(searchLettersInRange());

constexpr bool holdsSearchLetter(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t lo = firstSearchLetter - 1;
    constexpr std::uint64_t hi = lastSearchLetter + 1;
    const std::uint64_t low7 = word & (ones * 127);
    return (((ones * (127 + hi) - low7) & ~word & (low7 + ones * (127 - lo))) & (ones * 128)) != 0;
}
static_assert(holdsSearchLetter(0x0000004100000000ull) && holdsSearchLetter(0x4D00000000000000ull)
              && holdsSearchLetter(0x0000000000000049ull));
static_assert(!holdsSearchLetter(0x4E40C1CDFF00207Aull) && !holdsSearchLetter(0));

struct SearchResult
{
    qsizetype at = 0;       // where framing resumes, or where the kept tail begins
    bool confirmed = false; // at holds a header to resume on
};

// Byte by byte from `from` (up to `until`), the first plausible header whose block is followed by
// another plausible header, or, for a fixed-length record, ends the buffer. A marker's letter says
// too little on its own: it always needs the header after it. A candidate that cannot be judged
// yet (its block or the header after it not all there) is where the kept tail begins unless a
// confirmed one follows; without any, the last three bytes are kept, the start of a header
// perhaps.
// `resume`, a search from the same `from` over the same leading bytes that the end of an earlier
// buffer cut short, spares the bytes it looked at: only its undecided candidates are judged again.
// `progress` receives what this search leaves undecided.
SearchResult searchForStep(const char *data, qsizetype size, qsizetype from, qsizetype until,
                           const SearchProgress *resume = nullptr, SearchProgress *progress = nullptr)
{
    enum class Verdict { rejected, confirmed, undecided };
    auto judge = [data, size](qsizetype p) {
        // Most bytes are no letter of a record to regain step on.
        if (!letterRules[std::uint8_t(data[p])].decoded)
            return Verdict::rejected;
        const std::uint32_t header = readLe32(data + p);
        if (!plausible(header))
            return Verdict::rejected;
        const qsizetype end = p + blockLength(header);
        if (end + 4 <= size)
            return plausible(readLe32(data + end)) ? Verdict::confirmed : Verdict::rejected;
        if (end == size && !letterRules[blockLetter(header)].weak)
            return Verdict::confirmed;
        return Verdict::undecided;
    };
    if (progress) {
        progress->from = int(from);
        progress->undecided.clear();
    }
    qsizetype pending = -1;
    auto keepUndecided = [&](qsizetype p) {
        if (pending < 0)
            pending = p;
        if (progress)
            progress->undecided.push_back(int(p));
    };
    qsizetype p = from;
    if (resume) {
        for (const int candidate : resume->undecided) {
            if (candidate >= until)
                break;
            const Verdict verdict = judge(candidate);
            if (verdict == Verdict::confirmed)
                return {candidate, true};
            if (verdict == Verdict::undecided)
                keepUndecided(candidate);
        }
        p = std::max<qsizetype>(p, resume->scanned);
    }
    // A candidate needs its four header bytes.
    const qsizetype last = std::min(until, size - 3);
    while (p < last) {
        if (last - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data + p, sizeof word);
            if (!holdsSearchLetter(word)) {
                p += 8;
                continue;
            }
        }
        for (const qsizetype stop = std::min(p + 8, last); p < stop; ++p) {
            const Verdict verdict = judge(p);
            if (verdict == Verdict::confirmed)
                return {p, true};
            if (verdict == Verdict::undecided)
                keepUndecided(p);
        }
    }
    if (progress)
        progress->scanned = int(p);
    return {pending >= 0 ? pending : std::max(from, size - 3), false};
}

// Whether the block at `outer` (ending at `end`) ends with a record of fixed length of about its
// time, with the header of another such record right after it: the stream in step there, after
// bytes went missing inside the outer block. (A record that ended elsewhere would leave the header
// at `end` inside a record, where the stream loses step anyway.) Markers are left out, and so are
// records of another time: a value of the outer record can read as a key whose length lands on
// the next header.
bool endsWithRecordInStep(const char *data, qsizetype size, qsizetype outer, qsizetype end)
{
    auto fixed = [](std::uint32_t header) { return plausible(header) && !letterRules[blockLetter(header)].weak; };
    if (outer + 8 > size || end + 4 > size || !fixed(readLe32(data + end)))
        return false;
    const std::uint32_t outerTime = readLe32(data + outer + 4);
    for (const std::uint32_t key : fixedLengthKeys) {
        const qsizetype p = end - blockLength(key);
        if (p <= outer || blockKey(readLe32(data + p)) != key)
            continue;
        const std::uint32_t time = readLe32(data + p + 4);
        if ((time >= outerTime ? time - outerTime : outerTime - time) <= nearbyRecordMs)
            return true;
    }
    return false;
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
    // A buffer that does not begin with the tail handed back last time starts out of step.
    bool searching = false;
    qsizetype carried = 0; // the leading bytes that are that tail
    if (state.carriedSize > 0) {
        const auto head = std::min<qsizetype>(state.carriedSize, qsizetype(state.carriedHead.size()));
        const bool kept = size >= state.carriedSize && std::equal(data, data + head, state.carriedHead.begin());
        searching = kept ? state.carriedWhileSearching : true;
        carried = kept ? state.carriedSize : 0;
    }
    result.carriedBytes = int(carried);

    // The search the tail was kept in resumes where it stopped, when the buffer begins with that
    // very tail (its first four bytes alone could also begin other bytes).
    const SearchProgress &earlier = state.search;
    const bool canResume = carried > 0 && earlier.from >= 0 && qsizetype(earlier.tail.size()) == carried
        && std::equal(earlier.tail.begin(), earlier.tail.end(), data);
    auto resumeFrom = [&](qsizetype from) { return canResume && earlier.from == from ? &earlier : nullptr; };
    // The last search, and whether the tail is kept because the end of the buffer cut it short.
    SearchProgress progress;
    bool keptInSearch = false;

    qsizetype offset = 0;    // in step: the next header; searching: where the search begins
    qsizetype skipFrom = 0;  // searching: the first byte passed over
    qsizetype keepFrom = -1; // the start of the remainder, if any
    int malformed = 0;
    int skipped = 0;

    // Only a block that began in the tail handed back reaches across a notification border, so
    // only such a block can hold bytes from beyond a lost, cut or garbled notification: its
    // header is real, its tail another record's bytes (one ECG value of a billion deafens the
    // R-peak detector for a minute). Such a block is only as sound as the header after it: it
    // goes when the stream loses step there, and waits while that header cannot be judged yet.
    auto joinedBlockBefore = [&]() -> const ParsedBlock * {
        if (result.events.isEmpty())
            return nullptr;
        const ParsedBlock &last = result.events.constLast();
        return last.end == offset && last.start < carried ? &last : nullptr;
    };
    auto holdJoinedBlockBefore = [&] {
        if (const ParsedBlock *before = joinedBlockBefore()) {
            keepFrom = before->start;
            result.events.removeLast();
        }
    };

    for (;;) {
        if (searching) {
            const SearchResult found = searchForStep(data, size, offset, size, resumeFrom(offset), &progress);
            skipped += int(found.at - skipFrom);
            if (!found.confirmed) {
                keepFrom = found.at;
                keptInSearch = true;
                break;
            }
            offset = found.at;
            searching = false;
            continue;
        }
        if (offset + 4 > size) {
            // A 1-to-3-byte tail is kept (it normally completes a header next time) and counted.
            if (offset < size) {
                keepFrom = offset;
                ++malformed;
                holdJoinedBlockBefore();
            }
            break;
        }
        const std::uint32_t header = readLe32(data + offset);
        const LetterRule &rule = letterRules[blockLetter(header)];
        const int length = blockLength(header);
        const qsizetype end = offset + length;
        bool inStep = lengthFits(rule, length);
        // A record of fixed length is trusted on its key. A weaker header (a marker, an unknown
        // type) only when the next header, where it can be seen, fits too, and when no record
        // this app decodes, confirmed by the header after it, starts inside its block: that is
        // the stream in step again, and the weak header was the middle of a record. A block
        // that began in the tail handed back passes a like test: when the bytes after a lost
        // stretch happen to go on in step at its end, the record they end with shows there.
        if (rule.weak && inStep && end + 4 <= size)
            inStep = wellFormed(readLe32(data + end));
        if (rule.weak && inStep)
            inStep = !searchForStep(data, size, offset + 1, end, resumeFrom(offset + 1), &progress).confirmed;
        else if (offset < carried && inStep)
            inStep = !endsWithRecordInStep(data, size, offset, end);
        if (inStep && end > size) {
            // Not complete yet: keep it, header included, for the next notification. A weak
            // header is judged only once its block is whole.
            keepFrom = offset;
            if (rule.weak) {
                holdJoinedBlockBefore();
                // The search inside the block stopped at the end of the buffer.
                keptInSearch = true;
            }
            break;
        }
        if (!inStep) {
            ++malformed;
            skipFrom = offset;
            qsizetype searchFrom = offset + 1;
            // A joined block before goes with the bad header; the search starts inside it, where
            // the bytes after the gap may hold the next record's header.
            if (const ParsedBlock *before = joinedBlockBefore()) {
                skipFrom = before->start;
                searchFrom = before->start + 1;
                result.events.removeLast();
            }
            offset = searchFrom;
            searching = true;
            continue;
        }
        result.events.append(ParsedBlock{std::int32_t(header), int(offset), int(offset + 4), int(end)});
        offset = end;
    }

    if (keepFrom >= 0) {
        result.remainder = QByteArray(data + keepFrom, size - keepFrom);
        result.consumedBytes = int(keepFrom);
    } else {
        result.consumedBytes = int(size);
    }
    result.statsDelta = ParsedPacketStatsDelta{0, malformed, skipped};

    state.carriedSize = int(result.remainder.size());
    state.carriedHead = {};
    std::copy_n(result.remainder.constData(), std::min<qsizetype>(result.remainder.size(), 4), state.carriedHead.begin());
    state.carriedWhileSearching = searching;
    // What the search that kept the tail leaves to do, in offsets from the start of the tail.
    state.search.undecided.clear();
    if (keptInSearch && keepFrom >= 0) {
        const auto shift = int(keepFrom);
        state.search.from = std::max(0, progress.from - shift);
        state.search.scanned = std::max(0, progress.scanned - shift);
        for (const int candidate : progress.undecided)
            state.search.undecided.push_back(candidate - shift);
        state.search.tail.assign(data + keepFrom, data + size);
    } else {
        state.search.from = -1;
        state.search.tail.clear();
    }
    return result;
}

} // namespace qv
