#include "deflate.h"

#include "huffman.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace pixelate::codec {

namespace {

constexpr int64_t windowSize = 32768;
constexpr int minMatch = 3;
constexpr int maxMatch = 258;
constexpr int hashBits = 15;
constexpr size_t blockSymbols = 1 << 15;     // symbols per block
constexpr size_t keptBytes = 4 * windowSize;  // window_ is trimmed back to its last 32 KiB past this

constexpr int litLenCodes = 286;
constexpr int distanceCodes = 30;
constexpr int lengthCodeCodes = 19;
constexpr size_t sinkBytes = 1 << 16;  // compressed bytes are handed on in pieces of about this size

// Length and distance codes with their extra bits (RFC 1951, section 3.2.5).

constexpr uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code lengths' own code lengths.
constexpr uint8_t lengthCodeOrder[lengthCodeCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

int lengthCode(int length) {
    int code = 28;
    while (lengthBase[code] > length) --code;
    return code;
}

// The number of equal bytes at a and b, up to limit: eight at a time, then the first that differs.
int matchLength(const uint8_t *a, const uint8_t *b, int limit) {
    int length = 0;
    for (; length + 8 <= limit; length += 8) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) break;
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

int distanceCode(int distance) {
    int code = 29;
    while (distanceBase[code] > distance) --code;
    return code;
}

}  // namespace

ZlibWriter::ZlibWriter(Sink sink, Effort effort)
    : sink_(std::move(sink)), maxChain_(effort == Effort::fast ? 4 : 64),
      indexedMatch_(effort == Effort::fast ? 16 : maxMatch), head_(size_t(1) << hashBits, -1),
      prev_(size_t(windowSize), -1) {
    // RFC 1950, section 2.2: deflate with a 32 KiB window (CMF 0x78), the default level's
    // flags, the two bytes a multiple of 31.
    putBits(0x78, 8);
    putBits(0x9c, 8);
}

void ZlibWriter::write(const uint8_t *data, size_t size) {
    // Adler-32 (RFC 1950, section 2.2) in runs short enough that the sums never pass 32 bits.
    uint32_t a = adler_ & 0xffff;
    uint32_t b = adler_ >> 16;
    for (size_t done = 0; done < size;) {
        const size_t run = std::min<size_t>(size - done, 5552);
        const uint8_t *p = data + done;
        size_t i = 0;
        // Eight bytes a step; eight zeros (runs of equal rows are mostly zeros) add 8a to b,
        // other bytes go four at a time: b gains 4a and the bytes weighted 4, 3, 2, 1.
        for (; i + 8 <= run; i += 8) {
            uint64_t eight = 0;
            std::memcpy(&eight, p + i, 8);
            if (eight == 0) {
                b += 8 * a;
                continue;
            }
            for (size_t j = i; j < i + 8; j += 4) {
                b += 4 * a + 4 * uint32_t(p[j]) + 3 * uint32_t(p[j + 1]) + 2 * uint32_t(p[j + 2]) + p[j + 3];
                a += uint32_t(p[j]) + p[j + 1] + p[j + 2] + p[j + 3];
            }
        }
        for (; i < run; ++i) {
            a += p[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        done += run;
    }
    adler_ = (b << 16) | a;
    window_.insert(window_.end(), data, data + size);
    compress(false);
}

void ZlibWriter::finish() {
    compress(true);
    writeBlock(true);
    // The Adler-32 of the input follows the last block, byte-aligned, most significant byte first.
    bits_.padToByte();
    std::vector<uint8_t> &out = bits_.bytes();
    const uint8_t checksum[4] = {uint8_t(adler_ >> 24), uint8_t(adler_ >> 16), uint8_t(adler_ >> 8), uint8_t(adler_)};
    out.insert(out.end(), checksum, checksum + 4);
    sink_(out.data(), out.size());
    out.clear();
}

void ZlibWriter::insertHash(int64_t position) {
    const uint8_t *p = &window_[size_t(position - base_)];
    const uint32_t hash = ((uint32_t(p[0]) << 10) ^ (uint32_t(p[1]) << 5) ^ p[2]) & ((1u << hashBits) - 1);
    prev_[size_t(position & (windowSize - 1))] = head_[hash];
    head_[hash] = position;
}

// LZ77 (RFC 1951, section 4), greedy: encodes every position whose longest match can be known: all of them at the end,
// else those with a whole match's worth of input after them.
void ZlibWriter::compress(bool final) {
    const int64_t end = base_ + int64_t(window_.size());
    const int64_t stop = final ? end : end - maxMatch;
    while (pos_ < stop) {
        const uint8_t *here = &window_[size_t(pos_ - base_)];
        const int64_t available = std::min<int64_t>(maxMatch, end - pos_);
        int bestLength = 0;
        int64_t bestDistance = 0;
        // Every earlier position is in the chains once its three bytes are here, however
        // the input came, so the same input finds the same matches.
        while (hashed_ < pos_ && hashed_ + minMatch <= end) insertHash(hashed_++);
        if (available >= minMatch) {
            const uint32_t hash = ((uint32_t(here[0]) << 10) ^ (uint32_t(here[1]) << 5) ^ here[2]) & ((1u << hashBits) - 1);
            int64_t candidate = head_[hash];
            for (int chain = 0; chain < maxChain_ && candidate >= 0 && pos_ - candidate <= windowSize; ++chain) {
                const uint8_t *there = &window_[size_t(candidate - base_)];
                if (there[bestLength] == here[bestLength]) {
                    const int length = matchLength(there, here, int(available));
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = pos_ - candidate;
                        if (length == available) break;
                    }
                }
                candidate = prev_[size_t(candidate & (windowSize - 1))];
            }
        }
        const int64_t advance = bestLength >= minMatch ? bestLength : 1;
        if (bestLength >= minMatch) {
            symbols_.push_back(Symbol{uint16_t(256 + bestLength - 2), uint16_t(bestDistance)});
            if (bestLength > indexedMatch_) {
                // The match's first position is indexed, the rest skipped.
                if (hashed_ == pos_ && hashed_ + minMatch <= end) insertHash(hashed_++);
                hashed_ = std::max(hashed_, pos_ + advance);
            }
        } else {
            symbols_.push_back(Symbol{here[0], 0});
        }
        pos_ += advance;
        if (symbols_.size() == blockSymbols) writeBlock(false);
    }
    // Keep the last 32 KiB before pos_ and what is not encoded yet.
    if (window_.size() > keptBytes && std::min(pos_, hashed_) - windowSize > base_) {
        const int64_t drop = std::min(pos_, hashed_) - windowSize - base_;
        window_.erase(window_.begin(), window_.begin() + drop);
        base_ += drop;
    }
}

void ZlibWriter::putBits(uint32_t value, int count) {
    bits_.put(value, count);
    if (bits_.bytes().size() >= sinkBytes) {
        sink_(bits_.bytes().data(), bits_.bytes().size());
        bits_.bytes().clear();
    }
}

// The symbols so far as one block with a dynamic Huffman code (RFC 1951, section 3.2.7).
void ZlibWriter::writeBlock(bool final) {
    std::vector<uint32_t> litLenFrequency(litLenCodes, 0);
    std::vector<uint32_t> distanceFrequency(distanceCodes, 0);
    for (const Symbol &symbol : symbols_) {
        if (symbol.distance == 0) {
            ++litLenFrequency[symbol.litLen];
        } else {
            ++litLenFrequency[size_t(257 + lengthCode(symbol.litLen - 256 + 2))];
            ++distanceFrequency[size_t(distanceCode(symbol.distance))];
        }
    }
    ++litLenFrequency[256];  // the end of the block
    useTwoCodesAtLeast(litLenFrequency);
    useTwoCodesAtLeast(distanceFrequency);
    const std::vector<uint8_t> litLenLengths = codeLengths(litLenFrequency, 15);
    const std::vector<uint8_t> distanceLengths = codeLengths(distanceFrequency, 15);
    const std::vector<uint16_t> litLenHuffman = canonicalCodes(litLenLengths);
    const std::vector<uint16_t> distanceHuffman = canonicalCodes(distanceLengths);

    size_t litLenUsed = litLenCodes;
    while (litLenUsed > 257 && litLenLengths[litLenUsed - 1] == 0) --litLenUsed;
    size_t distancesUsed = distanceCodes;
    while (distancesUsed > 1 && distanceLengths[distancesUsed - 1] == 0) --distancesUsed;

    // Both code-length lists in one run.
    std::vector<uint8_t> all(litLenLengths.begin(), litLenLengths.begin() + std::ptrdiff_t(litLenUsed));
    all.insert(all.end(), distanceLengths.begin(), distanceLengths.begin() + std::ptrdiff_t(distancesUsed));
    const std::vector<CodeLengthSymbol> runs = codeLengthRuns(all);
    std::vector<uint32_t> lengthFrequency(lengthCodeCodes, 0);
    for (const CodeLengthSymbol &run : runs) ++lengthFrequency[run.code];
    useTwoCodesAtLeast(lengthFrequency);
    const std::vector<uint8_t> lengthLengths = codeLengths(lengthFrequency, 7);
    const std::vector<uint16_t> lengthHuffman = canonicalCodes(lengthLengths);
    size_t lengthsListed = lengthCodeCodes;
    while (lengthsListed > 4 && lengthLengths[lengthCodeOrder[lengthsListed - 1]] == 0) --lengthsListed;

    putBits(final ? 1 : 0, 1);
    putBits(2, 2);  // dynamic Huffman codes
    putBits(uint32_t(litLenUsed - 257), 5);
    putBits(uint32_t(distancesUsed - 1), 5);
    putBits(uint32_t(lengthsListed - 4), 4);
    for (size_t i = 0; i < lengthsListed; ++i) putBits(lengthLengths[lengthCodeOrder[i]], 3);
    for (const CodeLengthSymbol &run : runs) {
        putBits(lengthHuffman[run.code], lengthLengths[run.code]);
        if (run.code == 16) putBits(run.extra, 2);
        if (run.code == 17) putBits(run.extra, 3);
        if (run.code == 18) putBits(run.extra, 7);
    }
    for (const Symbol &symbol : symbols_) {
        if (symbol.distance == 0) {
            putBits(litLenHuffman[symbol.litLen], litLenLengths[symbol.litLen]);
            continue;
        }
        const int length = symbol.litLen - 256 + 2;
        const int lc = lengthCode(length);
        putBits(litLenHuffman[size_t(257 + lc)], litLenLengths[size_t(257 + lc)]);
        putBits(uint32_t(length - lengthBase[lc]), lengthExtra[lc]);
        const int dc = distanceCode(symbol.distance);
        putBits(distanceHuffman[size_t(dc)], distanceLengths[size_t(dc)]);
        putBits(uint32_t(symbol.distance - distanceBase[dc]), distanceExtra[dc]);
    }
    putBits(litLenHuffman[256], litLenLengths[256]);
    symbols_.clear();
}

}  // namespace pixelate::codec
