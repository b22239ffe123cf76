// The scaler (the stand-in's StretchBlt, the plug-in's own copies) takes a fast road for
// the copies pixelate issues and the exact per-pixel one for the rest; both must leave
// every pixel and the result alike, on every road of the fast copies that this CPU runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scaler.h"

namespace pixelate::scaler {
namespace {

// A surface with spare pixels right of every row, so a write past a row shows, unless
// its rows follow each other in memory. Bottom-up, its rows run upward in memory: the
// stride is negative and the surface starts at the top row, the last in memory.
struct Buffer {
    int32_t width, height, stride;
    bool bottomUp;
    std::vector<uint32_t> pixels;

    Buffer(int32_t w, int32_t h, uint32_t seed, bool up = false, int32_t spare = 5)
        : width(w), height(h), stride(w + spare), bottomUp(up), pixels(size_t(stride) * h) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint32_t(i) + seed) * 2654435761u;
    }
    Surface surface() {
        if (bottomUp) return Surface{pixels.data() + size_t(stride) * (height - 1), -stride, width, height};
        return Surface{pixels.data(), stride, width, height};
    }
};

// The roads this CPU runs; each test leaves the widest in use.
std::vector<Road> roadsThatRun() {
    std::vector<Road> run;
    for (const RoadName &named : kRoadNames)
        if (roadRuns(named.road)) run.push_back(named.road);
    return run;
}

// PIXELATE_SCALER_ROAD's rule: a road's name caps the road at the widest this CPU runs
// that is no wider, so a road the CPU lacks is never taken; any other text changes nothing.
TEST(StretchRoadCap, TakesTheWidestRoadThatRunsUpToTheNamedOne) {
    const std::vector<Road> run = roadsThatRun();
    for (const RoadName &entry : kRoadNames)
        for (Road before : run) {
            const Road named = entry.road;
            ASSERT_TRUE(useRoad(before));
            const bool known = capRoad(roadName(named));
            Road want = known ? Road::baseline : before;
            for (Road v : run)
                if (known && int32_t(v) <= int32_t(named)) want = v;
            EXPECT_EQ(roadName(roadInUse()), std::string(roadName(want)))
                << "capped at " << roadName(named) << " from " << roadName(before);
            // Every road that runs is built, so its name is known.
            EXPECT_TRUE(known || !roadRuns(named)) << roadName(named);
        }
    for (const char *other : {"", "AVX2", "avx2 ", "sse", "baseline2", "exact"})
        for (Road before : run) {
            ASSERT_TRUE(useRoad(before));
            EXPECT_FALSE(capRoad(other)) << '"' << other << '"';
            EXPECT_EQ(roadInUse(), before) << '"' << other << '"';
        }
    EXPECT_FALSE(capRoad(nullptr));
    EXPECT_EQ(roadInUse(), run.back());
}

// The copy through stretchCopy (fast where it applies) on every road and through
// stretchCopyExact, each onto its own copy of the same destination.
void expectSameAsExact(Buffer &src, const Buffer &dstBefore, Rect d, Rect s, int32_t mode) {
    Buffer exact = dstBefore;
    const int32_t exactResult = stretchCopyExact(exact.surface(), d, src.surface(), s, mode);
    for (Road v : roadsThatRun()) {
        ASSERT_TRUE(useRoad(v));
        Buffer fast = dstBefore;
        EXPECT_EQ(stretchCopy(fast.surface(), d, src.surface(), s, mode), exactResult) << roadName(v);
        EXPECT_TRUE(fast.pixels == exact.pixels)
            << roadName(v) << ", mode " << mode << ": " << s.width << " x " << s.height << " at " << s.x
            << ", " << s.y << " -> " << d.width << " x " << d.height << " at " << d.x << ", " << d.y;
    }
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

// Bottom-up surfaces on either side of pixelate's two copies and of a ragged one.
TEST(StretchFastRoad, MatchesExactOnBottomUpSurfaces) {
    for (bool srcUp : {false, true})
        for (bool dstUp : {false, true}) {
            Buffer src(40, 30, 4, srcUp);
            const Buffer dst(40, 30, 8, dstUp);
            expectSameAsExact(src, dst, {1, 2, 9, 7}, {1, 2, 36, 28}, kColorOnColor);
            expectSameAsExact(src, dst, {1, 2, 36, 28}, {1, 2, 9, 7}, kBlackOnWhite);
            expectSameAsExact(src, dst, {0, 3, 37, 26}, {5, 0, 7, 30}, kColorOnColor);
        }
}

// Full-width copies between surfaces whose rows follow each other in memory, as
// pixelate's frames and work surfaces do: a band of rows is one run of memory.
TEST(StretchFastRoad, MatchesExactOnRowsThatFollowEachOther) {
    Buffer src(64, 40, 6, false, 0);
    const Buffer dst(64, 40, 9, false, 0);
    expectSameAsExact(src, dst, {0, 0, 64, 40}, {0, 0, 16, 10}, kBlackOnWhite);
    expectSameAsExact(src, dst, {0, 0, 64, 40}, {3, 1, 9, 6}, kBlackOnWhite);
    expectSameAsExact(src, dst, {0, 1, 64, 39}, {0, 0, 64, 3}, kColorOnColor);
    expectSameAsExact(src, dst, {0, 0, 32, 20}, {0, 0, 64, 40}, kColorOnColor);
}

// A doubling onto a bottom-up surface: surface row 0 is the top row, the last in memory.
TEST(StretchFastRoad, BottomUpRowZeroIsTheTopRow) {
    Buffer src(4, 3, 1), dst(8, 6, 2, true);
    for (Road v : roadsThatRun()) {
        ASSERT_TRUE(useRoad(v));
        ASSERT_EQ(stretchCopy(dst.surface(), {0, 0, 8, 6}, src.surface(), {0, 0, 4, 3}, kColorOnColor), 1);
        const Surface out = dst.surface();
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(out.pixels[int64_t{y} * out.stride + x], src.pixels[size_t(y / 2) * src.stride + x / 2])
                    << roadName(v) << " at " << x << ", " << y;
    }
}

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
}  // namespace pixelate::scaler
