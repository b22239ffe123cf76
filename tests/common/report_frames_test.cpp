// The report's warnings about block sizes against frames the plug-in draws: where it
// says a region is left unchanged, the frame is the plain picture; where it says the
// region is one flat block, the region is one colour; elsewhere neither. The plug-in is
// loaded by file into this host, natively and under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "command_report.h"
#include "test_host.h"

namespace {

using pixelate::tools::CommandReport;
using testhost::hostWindow;

struct RegionCase {
    const char *name;
    int32_t windowWidth;
    int32_t windowHeight;
    int32_t left;  // edges as a command gives them, right and bottom inclusive
    int32_t top;
    int32_t right;
    int32_t bottom;
};

std::ostream &operator<<(std::ostream &out, const RegionCase &c) { return out << c.name; }

testhost::Plugin plugin;

class BlockWarnings : public testing::TestWithParam<RegionCase> {
protected:
    static void SetUpTestSuite() {
        plugin = testhost::loadPlugin(testhost::pluginBesideExecutable());
        ASSERT_NE(plugin.module, nullptr) << "cannot load " << testhost::pluginBesideExecutable();
    }

    void TearDown() override {
        testhost::destroySurface(frame);
        hostWindow.dc = nullptr;
    }

    testhost::Surface frame;
};

// Block sizes on both sides of every place where the frames could change their nature,
// and the ends of the range.
std::vector<int32_t> blockSizesToTry(int32_t width, int32_t height) {
    std::set<int32_t> sizes{INT32_MIN, -1, 0, INT32_MAX};
    for (int32_t b = 1; b <= 24; ++b) sizes.insert(b);
    for (const int32_t side : {width, height, width / 2, height / 2, 2 * std::max(width, height)})
        for (int32_t b = side - 2; b <= side + 2; ++b) sizes.insert(b);
    return std::vector<int32_t>(sizes.begin(), sizes.end());
}

TEST_P(BlockWarnings, SayWhatTheFramesShow) {
    const RegionCase &c = GetParam();
    frame = testhost::createSurface(c.windowWidth, c.windowHeight);
    ASSERT_NE(frame.dc, nullptr);
    hostWindow = testhost::HostWindow{c.windowWidth, c.windowHeight, frame.dc};
    ASSERT_EQ(plugin.initialize(), 1);
    testhost::paintPicture(frame);
    const std::vector<uint32_t> picture = frame.copy();

    const std::string edges = "," + std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                              std::to_string(c.right) + "," + std::to_string(c.bottom);
    const CommandReport walk = pixelate::tools::reportCommand(("draw/2,2" + edges).c_str(), c.windowWidth, c.windowHeight);
    ASSERT_GT(walk.visible.width, 0);
    int32_t flatFrames = 0;
    for (const int32_t block : blockSizesToTry(walk.visible.width, walk.visible.height)) {
        const std::string text = "draw/" + std::to_string(block) + "," + std::to_string(block) + edges;
        const CommandReport report = pixelate::tools::reportCommand(text.c_str(), c.windowWidth, c.windowHeight);
        const bool saysUnchanged = (report.warnings & pixelate::tools::warnRegionUnchanged) != 0;
        const bool saysFlat = (report.warnings & pixelate::tools::warnRegionFlat) != 0;

        testhost::paintPicture(frame);
        ASSERT_EQ(plugin.send(text), 1);
        plugin.draw();
        GdiFlush();
        const std::vector<uint32_t> drawn = frame.copy();
        const bool plain = drawn == picture;
        bool oneColour = true;
        const uint32_t first = frame.at(walk.visible.left, walk.visible.top);
        for (int32_t y = walk.visible.top; y < walk.visible.top + walk.visible.height; ++y)
            for (int32_t x = walk.visible.left; x < walk.visible.left + walk.visible.width; ++x)
                oneColour = oneColour && frame.at(x, y) == first;

        // Block size 1 (and below, drawn as 1) is the plain picture by design: no warning.
        if (block <= 1) {
            EXPECT_TRUE(plain) << text;
            EXPECT_FALSE(saysUnchanged || saysFlat) << text;
            continue;
        }
        EXPECT_EQ(saysUnchanged, plain) << text;
        // A region of one pixel is one colour whatever is drawn; flat says the blocks made it so.
        EXPECT_EQ(saysFlat, oneColour && !plain) << text;
        EXPECT_EQ(report.unchangedFrom != 0 && block >= report.unchangedFrom, plain) << text;
        flatFrames += saysFlat ? 1 : 0;
    }
    // Only a region whose longer side is less than twice its shorter one has a flat block size.
    const int32_t longer = std::max(walk.visible.width, walk.visible.height);
    const int32_t shorter = std::min(walk.visible.width, walk.visible.height);
    EXPECT_EQ(flatFrames > 0, longer / 2 < shorter && shorter > 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Regions, BlockWarnings,
    testing::ValuesIn(std::vector<RegionCase>{
        {"wide_health_bar", 640, 480, 100, 100, 399, 119},   // 300 x 20
        {"tall", 640, 480, 10, 20, 29, 339},                 // 20 x 320
        {"square", 640, 480, 200, 100, 263, 163},            // 64 x 64
        {"nearly_square", 640, 480, 0, 0, 6, 4},             // 7 x 5: flat at 4 and 5
        {"clipped_by_the_window", 640, 480, 600, 450, 699, 549},  // 40 x 30 inside
        {"clipped_top_left", 640, 480, -40, -30, 99, 89},    // 100 x 90 inside
        {"whole_window", 640, 480, 0, 0, 639, 479},
        {"two_by_one", 16, 8, 3, 3, 4, 3},
        {"one_pixel", 16, 8, 5, 5, 5, 5},
    }),
    [](const testing::TestParamInfo<RegionCase> &info) { return std::string(info.param.name); });

}  // namespace
