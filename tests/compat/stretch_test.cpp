// The stand-in's StretchBlt takes a fast road for the copies pixelate issues and the
// exact per-pixel one for the rest; both must leave every pixel and the result alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stretch.h"

namespace pixelate_win32 {
namespace {

// A surface with spare pixels right of every row, so a write past a row shows.
struct Buffer {
    int32_t width, height, stride;
    std::vector<uint32_t> pixels;

    Buffer(int32_t w, int32_t h, uint32_t seed) : width(w), height(h), stride(w + 5), pixels(size_t(stride) * h) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint32_t(i) + seed) * 2654435761u;
    }
    Surface surface() { return Surface{pixels.data(), stride, width, height}; }
};

struct Outcome {
    int32_t result;
    std::vector<uint32_t> pixels;
};

// The copy through stretchCopy (fast where it applies) and through stretchCopyExact,
// each onto its own copy of the same destination.
void expectSameAsExact(Buffer &src, const Buffer &dstBefore, Rect d, Rect s, int32_t mode) {
    Buffer fast = dstBefore, exact = dstBefore;
    const Outcome a{stretchCopy(fast.surface(), d, src.surface(), s, mode), fast.pixels};
    const Outcome b{stretchCopyExact(exact.surface(), d, src.surface(), s, mode), exact.pixels};
    EXPECT_EQ(a.result, b.result);
    EXPECT_TRUE(a.pixels == b.pixels) << "mode " << mode << ": " << s.width << " x " << s.height << " at " << s.x
                                      << ", " << s.y << " -> " << d.width << " x " << d.height << " at " << d.x
                                      << ", " << d.y;
}

// Every pair of extents up to 40 on each axis, the other axis equal, shrinking or
// enlarging: multiples and non-multiples, shrinks to one pixel, enlargements of one.
TEST(StretchFastRoad, MatchesExactForEveryPairOfExtentsOnOneAxis) {
    Buffer src(48, 48, 1);
    const Buffer dst(48, 48, 7);
    for (int32_t s = 1; s <= 40; ++s)
        for (int32_t d = 1; d <= 40; ++d)
            for (int32_t other : {3, 1, 6}) {
                const int32_t otherOut = other == 6 ? 2 : other == 1 ? 5 : 3;
                expectSameAsExact(src, dst, {2, 5, d, otherOut}, {6, 1, s, other}, 3);
                expectSameAsExact(src, dst, {5, 2, otherOut, d}, {1, 6, other, s}, 3);
            }
}

// Both axes scaled at once, in every mode: only COLORONCOLOR shrinks take the fast road.
TEST(StretchFastRoad, MatchesExactWithBothAxesScaledInEveryMode) {
    Buffer src(30, 30, 3);
    const Buffer dst(30, 30, 11);
    const int32_t extents[] = {1, 2, 3, 5, 8, 13, 16, 21};
    for (int32_t ws : extents)
        for (int32_t hs : extents)
            for (int32_t wd : extents)
                for (int32_t hd : extents)
                    for (int32_t mode : {kBlackOnWhite, kWhiteOnBlack, kColorOnColor})
                        expectSameAsExact(src, dst, {30 - wd, 1, wd, hd}, {0, 30 - hs, ws, hs}, mode);
}

struct WideCase {
    const char *name;
    int32_t srcWidth, srcHeight;
    Rect d, s;
};

void PrintTo(const WideCase &c, std::ostream *out) { *out << c.name; }

class StretchFastRoadWide : public testing::TestWithParam<WideCase> {};

// Rows wider than the stack piece an enlargement is built in, uniform factors with
// ragged ends, runs that straddle a piece's edge, and pixelate's own frame sizes.
const WideCase wideCases[] = {
    {"Enlarge2xWide", 2600, 3, {1, 0, 5002, 3}, {3, 0, 2501, 3}},
    {"Enlarge4xWide", 1300, 3, {2, 1, 4404, 2}, {0, 0, 1101, 2}},
    {"Enlarge2xAtOddColumn", 2100, 3, {3, 0, 4096, 2}, {1, 1, 2048, 2}},
    {"UnevenRunsAcrossPieces", 10, 3, {0, 0, 4500, 3}, {2, 0, 7, 3}},
    {"OneColumnOverEveryPiece", 4, 2, {5, 0, 4200, 2}, {3, 0, 1, 2}},
    {"SevenInto100", 100, 40, {0, 0, 100, 37}, {0, 0, 14, 5}},
    {"Shrink2xWide", 5001, 4, {0, 0, 2500, 2}, {1, 0, 5000, 4}},
    {"Shrink2xRaggedEnd", 23, 4, {1, 0, 11, 2}, {0, 0, 22, 4}},
    {"Shrink4xRaggedEnd", 60, 5, {2, 0, 13, 1}, {5, 1, 52, 4}},
    {"ShrinkTo1920By7", 1930, 9, {0, 0, 274, 1}, {3, 0, 1920, 7}},
    {"ShrinkPairToOne", 6, 6, {0, 0, 1, 1}, {1, 1, 2, 2}},
    {"ShrinkFiveToOne", 6, 6, {0, 0, 1, 1}, {0, 0, 5, 5}},
    {"Frame1920Block4Reduce", 1920, 1080, {0, 0, 480, 270}, {0, 0, 1920, 1080}},
    {"Frame1920Block16Enlarge", 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 120, 67}},
};

TEST_P(StretchFastRoadWide, MatchesExact) {
    const WideCase &c = GetParam();
    Buffer src(c.srcWidth, c.srcHeight, 5);
    const int32_t dstWidth = c.d.x + c.d.width + 2, dstHeight = c.d.y + c.d.height + 1;
    const Buffer dst(dstWidth, dstHeight, 9);
    expectSameAsExact(src, dst, c.d, c.s, kColorOnColor);
    expectSameAsExact(src, dst, c.d, c.s, kBlackOnWhite);
}

INSTANTIATE_TEST_SUITE_P(Copies, StretchFastRoadWide, testing::ValuesIn(wideCases),
                         [](const testing::TestParamInfo<WideCase> &info) { return std::string(info.param.name); });

// Copies within one surface, overlapping or not, read as from a snapshot: never the
// fast road, which writes rows as it goes.
TEST(StretchFastRoad, CopiesWithinOneSurfaceMatchExact) {
    const Rect copies[][2] = {
        {{4, 4, 20, 12}, {0, 0, 5, 3}},    // enlarge over its own source
        {{0, 0, 5, 3}, {2, 1, 20, 12}},    // shrink over its own source
        {{30, 20, 10, 8}, {0, 0, 20, 16}}, // apart
        {{1, 0, 30, 20}, {0, 0, 30, 20}},  // shifted by one
    };
    for (const auto &copy : copies) {
        Buffer fast(48, 40, 2), exact(48, 40, 2);
        EXPECT_EQ(stretchCopy(fast.surface(), copy[0], fast.surface(), copy[1], kColorOnColor),
                  stretchCopyExact(exact.surface(), copy[0], exact.surface(), copy[1], kColorOnColor));
        EXPECT_TRUE(fast.pixels == exact.pixels) << copy[1].width << " x " << copy[1].height << " -> "
                                                 << copy[0].width << " x " << copy[0].height;
    }
}

// A bottom-up bitmap: rows in reverse memory order, walked from the top row with a
// negative stride.
Surface upsideDown(Buffer &b) {
    return Surface{b.pixels.data() + size_t(b.height - 1) * b.stride, -b.stride, b.width, b.height};
}

// The buffer with its rows (spare pixels included) in reverse order.
Buffer rowsReversed(const Buffer &b) {
    Buffer r = b;
    for (int32_t y = 0; y < b.height; ++y)
        std::copy_n(b.pixels.begin() + ptrdiff_t(y) * b.stride, b.stride,
                    r.pixels.begin() + ptrdiff_t(b.height - 1 - y) * b.stride);
    return r;
}

// The same pictures stored bottom-up copy exactly as stored top-down, on both roads,
// between surfaces of either orientation and within one surface; nothing is written
// past a row or outside the rectangle.
TEST(StretchBottomUp, CopiesAsTopDown) {
    struct Copy {
        Rect d, s;
        int32_t mode;
    };
    const Copy copies[] = {
        {{3, 2, 7, 5}, {1, 1, 28, 20}, kColorOnColor},   // pixelate's reduce
        {{1, 1, 28, 20}, {3, 2, 7, 5}, kBlackOnWhite},   // and enlarge
        {{0, 0, 32, 24}, {0, 0, 32, 24}, kColorOnColor}, // plain copy
        {{-3, 20, 12, 9}, {25, -2, 10, 7}, kWhiteOnBlack},
        {{20, 3, -9, 14}, {2, 2, 11, -6}, kBlackOnWhite},  // mirrored
    };
    for (const Copy &c : copies) {
        for (const bool srcUp : {false, true})
            for (const bool dstUp : {false, true})
                for (const bool exact : {false, true}) {
                    Buffer src(32, 24, 1), dst(32, 24, 8);
                    Buffer srcStored = srcUp ? rowsReversed(src) : src, dstStored = dstUp ? rowsReversed(dst) : dst;
                    const auto copy = exact ? stretchCopyExact : stretchCopy;
                    const int32_t want = copy(dst.surface(), c.d, src.surface(), c.s, c.mode);
                    const int32_t got = copy(dstUp ? upsideDown(dstStored) : dstStored.surface(), c.d,
                                             srcUp ? upsideDown(srcStored) : srcStored.surface(), c.s, c.mode);
                    EXPECT_EQ(got, want);
                    EXPECT_TRUE((dstUp ? rowsReversed(dstStored) : dstStored).pixels == dst.pixels)
                        << "source " << (srcUp ? "bottom-up" : "top-down") << ", destination "
                        << (dstUp ? "bottom-up" : "top-down") << (exact ? ", exact road" : "") << ": "
                        << c.s.width << " x " << c.s.height << " -> " << c.d.width << " x " << c.d.height;
                }
        // Within one bottom-up surface, as within a top-down one.
        Buffer one(32, 24, 3);
        Buffer oneUp = rowsReversed(one);
        EXPECT_EQ(stretchCopy(upsideDown(oneUp), c.d, upsideDown(oneUp), c.s, c.mode),
                  stretchCopy(one.surface(), c.d, one.surface(), c.s, c.mode));
        EXPECT_TRUE(rowsReversed(oneUp).pixels == one.pixels) << "within one surface";
    }
}

}  // namespace
}  // namespace pixelate_win32
