// The zlib stream of ZlibWriter, read back by zlib itself, and the same bytes however
// the input is split, at either effort.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "deflate.h"

namespace pixelate::codec {
namespace {

std::vector<uint8_t> compressed(const std::vector<uint8_t> &input, size_t piece, Effort effort) {
    std::vector<uint8_t> out;
    ZlibWriter writer([&](const uint8_t *bytes, size_t size) { out.insert(out.end(), bytes, bytes + size); }, effort);
    for (size_t at = 0; at < input.size(); at += piece)
        writer.write(input.data() + at, std::min(piece, input.size() - at));
    writer.finish();
    return out;
}

std::vector<uint8_t> inflated(const std::vector<uint8_t> &stream, size_t size) {
    std::vector<uint8_t> out(size + 1);
    uLongf length = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), uLong(stream.size())), Z_OK);
    out.resize(length);
    return out;
}

struct Input {
    const char *name;
    std::vector<uint8_t> (*make)();
};

// A generator whose bytes no match finds twice.
std::vector<uint8_t> noise(size_t size) {
    std::vector<uint8_t> out(size);
    uint32_t state = 12345;
    for (uint8_t &b : out) b = uint8_t((state = state * 1103515245u + 12345u) >> 24);
    return out;
}

// A block repeated at a distance of period: within the window at 32768, past it at 32769.
std::vector<uint8_t> repeatedAt(size_t period) {
    std::vector<uint8_t> block = noise(period);
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) out.insert(out.end(), block.begin(), block.end());
    return out;
}

const Input inputs[] = {
    {"Empty", [] { return std::vector<uint8_t>(); }},
    {"OneByte", [] { return std::vector<uint8_t>{42}; }},
    {"EveryByteValue", [] {
         std::vector<uint8_t> out;
         for (int i = 0; i < 256; ++i) out.push_back(uint8_t(i));
         return out;
     }},
    {"LongRunOfZeros", [] { return std::vector<uint8_t>(1 << 20, 0); }},
    {"ShortPattern", [] {
         std::vector<uint8_t> out;
         for (int i = 0; i < 100000; ++i) out.push_back(uint8_t("abcab"[i % 5]));
         return out;
     }},
    {"Noise", [] { return noise(200000); }},
    {"RepeatAtTheWindowsEdge", [] { return repeatedAt(32768); }},
    {"RepeatPastTheWindow", [] { return repeatedAt(32769); }},
    {"RowsRepeatedAfterARowOfNoise", [] {
         // A frame of blocks as the PNG writer gives it: long matches one row back.
         std::vector<uint8_t> row = noise(5761);
         std::vector<uint8_t> out;
         for (int i = 0; i < 40; ++i) out.insert(out.end(), row.begin(), row.end());
         return out;
     }},
    {"ManyBlocks", [] {
         // Short matches and literals mixed: more symbols than one block holds.
         std::vector<uint8_t> out = noise(300000);
         for (size_t i = 0; i < out.size(); i += 7) out[i] = uint8_t(i >> 3);
         return out;
     }},
};

void PrintTo(const Input &input, std::ostream *os) { *os << input.name; }

class Deflate : public testing::TestWithParam<Input> {};

TEST_P(Deflate, ZlibReadsItBackAndSplitsChangeNothing) {
    const std::vector<uint8_t> input = GetParam().make();
    for (Effort effort : {Effort::thorough, Effort::fast}) {
        const char *name = effort == Effort::fast ? "fast" : "thorough";
        const std::vector<uint8_t> whole = compressed(input, input.size() + 1, effort);
        EXPECT_EQ(inflated(whole, input.size()), input) << name;
        for (size_t piece : {size_t(1), size_t(7), size_t(4096)}) {
            if (input.size() > 400000 && piece < 4096) continue;
            EXPECT_EQ(compressed(input, piece, effort), whole) << name << ", in pieces of " << piece;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Deflate, testing::ValuesIn(inputs),
                         [](const testing::TestParamInfo<Input> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixelate::codec
