/*
 * Makes a zlib stream piece by piece: write updates the Adler-32 sum and appends bytes to window_,
 * and compress turns positions into literal or length/distance symbols, finding matches through
 * hash chains (head_ and prev_) over a 32 KiB window. Every 32768 symbols, and at finish,
 * writeBlock builds dynamic Huffman codes from the symbols' frequencies with codeLengths,
 * canonicalCodes and codeLengthRuns, then emits one block through the bit buffer. Output gathers
 * in out_ and goes to the sink at 64 KiB and at finish, which writes the final block and then the
 * checksum, most significant byte first.
 */
#include "deflate.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pixelate::tools {

namespace {

// A power of two, so position & (windowSize - 1) picks a position's slot in prev_.
constexpr int64_t windowSize = 32768;
constexpr int minMatch = 3;
constexpr int maxMatch = 258;
constexpr int hashBits = 15;
// Caps the comparisons per position, so a long chain of equal hashes cannot make one position
// slow.
constexpr int maxChain = 64;                 // candidates tried per position
constexpr size_t blockSymbols = 1 << 15;     // symbols per block
// Trimming waits until window_ holds more than 128 KiB, so the front is erased rarely and in large
// pieces.
constexpr size_t keptBytes = 4 * windowSize;  // window_ is trimmed back to its last 32 KiB past this

// Literals 0-255, end of block 256, length codes 257-285.
constexpr int litLenCodes = 286;
constexpr int distanceCodes = 30;
constexpr int lengthCodeCodes = 19;

// Code i covers lengths from lengthBase[i], with lengthExtra[i] extra bits giving the offset;
// length 20 is code 12 (base 19, 2 bits, extra value 1), written as symbol 269.
constexpr uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code lengths' own code lengths.
constexpr uint8_t lengthCodeOrder[lengthCodeCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The largest code whose base is not above length; callers pass 3 to 258.
int lengthCode(int length) {
    int code = 28;
    while (lengthBase[code] > length) --code;
    return code;
}

// Distance 100 gives code 13 (base 97, 5 extra bits, extra value 3).
int distanceCode(int distance) {
    int code = 29;
    while (distanceBase[code] > distance) --code;
    return code;
}

}  // namespace

// Huffman code lengths of at most limit bits for the frequencies. Ties go by symbol, so
// the same frequencies always give the same code; too long a code halves the
// frequencies and tries again.
std::vector<uint8_t> codeLengths(std::vector<uint32_t> frequencies, int limit) {
    const size_t count = frequencies.size();
    std::vector<uint8_t> lengths(count, 0);
    for (;;) {
        std::vector<size_t> leaves;
        for (size_t s = 0; s < count; ++s)
            if (frequencies[s] > 0) leaves.push_back(s);
        // No used symbol: every length stays 0.
        if (leaves.empty()) return lengths;
        // One used symbol cannot form a tree of two leaves, so it gets length 1 alone.
        if (leaves.size() == 1) {
            lengths[leaves[0]] = 1;
            return lengths;
        }
        // stable_sort keeps lower symbols first among equal frequencies.
        std::stable_sort(leaves.begin(), leaves.end(),
                         [&](size_t a, size_t b) { return frequencies[a] < frequencies[b]; });
        // Nodes: the leaves in order, then each merge; two queues give the two lightest.
        std::vector<uint64_t> weight;
        // Each node's parent index; -1 marks the root.
        std::vector<int64_t> parent;
        for (size_t s : leaves) weight.push_back(frequencies[s]);
        parent.assign(leaves.size(), -1);
        size_t nextLeaf = 0;
        size_t nextMerged = leaves.size();
        // Merged weights come out in nondecreasing order, so the two lightest nodes are at the
        // fronts of the two queues; on equal weight the leaf goes first.
        auto lightest = [&]() {
            const bool leaf = nextLeaf < leaves.size() && (nextMerged == weight.size() || weight[nextLeaf] <= weight[nextMerged]);
            return leaf ? nextLeaf++ : nextMerged++;
        };
        // n leaves need n - 1 merges, and the last node made is the root.
        for (size_t merges = 0; merges + 1 < leaves.size(); ++merges) {
            const size_t a = lightest();
            const size_t b = lightest();
            weight.push_back(weight[a] + weight[b]);
            parent.push_back(-1);
            parent[a] = int64_t(weight.size() - 1);
            parent[b] = int64_t(weight.size() - 1);
        }
        std::vector<int> depth(weight.size(), 0);
        // Parents are made after their children, so walking from the root downward gives each
        // parent its depth first. Frequencies 1,1,2 merge the two 1s into a node of weight 2, then
        // that node with the 2, giving lengths 2,2,1.
        for (size_t n = weight.size() - 1; n-- > 0;) depth[n] = depth[size_t(parent[n])] + 1;
        int longest = 0;
        for (size_t i = 0; i < leaves.size(); ++i) {
            // Node i is leaves[i], because leaf nodes come first in sorted order.
            lengths[leaves[i]] = uint8_t(depth[i]);
            longest = std::max(longest, depth[i]);
        }
        if (longest <= limit) return lengths;
        // Halving with | 1 keeps every used symbol above 0, so it keeps a code, while bringing
        // weights closer together so the tree gets shallower.
        for (uint32_t &f : frequencies)
            if (f > 0) f = (f >> 1) | 1;
    }
}

// Canonical codes for the lengths, bit-reversed for writing least significant bit first.
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t> &lengths) {
    std::array<uint16_t, 16> perLength{};
    for (uint8_t length : lengths) ++perLength[length];
    // Length 0 means no code, so those symbols must not shift the first codes.
    perLength[0] = 0;
    std::array<uint16_t, 16> next{};
    uint16_t code = 0;
    // The first code of each length is (first code of the length before + how many codes have that
    // length) << 1. Lengths 2,1,2 give symbol 1 code 0, symbol 0 code 2 and symbol 2 code 3.
    for (int bits = 1; bits < 16; ++bits) {
        code = uint16_t((code + perLength[bits - 1]) << 1);
        next[bits] = code;
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        const int length = lengths[s];
        if (length == 0) continue;
        uint16_t value = next[length]++;
        uint16_t reversed = 0;
        // Huffman codes go out most significant bit first, while putBits writes the least
        // significant bit first.
        for (int i = 0; i < length; ++i, value >>= 1) reversed = uint16_t((reversed << 1) | (value & 1));
        codes[s] = reversed;
    }
    return codes;
}

// Gives frequency 1 to the lowest unused symbols until two are used, so codeLengths never takes
// its one-leaf path; a block without matches still gets distance codes 0 and 1.
void useTwoCodesAtLeast(std::vector<uint32_t> &frequencies) {
    int used = 0;
    for (uint32_t f : frequencies) used += f > 0 ? 1 : 0;
    for (size_t s = 0; used < 2 && s < frequencies.size(); ++s)
        if (frequencies[s] == 0) {
            frequencies[s] = 1;
            ++used;
        }
}

// Run-length codes a list of code lengths: 18 stands for 11-138 zeros (7 extra bits), 17 for 3-10
// zeros (3 bits), and 16 repeats the previous length 3-6 times (2 bits). Five lengths of 8 become
// 8 and then {16, 1}.
std::vector<CodeLengthSymbol> codeLengthRuns(const std::vector<uint8_t> &all) {
    std::vector<CodeLengthSymbol> runs;
    for (size_t i = 0; i < all.size();) {
        size_t same = 1;
        while (i + same < all.size() && all[i + same] == all[i]) ++same;
        size_t left = same;
        if (all[i] == 0) {
            // 140 zeros become {18, 127} for 138 of them, and the 2 left over are written as plain
            // zeros at the loop's end.
            while (left >= 11) {
                const size_t n = std::min<size_t>(left, 138);
                runs.push_back(CodeLengthSymbol{18, uint8_t(n - 11)});
                left -= n;
            }
            if (left >= 3) {
                runs.push_back(CodeLengthSymbol{17, uint8_t(left - 3)});
                left = 0;
            }
        } else {
            // The first value is written as it is, because 16 can only repeat a length already
            // written.
            runs.push_back(CodeLengthSymbol{all[i], 0});
            --left;
            while (left >= 3) {
                const size_t n = std::min<size_t>(left, 6);
                runs.push_back(CodeLengthSymbol{16, uint8_t(n - 3)});
                left -= n;
            }
        }
        // 1 or 2 values too few for a repeat code.
        for (; left > 0; --left) runs.push_back(CodeLengthSymbol{all[i], 0});
        i += same;
    }
    return runs;
}

// head_ holds one entry per 15-bit hash and prev_ one per window slot; -1 means no earlier
// position.
ZlibWriter::ZlibWriter(Sink sink)
    : sink_(std::move(sink)), head_(size_t(1) << hashBits, -1), prev_(size_t(windowSize), -1) {
    // Deflate with a 32 KiB window, the default level's flags; the header is a multiple of 31.
    putBits(0x78, 8);
    putBits(0x9c, 8);
}

void ZlibWriter::write(const uint8_t *data, size_t size) {
    // Adler-32 in runs short enough that the sums never pass 32 bits.
    uint32_t a = adler_ & 0xffff;
    uint32_t b = adler_ >> 16;
    for (size_t done = 0; done < size;) {
        // 5552 bytes per run keep a and b within 32 bits before each modulo 65521.
        const size_t run = std::min<size_t>(size - done, 5552);
        for (size_t i = 0; i < run; ++i) {
            a += data[done + i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        done += run;
    }
    adler_ = (b << 16) | a;
    // compress then encodes what it can, holding back the last 258 bytes until more input or
    // finish.
    window_.insert(window_.end(), data, data + size);
    compress(false);
}

void ZlibWriter::finish() {
    // Order matters: the tail is encoded, then whatever symbols are left become the final block
    // (only an end-of-block if compress just wrote one), then the last part byte is padded before
    // the checksum.
    compress(true);
    writeBlock(true);
    flushBits(true);
    const uint8_t checksum[4] = {uint8_t(adler_ >> 24), uint8_t(adler_ >> 16), uint8_t(adler_ >> 8), uint8_t(adler_)};
    out_.insert(out_.end(), checksum, checksum + 4);
    sink_(out_.data(), out_.size());
    out_.clear();
}

void ZlibWriter::insertHash(int64_t position) {
    // Positions count from the stream's start; base_ is the position of window_[0].
    const uint8_t *p = &window_[size_t(position - base_)];
    // Same hash as in compress, so lookups find the chains built here.
    const uint32_t hash = ((uint32_t(p[0]) << 10) ^ (uint32_t(p[1]) << 5) ^ p[2]) & ((1u << hashBits) - 1);
    // The slot is reused every 32 KiB; compress stops walking a chain once it reaches farther back
    // than the window.
    prev_[size_t(position & (windowSize - 1))] = head_[hash];
    head_[hash] = position;
}

// Encodes every position whose longest match can be known: all of them at the end,
// else those with a whole match's worth of input after them.
void ZlibWriter::compress(bool final) {
    const int64_t end = base_ + int64_t(window_.size());
    // Until finish, encoding stops 258 bytes before the end, so each position sees a whole longest
    // match and the output does not depend on how input was split.
    const int64_t stop = final ? end : end - maxMatch;
    while (pos_ < stop) {
        const uint8_t *here = &window_[size_t(pos_ - base_)];
        const int64_t available = std::min<int64_t>(maxMatch, end - pos_);
        int bestLength = 0;
        int64_t bestDistance = 0;
        // Every earlier position is in the chains once its three bytes are here, however
        // the input came, so the same input finds the same matches.
        while (hashed_ < pos_ && hashed_ + minMatch <= end) insertHash(hashed_++);
        // With fewer than 3 bytes left, no match is possible and a literal is written.
        if (available >= minMatch) {
            const uint32_t hash = ((uint32_t(here[0]) << 10) ^ (uint32_t(here[1]) << 5) ^ here[2]) & ((1u << hashBits) - 1);
            int64_t candidate = head_[hash];
            for (int chain = 0; chain < maxChain && candidate >= 0 && pos_ - candidate <= windowSize; ++chain) {
                const uint8_t *there = &window_[size_t(candidate - base_)];
                // A candidate can beat bestLength only if it also matches at that byte, so other
                // candidates skip the full comparison.
                if (there[bestLength] == here[bestLength]) {
                    int length = 0;
                    while (length < available && there[length] == here[length]) ++length;
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = pos_ - candidate;
                        // No candidate can match more than the bytes available.
                        if (length == available) break;
                    }
                }
                candidate = prev_[size_t(candidate & (windowSize - 1))];
            }
        }
        const int64_t advance = bestLength >= minMatch ? bestLength : 1;
        if (bestLength >= minMatch) {
            // Lengths 3-258 are stored as 257-512 and distance 0 marks a literal; length 20 at
            // distance 100 is {274, 100}, and writeBlock gets the length back with litLen - 256 +
            // 2.
            symbols_.push_back(Symbol{uint16_t(256 + bestLength - 2), uint16_t(bestDistance)});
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
    // bits_ holds pending bits with the oldest lowest; fewer than 8 are left after each flush, so
    // they never overflow.
    bits_ |= uint64_t(value) << bitCount_;
    bitCount_ += count;
    flushBits(false);
}

// Whole bytes go out; with whole, also the last part byte, padded with zeros.
void ZlibWriter::flushBits(bool whole) {
    while (bitCount_ >= 8 || (whole && bitCount_ > 0)) {
        out_.push_back(uint8_t(bits_));
        bits_ >>= 8;
        bitCount_ = bitCount_ >= 8 ? bitCount_ - 8 : 0;
    }
    // Handing out_ over at 64 KiB keeps memory bounded for long streams.
    if (out_.size() >= 65536) {
        sink_(out_.data(), out_.size());
        out_.clear();
    }
}

// The symbols so far as one block with a dynamic Huffman code.
void ZlibWriter::writeBlock(bool final) {
    std::vector<uint32_t> litLenFrequency(litLenCodes, 0);
    std::vector<uint32_t> distanceFrequency(distanceCodes, 0);
    for (const Symbol &symbol : symbols_) {
        if (symbol.distance == 0) {
            ++litLenFrequency[symbol.litLen];
        } else {
            // A match counts toward the length code 257 + lengthCode of its length.
            ++litLenFrequency[size_t(257 + lengthCode(symbol.litLen - 256 + 2))];
            ++distanceFrequency[size_t(distanceCode(symbol.distance))];
        }
    }
    // Counted so the end-of-block symbol written last has a code.
    ++litLenFrequency[256];  // the end of the block
    useTwoCodesAtLeast(litLenFrequency);
    useTwoCodesAtLeast(distanceFrequency);
    // Literal/length and distance codes are limited to 15 bits; the code-length code, whose
    // lengths are written in 3 bits, is limited to 7.
    const std::vector<uint8_t> litLenLengths = codeLengths(litLenFrequency, 15);
    const std::vector<uint8_t> distanceLengths = codeLengths(distanceFrequency, 15);
    const std::vector<uint16_t> litLenHuffman = canonicalCodes(litLenLengths);
    const std::vector<uint16_t> distanceHuffman = canonicalCodes(distanceLengths);

    // Trailing unused codes are not listed, but at least 257 literal/length codes and 1 distance
    // code are, because the header stores these counts minus 257 and minus 1.
    size_t litLenUsed = litLenCodes;
    while (litLenUsed > 257 && litLenLengths[litLenUsed - 1] == 0) --litLenUsed;
    size_t distancesUsed = distanceCodes;
    while (distancesUsed > 1 && distanceLengths[distancesUsed - 1] == 0) --distancesUsed;

    // Both code-length lists in one run.
    std::vector<uint8_t> all(litLenLengths.begin(), litLenLengths.begin() + std::ptrdiff_t(litLenUsed));
    all.insert(all.end(), distanceLengths.begin(), distanceLengths.begin() + std::ptrdiff_t(distancesUsed));
    // One run over both lists, so a repeat can cross from literal/length lengths into distance
    // lengths.
    const std::vector<CodeLengthSymbol> runs = codeLengthRuns(all);
    std::vector<uint32_t> lengthFrequency(lengthCodeCodes, 0);
    for (const CodeLengthSymbol &run : runs) ++lengthFrequency[run.code];
    useTwoCodesAtLeast(lengthFrequency);
    const std::vector<uint8_t> lengthLengths = codeLengths(lengthFrequency, 7);
    const std::vector<uint16_t> lengthHuffman = canonicalCodes(lengthLengths);
    // Trailing zeros in lengthCodeOrder's order are left out, keeping at least 4, because the
    // header stores the count minus 4.
    size_t lengthsListed = lengthCodeCodes;
    while (lengthsListed > 4 && lengthLengths[lengthCodeOrder[lengthsListed - 1]] == 0) --lengthsListed;

    // Block header: last-block bit, then type 2.
    putBits(final ? 1 : 0, 1);
    putBits(2, 2);  // dynamic Huffman codes
    putBits(uint32_t(litLenUsed - 257), 5);
    putBits(uint32_t(distancesUsed - 1), 5);
    putBits(uint32_t(lengthsListed - 4), 4);
    for (size_t i = 0; i < lengthsListed; ++i) putBits(lengthLengths[lengthCodeOrder[i]], 3);
    for (const CodeLengthSymbol &run : runs) {
        putBits(lengthHuffman[run.code], lengthLengths[run.code]);
        // 2, 3 and 7 extra bits for codes 16, 17 and 18, matching codeLengthRuns' ranges.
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
        // For length 20: code 12, then extra value 1 in 2 bits.
        putBits(uint32_t(length - lengthBase[lc]), lengthExtra[lc]);
        const int dc = distanceCode(symbol.distance);
        putBits(distanceHuffman[size_t(dc)], distanceLengths[size_t(dc)]);
        putBits(uint32_t(symbol.distance - distanceBase[dc]), distanceExtra[dc]);
    }
    // The end-of-block symbol; symbols_ is emptied for the next block.
    putBits(litLenHuffman[256], litLenLengths[256]);
    symbols_.clear();
}

}  // namespace pixelate::tools
