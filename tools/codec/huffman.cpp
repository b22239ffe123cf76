/*
 * Turns symbol frequencies into the pieces of a deflate-style prefix code. codeLengths builds a
 * Huffman tree on its own copy of the frequencies and halves them until no length passes the
 * limit. canonicalCodes turns those lengths into bit-reversed codes. codeLengthRuns packs a length
 * list into the code-length alphabet. useTwoCodesAtLeast pads a frequency table beforehand so its
 * code has at least two symbols.
 */
#include "huffman.h"

#include <algorithm>
#include <array>

namespace pixelate::codec {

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
        if (leaves.empty()) return lengths;
        // A lone used symbol still needs one bit, since a tree of one leaf would have depth 0.
        if (leaves.size() == 1) {
            lengths[leaves[0]] = 1;
            return lengths;
        }
        // Stable, so equal frequencies keep symbol order, which makes the lengths deterministic.
        std::stable_sort(leaves.begin(), leaves.end(),
                         [&](size_t a, size_t b) { return frequencies[a] < frequencies[b]; });
        // Nodes: the leaves in order, then each merge; two queues give the two lightest.
        std::vector<uint64_t> weight;
        std::vector<int64_t> parent;
        for (size_t s : leaves) weight.push_back(frequencies[s]);
        parent.assign(leaves.size(), -1);
        size_t nextLeaf = 0;
        size_t nextMerged = leaves.size();
        // Merged weights are made in nondecreasing order, so the lighter of the two queue heads is
        // the lightest node left; a tie takes the leaf.
        auto lightest = [&]() {
            const bool leaf = nextLeaf < leaves.size() &&
                              (nextMerged == weight.size() || weight[nextLeaf] <= weight[nextMerged]);
            return leaf ? nextLeaf++ : nextMerged++;
        };
        for (size_t merges = 0; merges + 1 < leaves.size(); ++merges) {
            const size_t a = lightest();
            const size_t b = lightest();
            weight.push_back(weight[a] + weight[b]);
            parent.push_back(-1);
            parent[a] = int64_t(weight.size() - 1);
            parent[b] = int64_t(weight.size() - 1);
        }
        std::vector<int> depth(weight.size(), 0);
        // A parent always has a higher index than its children, so walking down from the root (the
        // last node) finds each parent's depth before its children's.
        for (size_t n = weight.size() - 1; n-- > 0;) depth[n] = depth[size_t(parent[n])] + 1;
        int longest = 0;
        for (size_t i = 0; i < leaves.size(); ++i) {
            lengths[leaves[i]] = uint8_t(depth[i]);
            longest = std::max(longest, depth[i]);
        }
        if (longest <= limit) return lengths;
        for (uint32_t &f : frequencies)
            if (f > 0) f = (f >> 1) | 1;
    }
}

// Canonical codes (RFC 1951, section 3.2.2): shorter codes first, codes of one length in
// symbol order; bit-reversed for writing least significant bit first.
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t> &lengths) {
    std::array<uint16_t, 16> perLength{};
    for (uint8_t length : lengths) ++perLength[length];
    // Unused symbols must not take up code space.
    perLength[0] = 0;
    std::array<uint16_t, 16> next{};
    uint16_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        // With lengths {2, 1, 3, 3}, next[1] = 0, next[2] = 2 and next[3] = 6, which gives symbol
        // 1 the code 0, symbol 0 the code 10, and symbols 2 and 3 the codes 110 and 111.
        code = uint16_t((code + perLength[bits - 1]) << 1);
        next[bits] = code;
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        const int length = lengths[s];
        if (length == 0) continue;
        uint16_t value = next[length]++;
        uint16_t reversed = 0;
        for (int i = 0; i < length; ++i, value >>= 1) reversed = uint16_t((reversed << 1) | (value & 1));
        codes[s] = reversed;
    }
    return codes;
}

// Marks the lowest-numbered unused symbols with frequency 1 until two are used; an alphabet with
// fewer than two entries stays short.
void useTwoCodesAtLeast(std::vector<uint32_t> &frequencies) {
    int used = 0;
    for (uint32_t f : frequencies) used += f > 0 ? 1 : 0;
    for (size_t s = 0; used < 2 && s < frequencies.size(); ++s)
        if (frequencies[s] == 0) {
            frequencies[s] = 1;
            ++used;
        }
}

// The code-length alphabet's runs (RFC 1951, section 3.2.7).
std::vector<CodeLengthSymbol> codeLengthRuns(const std::vector<uint8_t> &all) {
    std::vector<CodeLengthSymbol> runs;
    for (size_t i = 0; i < all.size();) {
        size_t same = 1;
        while (i + same < all.size() && all[i + same] == all[i]) ++same;
        size_t left = same;
        if (all[i] == 0) {
            // For example, 150 zeros become an 18 of 138 and an 18 of 12; 140 zeros become an 18
            // of 138 and then two plain zeros.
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
            // For example, 8 fives become a 5, a 16 of 6 and a plain 5.
            runs.push_back(CodeLengthSymbol{all[i], 0});
            --left;
            while (left >= 3) {
                const size_t n = std::min<size_t>(left, 6);
                runs.push_back(CodeLengthSymbol{16, uint8_t(n - 3)});
                left -= n;
            }
        }
        for (; left > 0; --left) runs.push_back(CodeLengthSymbol{all[i], 0});
        i += same;
    }
    return runs;
}

}  // namespace pixelate::codec
