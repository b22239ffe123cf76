// Cover and centre: the picture fills the window, its aspect kept, cut evenly.
#include <vector>

#include <gtest/gtest.h>

#include "picture_fit.h"

namespace pixelate::tools {
namespace {

TEST(CoverAndCentre, WiderWindowShowsTheMiddleRows) {
    // A 4:1 window over a square picture keeps the full width and 100 × 50 / 200 = 25 rows. It
    // starts at (100 - 25) / 2 = 37.5 rows, a half row that subpixel units can hold.
    const PictureView view = coverAndCentre(100, 100, 200, 50);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.width, 100 * subpixels);
    EXPECT_EQ(view.height, 25 * subpixels);
    EXPECT_EQ(view.top, 37 * subpixels + subpixels / 2);
}

TEST(CoverAndCentre, TallerWindowShowsTheMiddleColumns) {
    // A square window over a 16:9 picture keeps all 1080 rows and 1080 columns, starting at (1920
    // - 1080) / 2 = 420.
    const PictureView view = coverAndCentre(1920, 1080, 640, 640);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.height, 1080 * subpixels);
    EXPECT_EQ(view.width, 1080 * subpixels);
    EXPECT_EQ(view.left, 420 * subpixels);
}

TEST(DrawPictureView, SameSizeIsACopy) {
    std::vector<uint32_t> picture(12);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0x01020304u * uint32_t(i + 1);
    std::vector<uint32_t> window(12);
    drawPictureView(picture.data(), 4, 3, coverAndCentre(4, 3, 4, 3), window.data(), 4, 3);
    EXPECT_EQ(window, picture);
}

TEST(DrawPictureView, DoubledPictureRepeatsEachPixel) {
    const std::vector<uint32_t> picture = {0x000000, 0xffffff, 0xff0000, 0x00ff00};
    std::vector<uint32_t> window(16);
    // Each picture pixel fills 2 x 2 window pixels. Window indices 0 and 5 come from picture
    // (0,0), index 2 from (1,0) and index 15 from (1,1).
    drawPictureView(picture.data(), 2, 2, coverAndCentre(2, 2, 4, 4), window.data(), 4, 4);
    EXPECT_EQ(window[0], 0x000000u);
    EXPECT_EQ(window[5], 0x000000u);
    EXPECT_EQ(window[2], 0xffffffu);
    EXPECT_EQ(window[15], 0x00ff00u);
}

// Halving averages 2 x 2 pixels, each byte apart, rounded.
TEST(DrawPictureView, HalvingAveragesEachByte) {
    const std::vector<uint32_t> picture = {0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff};
    uint32_t window = 0;
    drawPictureView(picture.data(), 2, 2, coverAndCentre(2, 2, 1, 1), &window, 1, 1);
    // Each byte is 0xff in one of the four pixels, so each output byte is 255 / 4 = 63.75, which
    // rounds to 0x40.
    EXPECT_EQ(window, 0x40404040u);
}

// A 4 x 2 picture in a 2 x 2 window: the middle two columns, whole.
TEST(DrawPictureView, CutsTheOverflowEvenly) {
    const std::vector<uint32_t> picture = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint32_t> window(4);
    // The view is 2 columns wide starting at column 1, which gives columns 1 and 2 of both rows.
    drawPictureView(picture.data(), 4, 2, coverAndCentre(4, 2, 2, 2), window.data(), 2, 2);
    EXPECT_EQ(window, (std::vector<uint32_t>{2, 3, 6, 7}));
}

}  // namespace
}  // namespace pixelate::tools
