// The lossless encoder against the WebP library's decoder: every picture comes back
// byte for byte, on one thread or several, with the same bytes either way.
#include <webp/decode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "webp_lossless.h"

namespace pixelate::codec {
namespace {

// A picture to encode: pixel gives each value by position, and stride, when set, spaces rows
// further apart than the width, as in a rectangle of a larger frame.
struct Case {
    const char *name;
    int32_t width;
    int32_t height;
    std::function<uint32_t(int32_t x, int32_t y)> pixel;
    int32_t stride = 0;  // 0: the width
};

// Encodes with a callback that always answers true, expects ok(), gathers every piece writeTo
// hands over, and checks that their total matches size().
std::vector<uint8_t> encode(const std::vector<uint32_t> &pixels, size_t stride, int32_t width, int32_t height,
                            int threads) {
    const LosslessImage image(pixels.data(), stride, width, height, threads, [] { return true; });
    EXPECT_TRUE(image.ok());
    std::vector<uint8_t> bytes;
    image.writeTo([&](const uint8_t *data, size_t size) { bytes.insert(bytes.end(), data, data + size); });
    EXPECT_EQ(bytes.size(), image.size());
    return bytes;
}

// The bitstream in the simplest WebP file.
std::vector<uint8_t> webpFile(const std::vector<uint8_t> &bitstream) {
    // A RIFF header whose size field at bytes 4 to 7 is filled in last, then one VP8L chunk with
    // its little-endian length; a bitstream of odd length takes a pad byte. For 5 bytes the file
    // is 16 + 4 + 5 + 1 = 26 bytes, and the RIFF size is 26 - 8 = 18.
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'};
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(bitstream.size() >> (8 * i)));
    file.insert(file.end(), bitstream.begin(), bitstream.end());
    if (bitstream.size() % 2 != 0) file.push_back(0);
    for (int i = 0; i < 4; ++i) file[size_t(4 + i)] = uint8_t((file.size() - 8) >> (8 * i));
    return file;
}

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class LosslessImageTest : public testing::TestWithParam<Case> {};

TEST_P(LosslessImageTest, DecodesToThePixelsOnAnyNumberOfThreads) {
    const Case &c = GetParam();
    // A stride of 0 falls back to the width, so rows are packed.
    const size_t stride = size_t(c.stride != 0 ? c.stride : c.width);
    std::vector<uint32_t> pixels(stride * size_t(c.height));
    // Columns from the width up to the stride are filled as well, so the comparison below only
    // passes if the encoder reads no pixel outside the rectangle.
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < int32_t(stride); ++x) pixels[size_t(y) * stride + size_t(x)] = c.pixel(x, y);

    // One thread and three must give identical bytes; only the single-thread stream is then
    // decoded.
    const std::vector<uint8_t> alone = encode(pixels, stride, c.width, c.height, 1);
    EXPECT_EQ(encode(pixels, stride, c.width, c.height, 3), alone) << "the bytes depend on the threads";
    const std::vector<uint8_t> file = webpFile(alone);
    int width = 0;
    int height = 0;
    uint8_t *decoded = WebPDecodeBGRA(file.data(), file.size(), &width, &height);
    ASSERT_NE(decoded, nullptr) << "the WebP library refuses the bitstream";
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    // Stops after five mismatches so that a broken picture reports a few pixels, not thousands.
    int differences = 0;
    for (int32_t y = 0; y < c.height && differences < 5; ++y)
        for (int32_t x = 0; x < c.width && differences < 5; ++x) {
            // The decoder's rows are packed at width * 4 bytes in B, G, R, A order; assembling
            // them with blue lowest rebuilds the 0xAARRGGBB word of the input.
            const uint8_t *bgra = decoded + 4 * (size_t(y) * size_t(c.width) + size_t(x));
            const uint32_t got = uint32_t(bgra[0]) | uint32_t(bgra[1]) << 8 | uint32_t(bgra[2]) << 16 |
                                 uint32_t(bgra[3]) << 24;
            // The input's top byte does not take part: every decoded pixel is expected with alpha
            // 0xff, which TopByteIgnored checks with noise in that byte.
            const uint32_t want = pixels[size_t(y) * stride + size_t(x)] | 0xff000000u;
            if (got != want) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " for " << want;
                ++differences;
            }
        }
    WebPFree(decoded);
}

// Mixes x and y into 32 bits by multiplies, xors and shifts, so neighbouring pixels differ and the
// cases below repeat for the same position.
uint32_t noise(int32_t x, int32_t y) {
    uint32_t h = uint32_t(x) * 0x9e3779b1u ^ uint32_t(y) * 0x85ebca77u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    return h ^ (h >> 12);
}

// Each case meets an edge of the encoder: a single pixel, row or column, long flat runs, clamped
// channels, strip boundaries, and a stride wider than the width.
const Case cases[] = {
    {"OnePixel", 1, 1, [](int32_t, int32_t) { return 0x123456u; }},
    {"OneColumn", 1, 70, [](int32_t, int32_t y) { return uint32_t(y) * 0x030201u; }},
    {"OneRow", 70, 1, [](int32_t x, int32_t) { return uint32_t(x) * 0x010203u; }},
    // One run longer than the longest copy, across strips.
    {"FlatPastTheLongestCopy", 4096, 70, [](int32_t, int32_t) { return 0x808080u; }},
    // Every channel at its ends, where the gradient clamps.
    {"ChannelExtremes", 53, 41,
     [](int32_t x, int32_t y) {
         const uint32_t choices[4] = {0x000000u, 0xffffffu, 0xff00ffu, 0x00ff00u};
         return choices[noise(x, y) % 4];
     }},
    {"Noise", 61, 37, [](int32_t x, int32_t y) { return noise(x, y) & 0xffffffu; }},
    {"TwoColours", 33, 9, [](int32_t x, int32_t y) { return (x + y) % 2 != 0 ? 0xffffffu : 0u; }},
    // Blocks as the plug-in draws them: the residuals are zero but at block corners.
    {"Blocks", 203, 131, [](int32_t x, int32_t y) { return noise(x / 7, y / 5) & 0xffffffu; }},
    // Strips start at rows 64 and 128: equal rows and runs cross them.
    {"EqualRowsAcrossStrips", 50, 200,
     [](int32_t x, int32_t y) { return y == 64 || y == 128 ? noise(x, y) & 0xffffffu : 0x102030u; }},
    {"TopByteIgnored", 40, 30, [](int32_t x, int32_t y) { return noise(x, y); }},
    // A rectangle of a larger frame, its rows further apart than its width.
    {"RectangleOfAFrame", 37, 29, [](int32_t x, int32_t y) { return noise(x / 3, y) & 0xffffffu; }, 64},
};

INSTANTIATE_TEST_SUITE_P(Pictures, LosslessImageTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A callback that answers false must leave the image not ok; 200 rows give more than one strip on
// the two threads.
TEST(LosslessImage, StopsWhenAsked) {
    const std::vector<uint32_t> pixels(size_t(64) * 200, 0x445566u);
    const LosslessImage image(pixels.data(), 64, 64, 200, 2, [] { return false; });
    EXPECT_FALSE(image.ok());
}

}  // namespace
}  // namespace pixelate::codec
