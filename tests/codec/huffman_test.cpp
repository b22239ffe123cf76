// Huffman code lengths: within the limit, and a complete prefix code, also where the
// frequencies would make a tree deeper than the limit (Fibonacci counts do).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "huffman.h"

namespace pixelate::codec {
namespace {

struct Frequencies {
    const char *name;
    std::vector<uint32_t> counts;
    int limit;
};

std::vector<uint32_t> fibonacci(size_t count) {
    std::vector<uint32_t> out{1, 1};
    while (out.size() < count) out.push_back(out[out.size() - 1] + out[out.size() - 2]);
    return out;
}

// 19 code-length symbols with Fibonacci counts would take 18 bits; deflate allows 7.
// 30 literals would take 29; deflate allows 15.
const Frequencies cases[] = {
    {"FibonacciPastSevenBits", fibonacci(19), 7},
    {"FibonacciPastFifteenBits", fibonacci(30), 15},
    {"FibonacciWithGaps", [] {
         std::vector<uint32_t> counts;
         for (uint32_t f : fibonacci(24)) counts.insert(counts.end(), {f, 0, 0});
         return counts;
     }(), 15},
    {"FewSymbolsWithinTheLimit", {5, 0, 3, 9}, 7},
    {"OneSymbol", {0, 0, 4}, 15},
    {"EqualCounts", std::vector<uint32_t>(286, 1), 15},
};

void PrintTo(const Frequencies &c, std::ostream *os) { *os << c.name; }

class CodeLengths : public testing::TestWithParam<Frequencies> {};

TEST_P(CodeLengths, WithinTheLimitAndComplete) {
    const Frequencies &c = GetParam();
    const std::vector<uint8_t> lengths = codeLengths(c.counts, c.limit);
    ASSERT_EQ(lengths.size(), c.counts.size());
    // Kraft's sum in units of 2^-limit: exactly 1 for a complete code of two symbols or more.
    uint64_t kraft = 0;
    int used = 0;
    for (size_t s = 0; s < lengths.size(); ++s) {
        EXPECT_EQ(lengths[s] > 0, c.counts[s] > 0) << "symbol " << s;
        EXPECT_LE(int(lengths[s]), c.limit) << "symbol " << s;
        if (lengths[s] == 0) continue;
        kraft += uint64_t{1} << (c.limit - lengths[s]);
        ++used;
    }
    if (used > 1) {
        EXPECT_EQ(kraft, uint64_t{1} << c.limit);
    }
    // The canonical codes are distinct prefixes: no code is the start of another.
    const std::vector<uint16_t> codes = canonicalCodes(lengths);
    for (size_t a = 0; a < lengths.size(); ++a)
        for (size_t b = 0; b < lengths.size(); ++b) {
            if (a == b || lengths[a] == 0 || lengths[b] == 0 || lengths[a] > lengths[b]) continue;
            const uint32_t mask = (1u << lengths[a]) - 1;  // codes are bit-reversed: a prefix is the low bits
            EXPECT_NE(codes[a] & mask, codes[b] & mask) << a << " is a prefix of " << b;
        }
}

INSTANTIATE_TEST_SUITE_P(Counts, CodeLengths, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Frequencies> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixelate::codec
