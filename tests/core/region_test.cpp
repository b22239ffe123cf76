// The part of the region that a frame draws, and the block size it draws at.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "effect_state.h"

namespace pixelate {
namespace {

// The window is 100 x 37 and each region is clipped to it; for example, {90, 30, 61, 31} ends at
// 151 and 61, so it keeps 100 - 90 = 10 columns and 37 - 30 = 7 rows.
TEST(VisibleRegion, IsIntersectionWithWindow) {
    struct Case {
        int32_t left, top, width, height;
        Rect visible;
    };
    // A region with no overlap, or with a width of zero or less, expects the all-zero Rect,
    // including the rows at the INT32_MIN and INT32_MAX limits.
    const Case cases[] = {
        {0, 0, 100, 37, {0, 0, 100, 37}},
        {10, 5, 20, 7, {10, 5, 20, 7}},
        {-13, -7, 118, 46, {0, 0, 100, 37}},
        {90, 30, 61, 31, {90, 30, 10, 7}},
        {99, 36, 1, 1, {99, 36, 1, 1}},
        {100, 0, 5, 5, {0, 0, 0, 0}},
        {0, 37, 5, 5, {0, 0, 0, 0}},
        {-5, 0, 5, 5, {0, 0, 0, 0}},
        {10, 10, 0, 5, {0, 0, 0, 0}},
        {10, 10, -4, 5, {0, 0, 0, 0}},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, {0, 0, 0, 0}},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {0, 0, 0, 0}},
        {INT32_MIN, 0, INT32_MIN, 10, {0, 0, 0, 0}},
        {-1000000000, -1000000000, 2000000001, 2000000001, {0, 0, 100, 37}},
    };
    for (const Case &c : cases) {
        // Value-initialising the state zeroes every field that the case does not set.
        EffectState s{};
        s.windowWidth = 100;
        s.windowHeight = 37;
        s.regionLeft = c.left;
        s.regionTop = c.top;
        s.regionWidth = c.width;
        s.regionHeight = c.height;
        const Rect r = visibleRegion(s);
        // Comparing vectors prints all four fields when any one of them differs.
        EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.width, r.height}),
                  (std::vector<int32_t>{c.visible.left, c.visible.top, c.visible.width, c.visible.height}))
            << "region " << c.left << ", " << c.top << ", " << c.width << ", " << c.height;
    }
}

// With the window's width and height left at zero by s{}, a 10 x 10 region still clips to nothing.
TEST(VisibleRegion, EmptyWindowShowsNothing) {
    EffectState s{};
    s.regionWidth = 10;
    s.regionHeight = 10;
    const Rect r = visibleRegion(s);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
}

// drawnBlockSize clamps values below 1 to 1 and passes the others through unchanged.
TEST(DrawnBlockSize, SizesBelowOneDrawAsOne) {
    const int32_t stored[] = {INT32_MIN, -1, 0, 1, 2, INT32_MAX};
    const int32_t drawn[] = {1, 1, 1, 1, 2, INT32_MAX};
    for (size_t i = 0; i < 6; ++i) {
        EffectState s{};
        s.blockSize = stored[i];
        EXPECT_EQ(drawnBlockSize(s), drawn[i]) << stored[i];
        // The overload that takes a plain block size must agree with the one that takes the state.
        EXPECT_EQ(drawnBlockSize(stored[i]), drawn[i]) << stored[i];
        // Reading the drawn size must not rewrite the stored value.
        EXPECT_EQ(s.blockSize, stored[i]);
    }
}

// Each side divided by the drawn block size, truncated: 0 leaves the region as it is.
TEST(ReducedSize, DividesEachSideByTheDrawnBlockSize) {
    struct Case {
        Rect visible;
        int32_t block;
        int32_t width;
        int32_t height;
    };
    // In the 100 x 90 case at block 7, the sides give 100 / 7 = 14 and 90 / 7 = 12.
    const Case cases[] = {
        {{100, 100, 300, 20}, 20, 15, 1},  // the last block size a 300 x 20 region is drawn at
        {{100, 100, 300, 20}, 21, 14, 0},  // from here on it is left unchanged
        {{0, 0, 640, 480}, 321, 1, 1},     // one flat block from 321 ...
        {{0, 0, 640, 480}, 480, 1, 1},     // ... to 480
        {{0, 0, 640, 480}, 481, 1, 0},
        {{0, 0, 100, 90}, 7, 14, 12},
        {{0, 0, 640, 480}, 0, 640, 480},   // below 1: drawn as 1
        {{0, 0, 640, 480}, INT32_MIN, 640, 480},
        {{0, 0, 640, 480}, INT32_MAX, 0, 0},
        {{0, 0, 0, 0}, 4, 0, 0},
    };
    for (const Case &c : cases) {
        // The block is passed as stored, so reducedSize applies the below-1 clamp itself; 0 and
        // INT32_MIN keep 640 x 480.
        const ReducedSize reduced = reducedSize(c.visible, c.block);
        EXPECT_EQ(reduced.width, c.width) << c.visible.width << "x" << c.visible.height << " at " << c.block;
        EXPECT_EQ(reduced.height, c.height) << c.visible.width << "x" << c.visible.height << " at " << c.block;
    }
}

}  // namespace
}  // namespace pixelate
