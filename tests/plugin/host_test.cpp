// The plug-in through its real entry points, loaded by file into a host that
// exports the two callbacks: the same source runs natively and under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "test_host.h"

#ifndef _WIN32
#include <pixelate_win32.h>
#endif

using testhost::hostWindow;

using testhost::Surface;

namespace {

testhost::Plugin plugin;

class HostTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        plugin = testhost::loadPlugin(testhost::pluginBesideExecutable());
        ASSERT_NE(plugin.module, nullptr) << "cannot load " << testhost::pluginBesideExecutable();
    }

    void TearDown() override {
        testhost::destroySurface(frame);
        hostWindow.dc = nullptr;
    }

    // A window of the given size over a surface of the same size holding the picture;
    // the plug-in is bound to it and idle at block size 1.
    void bind(int32_t width, int32_t height, bool bottomUp = false) {
        testhost::destroySurface(frame);
        frame = testhost::createSurface(width, height, bottomUp);
        ASSERT_NE(frame.dc, nullptr);
        testhost::paintPicture(frame);
        hostWindow.width = width;
        hostWindow.height = height;
        hostWindow.dc = frame.dc;
        ASSERT_EQ(plugin.initialize(), 1);
        settle();
    }

    // Ends any animation a previous test left running, without changing a pixel.
    void settle() {
        ASSERT_EQ(plugin.send("draw/1"), 1);
        const std::vector<uint32_t> before = frame.copy();
        ASSERT_NE(plugin.draw(), 0);
        ASSERT_EQ(plugin.timer(), 0);
        GdiFlush();
        ASSERT_EQ(frame.copy(), before);
    }

    // The frame a host gets by making the two copies itself, on a copy of the picture.
    std::vector<uint32_t> expectedFrame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t block) {
        Surface source = testhost::createSurface(frame.width, frame.height);
        Surface work = testhost::createSurface(hostWindow.width, hostWindow.height);
        testhost::paintPicture(source);
        SetStretchBltMode(work.dc, COLORONCOLOR);
        StretchBlt(work.dc, x, y, w / block, h / block, source.dc, x, y, w, h, SRCCOPY);
        StretchBlt(source.dc, x, y, w, h, work.dc, x, y, w / block, h / block, SRCCOPY);
        GdiFlush();
        std::vector<uint32_t> pixels = source.copy();
        testhost::destroySurface(source);
        testhost::destroySurface(work);
        return pixels;
    }

    // Whether the frame still holds the picture exactly as painted.
    bool showsPicture() {
        const std::vector<uint32_t> now = drawn();
        testhost::paintPicture(frame);
        return now == frame.copy();
    }

    std::vector<uint32_t> drawn() {
        GdiFlush();
        return frame.copy();
    }

    Surface frame;
};

// The widths of the runs of columns that show the same source column, along row y.
std::vector<int32_t> blockWidths(const Surface &s, int32_t x, int32_t y, int32_t w) {
    std::vector<int32_t> widths;
    for (int32_t i = 0; i < w; ++i) {
        if (i == 0 || s.at(x + i, y) != s.at(x + i - 1, y)) widths.push_back(0);
        ++widths.back();
    }
    return widths;
}

// Every pixel of the rectangle shows a source pixel of the same rectangle, and
// every pixel outside it is untouched.
void expectConfinedTo(const Surface &s, int32_t x, int32_t y, int32_t w, int32_t h) {
    for (int32_t py = 0; py < s.height; ++py) {
        for (int32_t px = 0; px < s.width; ++px) {
            const uint32_t value = s.at(px, py);
            if (px < x || px >= x + w || py < y || py >= y + h) {
                ASSERT_EQ(value, testhost::pictureAt(px, py)) << "outside pixel (" << px << ", " << py << ")";
                continue;
            }
            const int32_t sx = int32_t(value & 0xffff), sy = int32_t((value >> 16) & 0x7fff);
            ASSERT_TRUE(sx >= x && sx < x + w && sy >= y && sy < y + h && (value >> 31) == 1)
                << "pixel (" << px << ", " << py << ") shows (" << sx << ", " << sy << ")";
        }
    }
}

TEST_F(HostTest, BlockSizeOneLeavesPictureUnchanged) {
    bind(64, 48);
    ASSERT_EQ(plugin.send("draw/1"), 1);
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_TRUE(showsPicture());
}

TEST_F(HostTest, FourOn640x480GivesFourByFourBlocks) {
    bind(640, 480);
    ASSERT_EQ(plugin.send("draw/4"), 1);
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_EQ(drawn(), expectedFrame(0, 0, 640, 480, 4));
    for (int32_t y = 0; y < 480; y += 97) {
        const std::vector<int32_t> widths = blockWidths(frame, 0, y, 640);
        EXPECT_EQ(widths, std::vector<int32_t>(160, 4)) << "row " << y;
    }
    expectConfinedTo(frame, 0, 0, 640, 480);
}

TEST_F(HostTest, SevenOnHundredColumnsGivesBlocksOfSevenOrEight) {
    bind(100, 30);
    ASSERT_EQ(plugin.send("draw/7"), 1);
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_EQ(drawn(), expectedFrame(0, 0, 100, 30, 7));
    const std::vector<int32_t> widths = blockWidths(frame, 0, 0, 100);
    ASSERT_EQ(widths.size(), 14u);
    for (int32_t width : widths) EXPECT_TRUE(width == 7 || width == 8) << width;
}

TEST_F(HostTest, RegionTouchesNothingOutsideIt) {
    bind(320, 300);
    ASSERT_EQ(plugin.send("draw/8,1,100,50,299,249"), 1);
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_EQ(drawn(), expectedFrame(100, 50, 200, 200, 8));
    expectConfinedTo(frame, 100, 50, 200, 200);
    EXPECT_EQ(blockWidths(frame, 100, 60, 200), std::vector<int32_t>(25, 8));
}

// Sizes that leave no whole reduced row or column: the platform's answer for a copy
// from an empty source, and the picture as that copy leaves it.
TEST_F(HostTest, BlockLargerThanRegion) {
    struct Case {
        const char *command;
        int32_t x, y, w, h, block;
    };
    const Case cases[] = {
        {"draw/50", 0, 0, 40, 30, 50},
        {"draw/35", 0, 0, 40, 30, 35},  // columns reduce to 1, rows to 0
        {"draw/9,9,2,3,9,8", 2, 3, 8, 6, 9},
    };
    for (const Case &c : cases) {
        bind(40, 30);
        ASSERT_EQ(plugin.send(c.command), 1);
        const int32_t result = plugin.draw();
        Surface source = testhost::createSurface(40, 30);
        Surface work = testhost::createSurface(40, 30);
        testhost::paintPicture(source);
        SetStretchBltMode(work.dc, COLORONCOLOR);
        StretchBlt(work.dc, c.x, c.y, c.w / c.block, c.h / c.block, source.dc, c.x, c.y, c.w, c.h, SRCCOPY);
        const BOOL expected =
            StretchBlt(source.dc, c.x, c.y, c.w, c.h, work.dc, c.x, c.y, c.w / c.block, c.h / c.block, SRCCOPY);
        GdiFlush();
        EXPECT_EQ(result, expected) << c.command;
        EXPECT_EQ(drawn(), source.copy()) << c.command;
        testhost::destroySurface(source);
        testhost::destroySurface(work);
    }
}

// Regions reaching out of the window pixelate the part inside it, anchored at its
// top-left corner; regions that miss it change nothing and report success.
TEST_F(HostTest, RegionsAreClippedToWindow) {
    struct Case {
        const char *command;
        int32_t block;
        int32_t x, y, w, h;  // visible part; w == 0: nothing visible
    };
    const Case cases[] = {
        {"draw/4,4,-13,-7,104,38", 4, 0, 0, 100, 37},
        {"draw/4,4,90,30,150,60", 4, 90, 30, 10, 7},
        {"draw/3,3,-1000000000,-1000000000,1000000000,1000000000", 3, 0, 0, 100, 37},
        {"draw/5,5,-50,10,20,20", 5, 0, 10, 21, 11},
        {"draw/4,4,100,0,120,10", 4, 0, 0, 0, 0},
        {"draw/4,4,0,37,10,40", 4, 0, 0, 0, 0},
        {"draw/4,4,20,20,10,30", 4, 0, 0, 0, 0},  // right edge left of left edge
        {"draw/4,4,20,20,19,30", 4, 0, 0, 0, 0},  // width 0
        {"draw/4,4,-2147483648,0,-2147483648,36", 4, 0, 0, 0, 0},
        // The width saturates at 2147483647, so the region ends at x = -1.
        {"draw/3,3,-2147483648,-2147483648,2147483647,2147483647", 3, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        bind(100, 37);
        ASSERT_EQ(plugin.send(c.command), 1);
        const int32_t result = plugin.draw();
        if (c.w == 0) {
            EXPECT_EQ(result, 1) << c.command;
            EXPECT_TRUE(showsPicture()) << c.command;
        } else {
            EXPECT_NE(result, 0) << c.command;
            EXPECT_EQ(drawn(), expectedFrame(c.x, c.y, c.w, c.h, c.block)) << c.command;
            expectConfinedTo(frame, c.x, c.y, c.w, c.h);
        }
        EXPECT_EQ(plugin.timer(), 0) << "the frame ends the animation: " << c.command;
    }
}

TEST_F(HostTest, BlockSizesBelowOneDrawAsOne) {
    bind(48, 20);
    ASSERT_EQ(plugin.send("draw/-2,0"), 1);
    for (int32_t frameNumber = 0; frameNumber < 3; ++frameNumber) {
        EXPECT_NE(plugin.draw(), 0);
        EXPECT_TRUE(showsPicture());
        plugin.timer();
    }
    EXPECT_EQ(plugin.timer(), 0) << "walked -2, -1, 0 and ended at 0";
}

TEST_F(HostTest, AnimationWalksAndEndsOnFrameAtTarget) {
    bind(60, 24);
    ASSERT_EQ(plugin.send("draw/4,1"), 1);
    std::vector<int32_t> widthsSeen;
    int32_t frames = 0;
    do {
        testhost::paintPicture(frame);
        EXPECT_NE(plugin.draw(), 0);
        GdiFlush();
        widthsSeen.push_back(blockWidths(frame, 0, 0, 60).front());
        ++frames;
    } while (plugin.timer() == 1 && frames < 10);
    EXPECT_EQ(widthsSeen, (std::vector<int32_t>{4, 3, 2, 1}));
}

TEST_F(HostTest, DrawAfterAnimationEndedKeepsLastBlockSize) {
    bind(60, 24);
    ASSERT_EQ(plugin.send("draw/8,6"), 1);
    plugin.timer();
    plugin.timer();
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_EQ(plugin.timer(), 0);
    for (int i = 0; i < 2; ++i) {
        testhost::paintPicture(frame);
        EXPECT_NE(plugin.draw(), 0);
        EXPECT_EQ(drawn(), expectedFrame(0, 0, 60, 24, 6));
    }
}

TEST_F(HostTest, WindowSizeIsReadOnceAtInitialize) {
    bind(64, 16);
    hostWindow.width = 16;
    hostWindow.height = 4;
    ASSERT_EQ(plugin.send("draw/4"), 1);
    EXPECT_NE(plugin.draw(), 0);
    hostWindow.width = 64;
    hostWindow.height = 16;
    EXPECT_EQ(drawn(), expectedFrame(0, 0, 64, 16, 4));
}

TEST_F(HostTest, RunningAnimationSurvivesInitialize) {
    bind(32, 16);
    ASSERT_EQ(plugin.send("draw/6,2"), 1);
    ASSERT_EQ(plugin.initialize(), 1);
    EXPECT_EQ(plugin.timer(), 1) << "still running, now at block size 1";
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_EQ(plugin.timer(), 0);
    EXPECT_TRUE(showsPicture());
}

// A host without a frame surface gets 0 and nothing is drawn; binding again works.
TEST_F(HostTest, MissingSurfaceLeavesPluginUnbound) {
    bind(16, 8);
    hostWindow.dc = nullptr;
    EXPECT_EQ(plugin.initialize(), 0);
    ASSERT_EQ(plugin.send("draw/4"), 1);
    EXPECT_EQ(plugin.draw(), 0);
    EXPECT_EQ(plugin.timer(), 1) << "the animation was not ended by a frame";
    EXPECT_TRUE(showsPicture());

    for (const auto &size : {std::pair<int32_t, int32_t>{-5, 8}, {INT32_MAX, INT32_MAX}}) {
        hostWindow.width = size.first;
        hostWindow.height = size.second;
        hostWindow.dc = frame.dc;
        EXPECT_EQ(plugin.initialize(), 0) << size.first << " x " << size.second;
        EXPECT_EQ(plugin.draw(), 0);
    }
    bind(16, 8);
}

// Each Initialize frees the work surface of the one before, so a host that binds
// again and again does not run out of GDI objects.
TEST_F(HostTest, RepeatedInitializeReleasesWorkSurface) {
    bind(16, 8);
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(plugin.initialize(), 1) << "call " << i;
    ASSERT_EQ(plugin.send("draw/4"), 1);
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_EQ(drawn(), expectedFrame(0, 0, 16, 8, 4));
}

// A window too large for the process: GDI cannot make a work surface of its size, or
// (past 2^31 - 1 bytes, as 23171 x 23171 x 4 is) makes one its copies would write
// outside of. Initialize answers 0 and leaves the plug-in unbound: Draw answers 0 and
// writes nothing, Message and Timer go on over the state alone (no frame ends the
// animation), and an Initialize at a size GDI can make binds again.
TEST_F(HostTest, WorkSurfaceGdiCannotMakeLeavesPluginUnbound) {
    const std::pair<int32_t, int32_t> sizes[] = {{40000, 40000}, {23171, 23171}, {100000, 100000},
                                                 {INT32_MAX, 2}, {2, INT32_MAX}, {-40000, -40000}};
    for (const auto &size : sizes) {
        const std::string name = std::to_string(size.first) + " x " + std::to_string(size.second);
        bind(64, 48);
        ASSERT_EQ(plugin.send("draw/6,2"), 1);
        hostWindow.width = size.first;
        hostWindow.height = size.second;
        EXPECT_EQ(plugin.initialize(), 0) << name;
        EXPECT_EQ(plugin.draw(), 0) << name;
        EXPECT_TRUE(showsPicture()) << name;
        ASSERT_EQ(plugin.send("draw/4,1"), 1) << name;
        for (int32_t tick = 0; tick < 5; ++tick) {
            EXPECT_EQ(plugin.draw(), 0) << name;
            EXPECT_EQ(plugin.timer(), 1) << name << ": only a frame drawn ends an animation";
        }
        EXPECT_TRUE(showsPicture()) << name;

        hostWindow.width = 64;
        hostWindow.height = 48;
        ASSERT_EQ(plugin.initialize(), 1) << name;
        ASSERT_EQ(plugin.send("draw/4"), 1);
        EXPECT_NE(plugin.draw(), 0) << name;
        EXPECT_EQ(drawn(), expectedFrame(0, 0, 64, 48, 4)) << name;
    }
}

// A window larger than the host's surface, whose work surface GDI does make: frames
// change the surface only, as the platform clips the two copies, and the surface made
// just after the host's keeps every pixel.
TEST_F(HostTest, WindowLargerThanSurfaceWritesOnlyTheSurface) {
    bind(64, 48);
    Surface neighbour = testhost::createSurface(64, 48);
    ASSERT_NE(neighbour.dc, nullptr);
    testhost::paintPicture(neighbour);
    hostWindow.width = 2000;
    hostWindow.height = 1500;
    ASSERT_EQ(plugin.initialize(), 1);
    struct Case {
        const char *command;
        int32_t block, x, y, w, h;  // the region, inside the window
    };
    const Case cases[] = {
        {"draw/8", 8, 0, 0, 2000, 1500},
        {"draw/3,3,40,30,1999,1499", 3, 40, 30, 1960, 1470},
        {"draw/700", 700, 0, 0, 2000, 1500},
    };
    for (const Case &c : cases) {
        const char *command = c.command;
        testhost::paintPicture(frame);
        ASSERT_EQ(plugin.send(command), 1);
        const int32_t result = plugin.draw();

        Surface source = testhost::createSurface(64, 48);
        Surface work = testhost::createSurface(2000, 1500);
        testhost::paintPicture(source);
        SetStretchBltMode(work.dc, COLORONCOLOR);
        SetStretchBltMode(source.dc, COLORONCOLOR);
        StretchBlt(work.dc, c.x, c.y, c.w / c.block, c.h / c.block, source.dc, c.x, c.y, c.w, c.h, SRCCOPY);
        const BOOL expectedResult =
            StretchBlt(source.dc, c.x, c.y, c.w, c.h, work.dc, c.x, c.y, c.w / c.block, c.h / c.block, SRCCOPY);
        GdiFlush();
        const std::vector<uint32_t> expected = source.copy();
        testhost::destroySurface(source);
        testhost::destroySurface(work);
        EXPECT_EQ(result != 0, expectedResult != 0) << command;
        EXPECT_EQ(drawn(), expected) << command;
        std::vector<uint32_t> untouched = neighbour.copy();
        testhost::paintPicture(neighbour);
        EXPECT_EQ(untouched, neighbour.copy()) << command;
    }
    testhost::destroySurface(neighbour);
}

// A bottom-up DIB section (positive height, as most Windows code makes them) gives
// the same frames as a top-down one.
TEST_F(HostTest, BottomUpSurfaceGivesSameFrames) {
    struct Case {
        const char *command;
        int32_t x, y, w, h, block;
    };
    const Case cases[] = {
        {"draw/4", 0, 0, 60, 24, 4},
        {"draw/7,1,3,2,50,20", 3, 2, 48, 19, 7},
        {"draw/5,1,-4,10,30,40", 0, 10, 31, 14, 5},
    };
    for (const Case &c : cases) {
        bind(60, 24, true);
        ASSERT_EQ(plugin.send(c.command), 1);
        EXPECT_NE(plugin.draw(), 0) << c.command;
        EXPECT_EQ(drawn(), expectedFrame(c.x, c.y, c.w, c.h, c.block)) << c.command;
        expectConfinedTo(frame, c.x, c.y, c.w, c.h);
    }
}

struct HostModeCase {
    const char *name;
    int mode;
};

void PrintTo(const HostModeCase &c, std::ostream *out) { *out << c.name; }

class HostDcModeTest : public HostTest, public testing::WithParamInterface<HostModeCase> {};

// Whatever stretch mode the host keeps on its DC for its own drawing, frames show
// blocks (HALFTONE would blend them), and the host finds its mode as it left it.
TEST_P(HostDcModeTest, BlocksStayBlocksAndModeIsKept) {
    bind(64, 16);
    ASSERT_NE(SetStretchBltMode(frame.dc, GetParam().mode), 0);
    ASSERT_EQ(plugin.send("draw/4"), 1);
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_EQ(GetStretchBltMode(frame.dc), GetParam().mode);
    EXPECT_EQ(drawn(), expectedFrame(0, 0, 64, 16, 4));
    EXPECT_EQ(blockWidths(frame, 0, 0, 64), std::vector<int32_t>(16, 4));
}

const HostModeCase hostModes[] = {
    {"BlackOnWhite", BLACKONWHITE},
    {"WhiteOnBlack", WHITEONBLACK},
    {"ColorOnColor", COLORONCOLOR},
    {"Halftone", HALFTONE},
};

INSTANTIATE_TEST_SUITE_P(Modes, HostDcModeTest, testing::ValuesIn(hostModes),
                         [](const testing::TestParamInfo<HostModeCase> &info) { return std::string(info.param.name); });

// The DCs and bitmaps the process holds: the stand-in counts them; Windows counts GDI
// objects (Wine answers 0, which leaves the comparison to the native run).
uint32_t liveObjects() {
#ifdef _WIN32
    return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
#else
    return PixelateWin32LiveObjects();
#endif
}

// A window of no pixels (a minimised window reports 0 x 0) binds with nothing to draw:
// Initialize answers 1, Draw answers 1 and writes nothing, whatever the region, and a
// command's animation still ends after its frames; repeated, it makes nothing that
// lingers, and the next Initialize at a real size draws again.
TEST_F(HostTest, EmptyWindowBindsWithNothingToDraw) {
    const std::pair<int32_t, int32_t> sizes[] = {{0, 0}, {0, 8}, {16, 0}};
    for (const auto &size : sizes) {
        const std::string name = std::to_string(size.first) + " x " + std::to_string(size.second);
        bind(16, 8);
        hostWindow.width = size.first;
        hostWindow.height = size.second;
        const uint32_t objectsBefore = liveObjects();
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(plugin.initialize(), 1) << name << ", call " << i;
        EXPECT_LE(liveObjects(), objectsBefore) << name << ": each Initialize frees what the one before made";
        for (const char *command : {"draw/4,1", "draw/4,1,0,0,15,7"}) {
            ASSERT_EQ(plugin.send(command), 1) << name;
            int32_t frames = 0;
            do {
                EXPECT_EQ(plugin.draw(), 1) << name << ": " << command;
                ++frames;
            } while (plugin.timer() == 1 && frames < 10);
            EXPECT_EQ(frames, 4) << name << ": " << command;
        }
        EXPECT_TRUE(showsPicture()) << name;

        hostWindow.width = 16;
        hostWindow.height = 8;
        ASSERT_EQ(plugin.initialize(), 1) << name;
        ASSERT_EQ(plugin.send("draw/4"), 1);
        EXPECT_NE(plugin.draw(), 0) << name;
        EXPECT_EQ(drawn(), expectedFrame(0, 0, 16, 8, 4)) << name;
    }
}

// A memory DC whose surface is not selected yet holds GDI's 1 x 1 default bitmap:
// Initialize refuses it (a work surface in that format would blacken every frame)
// and binds once it is called again after the selection.
TEST_F(HostTest, SurfaceSelectedAfterInitializeIsBoundByInitializeAgain) {
    testhost::destroySurface(frame);
    void *bits = nullptr;
    frame.bitmap = testhost::createDib(16, 8, false, &bits);
    frame.dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(frame.bitmap, nullptr);
    ASSERT_NE(frame.dc, nullptr);
    frame.pixels = static_cast<uint32_t *>(bits);
    frame.width = 16;
    frame.height = 8;
    hostWindow = {16, 8, frame.dc};
    EXPECT_EQ(plugin.initialize(), 0);

    ASSERT_NE(SelectObject(frame.dc, frame.bitmap), nullptr);
    testhost::paintPicture(frame);
    ASSERT_EQ(plugin.send("draw/1"), 1);
    EXPECT_EQ(plugin.draw(), 0) << "unbound until Initialize comes after the selection";
    EXPECT_TRUE(showsPicture());

    ASSERT_EQ(plugin.initialize(), 1);
    ASSERT_EQ(plugin.send("draw/4"), 1);
    EXPECT_NE(plugin.draw(), 0);
    EXPECT_EQ(drawn(), expectedFrame(0, 0, 16, 8, 4));
}

#ifdef _WIN32
// Window DCs hold no bitmap of the host's and bind as before: the screen's DC always,
// and where there is a display, a window's DC draws blocks (read back through a copy
// into a DIB section).
TEST_F(HostTest, WindowDcBinds) {
    bind(64, 16);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    hostWindow.dc = screen;
    EXPECT_EQ(plugin.initialize(), 1);
    ReleaseDC(nullptr, screen);

    HWND window = CreateWindowA("STATIC", "pixelate", WS_POPUP | WS_VISIBLE, 0, 0, 64, 16, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) return;  // no display
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    hostWindow.dc = dc;
    EXPECT_EQ(plugin.initialize(), 1);
    ASSERT_NE(BitBlt(dc, 0, 0, 64, 16, frame.dc, 0, 0, SRCCOPY), 0);
    ASSERT_EQ(plugin.send("draw/4"), 1);
    EXPECT_NE(plugin.draw(), 0);
    ASSERT_NE(BitBlt(frame.dc, 0, 0, 64, 16, dc, 0, 0, SRCCOPY), 0);
    GdiFlush();
    for (int32_t y = 0; y < 16; y += 5) EXPECT_EQ(blockWidths(frame, 0, y, 64), std::vector<int32_t>(16, 4));
    ReleaseDC(window, dc);
    DestroyWindow(window);
}
#endif

}  // namespace
