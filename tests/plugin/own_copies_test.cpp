// Draw's own copies against a host's own two StretchBlt calls, on every kind of DIB
// section and DC state: the frames must be byte for byte the same whichever road Draw
// takes, and Draw must take its own copies exactly where the surface allows them. The
// road shows in the StretchBlt calls the plug-in makes into the host's DC (one on GDI's
// road, none on its own), counted by a wrapper of StretchBlt: in the plug-in's import
// table on Windows; on Linux by the executable's own definition of the stand-in's
// link-time name for StretchBlt, which comes before the stand-in's for the plug-in too.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "test_host.h"

using testhost::hostWindow;

namespace {

HDC watchedDc = nullptr;
int stretchesIntoWatched = 0;

using StretchBltFn = BOOL(WINAPI *)(HDC, int, int, int, int, HDC, int, int, int, int, DWORD);
StretchBltFn realStretchBlt = nullptr;

// A GDI that maps sizes by another rule than GDI's, for the plug-in's copies and the
// host's alike: destination offset i of an axis of s source and d destination pixels
// takes source offset floor(i * s / d), in scaled COLORONCOLOR copies between two
// surfaces, made of one-pixel copies.
bool otherSampling = false;

bool sampledOtherwise(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh) {
    if (!otherSampling || dest == src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || (w == sw && h == sh) ||
        GetStretchBltMode(dest) != COLORONCOLOR) {
        return false;
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            realStretchBlt(dest, x + i, y + j, 1, 1, src, sx + int(int64_t{i} * sw / w), sy + int(int64_t{j} * sh / h),
                           1, 1, SRCCOPY);
    return true;
}

BOOL WINAPI countingStretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                               DWORD rop) {
    if (dest != nullptr && dest == watchedDc) ++stretchesIntoWatched;
    if (rop == SRCCOPY && sampledOtherwise(dest, x, y, w, h, src, sx, sy, sw, sh)) return TRUE;
    return realStretchBlt(dest, x, y, w, h, src, sx, sy, sw, sh, rop);
}

#ifdef _WIN32
// Points the plug-in's import of gdi32's StretchBlt at the counting wrapper.
bool watchPluginStretchBlt(HMODULE module) {
    auto *base = reinterpret_cast<uint8_t *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto *d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); d->Name != 0; ++d) {
        if (_stricmp(reinterpret_cast<const char *>(base + d->Name), "gdi32.dll") != 0) continue;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), "StretchBlt") != 0) continue;
            DWORD was = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was)) return false;
            realStretchBlt = reinterpret_cast<StretchBltFn>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&countingStretchBlt);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
            return true;
        }
    }
    return false;
}
#else
bool watchPluginStretchBlt(HMODULE) {
    realStretchBlt = reinterpret_cast<StretchBltFn>(dlsym(RTLD_NEXT, "pixelate_win32_StretchBlt"));
    return realStretchBlt != nullptr;
}
#endif

}  // namespace

#ifndef _WIN32
// Defined under the stand-in's link-time name (the declaration in windows.h gives it).
extern "C" __attribute__((visibility("default"))) BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src,
                                                                  int sx, int sy, int sw, int sh, DWORD rop) {
    return countingStretchBlt(dest, x, y, w, h, src, sx, sy, sw, sh, rop);
}
#endif

namespace {

testhost::Plugin plugin;

// A DIB section of any depth in a memory DC; 8-bit ones get a colour table with repeated
// colours, so that a copy that went through colours rather than indices would show.
struct DibSurface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint8_t *bits = nullptr;
    int32_t width = 0, height = 0, depth = 0;
    bool bottomUp = false;

    int64_t rowBytes() const { return (int64_t{width} * depth + 31) / 32 * 4; }
    // The picture's rows from the top, padding left out.
    std::vector<uint8_t> picture() const {
        GdiFlush();
        std::vector<uint8_t> out;
        const int64_t used = int64_t{width} * depth / 8;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t *row = bits + (bottomUp ? height - 1 - y : y) * rowBytes();
            out.insert(out.end(), row, row + used);
        }
        return out;
    }
    // Every byte differs from its neighbours' in both directions.
    void paint() const {
        GdiFlush();
        for (int32_t y = 0; y < height; ++y) {
            uint8_t *row = bits + (bottomUp ? height - 1 - y : y) * rowBytes();
            for (int64_t i = 0; i < int64_t{width} * depth / 8; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 31 + 1);
        }
    }
    void destroy() {
        if (dc != nullptr) DeleteDC(dc);
        if (bitmap != nullptr) DeleteObject(bitmap);
        *this = DibSurface{};
    }
};

DibSurface makeDib(int32_t width, int32_t height, int32_t depth, bool bottomUp) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info;
    std::memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = bottomUp ? height : -height;
    info.header.biPlanes = 1;
    // 565: 16 bits, five red, six green and five blue ones, as bit fields.
    const bool bitFields = depth == 565;
    depth = bitFields ? 16 : depth;
    info.header.biBitCount = static_cast<WORD>(depth);
    info.header.biCompression = bitFields ? BI_BITFIELDS : BI_RGB;
    for (int i = 0; i < 256; ++i) {
        const BYTE level = static_cast<BYTE>((i % 37) * 7);
        info.colours[i] = RGBQUAD{level, static_cast<BYTE>(255 - level), level, 0};
    }
    if (bitFields) {
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(info.colours, masks, sizeof masks);
    }
    DibSurface s;
    void *bits = nullptr;
    s.bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    s.dc = CreateCompatibleDC(nullptr);
    if (s.bitmap == nullptr || bits == nullptr || s.dc == nullptr || SelectObject(s.dc, s.bitmap) == nullptr) {
        s.destroy();
        return s;
    }
    s.bits = static_cast<uint8_t *>(bits);
    s.width = width;
    s.height = height;
    s.depth = depth;
    s.bottomUp = bottomUp;
    return s;
}

// The host DC's state: plain, clipped around or across the region, or mapped otherwise
// (an origin, right-to-left, the advanced graphics mode, a world transform left in place
// after the DC went back to the compatible mode, a scaling mapping mode).
enum class DcState {
    plain,
    clipAround,
    clipAcross,
    viewportOrigin,
    windowOrigin,
    mirrored,
    advancedMode,
    worldTransform,
    mappingMode
};

struct Case {
    const char *name;
    int32_t depth;
    bool bottomUp;
    int32_t width, height;  // the surface's and the window's
    const char *command;    // draws at its first block size
    int32_t x, y, w, h, block;  // the visible region and the block it is drawn at
    DcState dcState;
    bool ownCopies;  // the road Draw must take
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

const Case cases[] = {
    {"depth32_topdown_whole", 32, false, 64, 48, "draw/4", 0, 0, 64, 48, 4, DcState::plain, true},
    {"depth32_bottomup_region", 32, true, 61, 37, "draw/7,1,3,2,50,20", 3, 2, 48, 19, 7, DcState::plain, true},
    {"depth32_region_past_window", 32, false, 61, 37, "draw/5,1,-4,10,30,40", 0, 10, 31, 27, 5, DcState::plain, true},
    {"depth32_block_3_odd", 32, true, 67, 43, "draw/3", 0, 0, 67, 43, 3, DcState::plain, true},
    {"depth32_block_past_region", 32, false, 61, 37, "draw/40,1,3,2,20,40", 3, 2, 18, 35, 40, DcState::plain, false},
    {"depth32_block_region_height", 32, false, 61, 37, "draw/20,1,3,2,50,21", 3, 2, 48, 20, 20, DcState::plain, true},
    {"depth32_clip_around", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, DcState::clipAround, true},
    {"depth32_clip_across", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, DcState::clipAcross, false},
    {"depth32_viewport_origin", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, DcState::viewportOrigin, false},
    {"depth32_mirrored_layout", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, DcState::mirrored, false},
    {"depth32_advanced_mode", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, DcState::advancedMode, false},
    {"depth24_topdown", 24, false, 61, 37, "draw/5", 0, 0, 61, 37, 5, DcState::plain, true},
    {"depth24_bottomup_region", 24, true, 61, 37, "draw/7,1,3,2,50,20", 3, 2, 48, 19, 7, DcState::plain, true},
    {"depth16_topdown", 16, false, 61, 37, "draw/2", 0, 0, 61, 37, 2, DcState::plain, true},
    {"depth16_bottomup_region", 16, true, 63, 39, "draw/9,1,5,3,60,30", 5, 3, 56, 28, 9, DcState::plain, true},
    {"depth16_565_bitfields", 565, false, 63, 39, "draw/3,1,5,3,60,30", 5, 3, 56, 28, 3, DcState::plain, true},
    {"depth8_topdown", 8, false, 61, 37, "draw/4", 0, 0, 61, 37, 4, DcState::plain, true},
    {"depth8_bottomup_region", 8, true, 61, 37, "draw/7,1,3,2,50,20", 3, 2, 48, 19, 7, DcState::plain, true},
    {"depth4_stays_with_gdi", 4, false, 64, 48, "draw/4", 0, 0, 64, 48, 4, DcState::plain, false},
};

// Draws a frame; how many StretchBlt calls the plug-in made into dc meanwhile (one on
// GDI's road, none on its own) and Draw's result.
struct Drawn {
    int stretches;
    int32_t result;
};

Drawn drawWatching(HDC dc) {
    watchedDc = dc;
    stretchesIntoWatched = 0;
    const int32_t result = plugin.draw();
    watchedDc = nullptr;
    return Drawn{stretchesIntoWatched, result};
}

// Once for every suite: the plug-in is loaded and the wrapper put in place once.
void loadWatchedPlugin() {
    if (plugin.module != nullptr) return;
    plugin = testhost::loadPlugin(testhost::pluginBesideExecutable());
    ASSERT_NE(plugin.module, nullptr);
    ASSERT_TRUE(watchPluginStretchBlt(static_cast<HMODULE>(plugin.module)));
}

class OwnCopiesTest : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { loadWatchedPlugin(); }
};

// The case's DC state on the host's DC (Windows only: the stand-in's DCs are always
// plain), and the plain state put back.
void applyDcState(HDC dc, const Case &c) {
#ifdef _WIN32
    HRGN clip = nullptr;
    if (c.dcState == DcState::clipAround) clip = CreateRectRgn(c.x - 1, c.y, c.x + c.w + 2, c.y + c.h);
    if (c.dcState == DcState::clipAcross) clip = CreateRectRgn(c.x + 2, c.y, c.x + c.w, c.y + c.h - 3);
    if (clip != nullptr) {
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
    }
    if (c.dcState == DcState::viewportOrigin) SetViewportOrgEx(dc, 3, 2, nullptr);
    if (c.dcState == DcState::windowOrigin) SetWindowOrgEx(dc, -4, -1, nullptr);
    if (c.dcState == DcState::mirrored) SetLayout(dc, LAYOUT_RTL);
    if (c.dcState == DcState::advancedMode) SetGraphicsMode(dc, GM_ADVANCED);
    if (c.dcState == DcState::worldTransform) {
        const XFORM shift{1, 0, 0, 1, 3, 2};
        SetGraphicsMode(dc, GM_ADVANCED);
        SetWorldTransform(dc, &shift);
        SetGraphicsMode(dc, GM_COMPATIBLE);
    }
    if (c.dcState == DcState::mappingMode) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1, 1, nullptr);
        SetViewportExtEx(dc, 2, 2, nullptr);
    }
#else
    (void)dc;
    (void)c;
#endif
}

void makePlain(HDC dc) {
#ifdef _WIN32
    // Right-to-left set MM_ANISOTROPIC: the layout goes back first, then the mapping mode.
    SetLayout(dc, 0);
    SelectClipRgn(dc, nullptr);
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dc, GM_COMPATIBLE);
#else
    (void)dc;
#endif
}

// A host's own pair of copies on a surface like the host's, through GDI.
std::vector<uint8_t> framesOfHostCopies(const Case &c) {
    DibSurface host = makeDib(c.width, c.height, c.depth, c.bottomUp);
    host.paint();
    applyDcState(host.dc, c);
    const HDC work = CreateCompatibleDC(host.dc);
    const HBITMAP workBitmap = CreateCompatibleBitmap(host.dc, c.width, c.height);
    SelectObject(work, workBitmap);
    SetStretchBltMode(work, COLORONCOLOR);
    SetStretchBltMode(host.dc, COLORONCOLOR);
    const int32_t rw = c.w / c.block, rh = c.h / c.block;
    StretchBlt(work, c.x, c.y, rw, rh, host.dc, c.x, c.y, c.w, c.h, SRCCOPY);
    StretchBlt(host.dc, c.x, c.y, c.w, c.h, work, c.x, c.y, rw, rh, SRCCOPY);
    std::vector<uint8_t> frame = host.picture();
    DeleteDC(work);
    DeleteObject(workBitmap);
    host.destroy();
    return frame;
}

TEST_P(OwnCopiesTest, FrameIsTheHostsOwnCopies) {
    const Case &c = GetParam();
    DibSurface host = makeDib(c.width, c.height, c.depth, c.bottomUp);
#ifndef _WIN32
    if (host.dc == nullptr) GTEST_SKIP() << "the stand-in makes 32-bit DIB sections only";
    if (c.dcState != DcState::plain) GTEST_SKIP() << "the stand-in has no clip regions";
#endif
    ASSERT_NE(host.dc, nullptr);
    host.paint();
    applyDcState(host.dc, c);
    hostWindow = testhost::HostWindow{c.width, c.height, host.dc};
    ASSERT_EQ(plugin.initialize(), 1);
    ASSERT_EQ(plugin.send(c.command), 1);
    host.paint();
    const Drawn drawn = drawWatching(host.dc);
    EXPECT_NE(drawn.result, 0);
    EXPECT_EQ(drawn.stretches, c.ownCopies ? 0 : 1) << (c.ownCopies ? "GDI's road taken" : "own copies taken");
    std::vector<uint8_t> frame = host.picture();
    hostWindow.dc = nullptr;
    host.destroy();
    EXPECT_EQ(frame, framesOfHostCopies(c));
}

INSTANTIATE_TEST_SUITE_P(Surfaces, OwnCopiesTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Whatever state the host's DC is in when it calls Initialize, and whatever its surface
// holds then (nothing yet, one colour, a picture), the frame is GDI's, and Draw takes its
// own copies wherever the DC is plain at Draw.
enum class Content { zeroed, uniform, painted };
struct StateCase {
    DcState atInitialize, atDraw;
    Content content;
    bool bottomUp;
};

std::string dcStateName(DcState state) {
    static const char *const names[] = {"plain",   "clipAround",   "clipAcross",     "viewportOrigin", "windowOrigin",
                                        "mirrored", "advancedMode", "worldTransform", "mappingMode"};
    return names[static_cast<int>(state)];
}

std::string stateCaseName(const StateCase &s) {
    static const char *const contents[] = {"zeroed", "uniform", "painted"};
    return "initialize_" + dcStateName(s.atInitialize) + "_draw_" + dcStateName(s.atDraw) + "_" +
           contents[static_cast<int>(s.content)] + (s.bottomUp ? "_bottomup" : "_topdown");
}

void PrintTo(const StateCase &s, std::ostream *out) { *out << stateCaseName(s); }

std::vector<StateCase> stateCases() {
#ifdef _WIN32
    const DcState states[] = {DcState::plain,    DcState::clipAcross,     DcState::viewportOrigin,
                              DcState::windowOrigin, DcState::mirrored, DcState::worldTransform,
                              DcState::mappingMode};
#else
    const DcState states[] = {DcState::plain};
#endif
    std::vector<StateCase> all;
    for (DcState atInitialize : states)
        for (DcState atDraw : states)
            for (Content content : {Content::zeroed, Content::uniform, Content::painted})
                for (bool bottomUp : {false, true}) all.push_back(StateCase{atInitialize, atDraw, content, bottomUp});
    return all;
}

class DcStateTest : public testing::TestWithParam<StateCase> {
protected:
    static void SetUpTestSuite() { loadWatchedPlugin(); }
};

TEST_P(DcStateTest, FrameIsGdisAndOwnCopiesWhereThePlainDcAllows) {
    const StateCase &s = GetParam();
    const Case c{"", 32, s.bottomUp, 64, 48, "draw/4,4,5,5,44,20", 5, 5, 40, 16, 4, s.atDraw,
                 s.atDraw == DcState::plain};
    DibSurface host = makeDib(c.width, c.height, c.depth, c.bottomUp);
    ASSERT_NE(host.dc, nullptr);
    if (s.content == Content::uniform) std::memset(host.bits, 0x5a, size_t(host.rowBytes() * host.height));
    if (s.content == Content::painted) host.paint();
    Case atInitialize = c;
    atInitialize.dcState = s.atInitialize;
    applyDcState(host.dc, atInitialize);
    hostWindow = testhost::HostWindow{c.width, c.height, host.dc};
    ASSERT_EQ(plugin.initialize(), 1);
    makePlain(host.dc);
    ASSERT_EQ(plugin.send(c.command), 1);
    host.paint();
    applyDcState(host.dc, c);
    EXPECT_EQ(drawWatching(host.dc).stretches, c.ownCopies ? 0 : 1)
        << (c.ownCopies ? "GDI's road taken" : "own copies taken");
    std::vector<uint8_t> frame = host.picture();
    hostWindow.dc = nullptr;
    host.destroy();
    EXPECT_EQ(frame, framesOfHostCopies(c));
}

INSTANTIATE_TEST_SUITE_P(States, DcStateTest, testing::ValuesIn(stateCases()),
                         [](const testing::TestParamInfo<StateCase> &info) { return stateCaseName(info.param); });

// A surface selected into the host's DC after Initialize goes through GDI, frames unchanged.
TEST_F(OwnCopiesTest, SurfaceSelectedAfterInitializeStaysWithGdi) {
    DibSurface host = makeDib(40, 30, 32, false);
    void *bits = nullptr;
    const HBITMAP other = testhost::createDib(40, 30, false, &bits);
    ASSERT_NE(other, nullptr);
    hostWindow = testhost::HostWindow{40, 30, host.dc};
    ASSERT_EQ(plugin.initialize(), 1);
    ASSERT_NE(SelectObject(host.dc, other), nullptr);
    ASSERT_EQ(plugin.send("draw/4"), 1);
    const Drawn drawn = drawWatching(host.dc);
    EXPECT_NE(drawn.result, 0);
    EXPECT_EQ(drawn.stretches, 1);
    hostWindow.dc = nullptr;
    SelectObject(host.dc, host.bitmap);
    host.destroy();
    DeleteObject(other);
}

#ifndef _WIN32
// A GDI that maps sizes by another rule than ours: the frames follow that GDI, and
// differ from what our rule would draw.
TEST_F(OwnCopiesTest, FramesFollowAGdiThatSamplesOtherwise) {
    const Case c{"other", 32, false, 61, 37, "draw/7,1,3,2,50,20", 3, 2, 48, 19, 7, DcState::plain, true};
    const std::vector<uint8_t> ours = framesOfHostCopies(c);
    otherSampling = true;
    const std::vector<uint8_t> others = framesOfHostCopies(c);
    ASSERT_NE(others, ours);
    DibSurface host = makeDib(c.width, c.height, c.depth, c.bottomUp);
    hostWindow = testhost::HostWindow{c.width, c.height, host.dc};
    ASSERT_EQ(plugin.initialize(), 1);
    ASSERT_EQ(plugin.send(c.command), 1);
    host.paint();
    const Drawn drawn = drawWatching(host.dc);
    otherSampling = false;
    EXPECT_NE(drawn.result, 0);
    EXPECT_EQ(drawn.stretches, 0);
    EXPECT_EQ(host.picture(), others);
    hostWindow.dc = nullptr;
    host.destroy();
}
#endif

}  // namespace
