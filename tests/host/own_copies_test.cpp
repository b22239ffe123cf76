// Draw's own copies against a host's own two StretchBlt calls, on every kind of DIB
// section and DC state: the frames must be byte for byte the same whichever road Draw
// takes, and Draw must take its own copies exactly where the surface allows them. The
// road shows in the StretchBlt calls the plug-in makes into the host's DC (one on GDI's
// road, none on its own), counted by a wrapper of StretchBlt: in the plug-in's import
// table on Windows, by the executable's own definition on Linux.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>

#include <pixelate_win32.h>
#endif

#include "test_host.h"

using testhost::hostWindow;

namespace {

HDC watchedDc = nullptr;
int stretchesIntoWatched = 0;

using StretchBltFn = BOOL(WINAPI *)(HDC, int, int, int, int, HDC, int, int, int, int, DWORD);
StretchBltFn realStretchBlt = nullptr;

BOOL WINAPI countingStretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                               DWORD rop) {
    if (dest != nullptr && dest == watchedDc) ++stretchesIntoWatched;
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
    realStretchBlt = reinterpret_cast<StretchBltFn>(dlsym(RTLD_NEXT, "StretchBlt"));
    return realStretchBlt != nullptr;
}
#endif

}  // namespace

#ifndef _WIN32
// The executable's StretchBlt comes before the stand-in's for the plug-in too.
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

// The host DC's state: plain, clipped around or across the region, or mapped otherwise.
enum class Clip { none, aroundRegion, acrossRegion, viewportOrigin, mirrored, advancedMode };

struct Case {
    const char *name;
    int32_t depth;
    bool bottomUp;
    int32_t width, height;  // the surface's and the window's
    const char *command;    // draws at its first block size
    int32_t x, y, w, h, block;  // the visible region and the block it is drawn at
    Clip clip;
    bool ownCopies;  // the road Draw must take
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

const Case cases[] = {
    {"depth32_topdown_whole", 32, false, 64, 48, "draw/4", 0, 0, 64, 48, 4, Clip::none, true},
    {"depth32_bottomup_region", 32, true, 61, 37, "draw/7,1,3,2,50,20", 3, 2, 48, 19, 7, Clip::none, true},
    {"depth32_region_past_window", 32, false, 61, 37, "draw/5,1,-4,10,30,40", 0, 10, 31, 27, 5, Clip::none, true},
    {"depth32_block_3_odd", 32, true, 67, 43, "draw/3", 0, 0, 67, 43, 3, Clip::none, true},
    {"depth32_block_past_region", 32, false, 61, 37, "draw/40,1,3,2,20,40", 3, 2, 18, 35, 40, Clip::none, false},
    {"depth32_block_region_height", 32, false, 61, 37, "draw/20,1,3,2,50,21", 3, 2, 48, 20, 20, Clip::none, true},
    {"depth32_clip_around", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, Clip::aroundRegion, true},
    {"depth32_clip_across", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, Clip::acrossRegion, false},
    {"depth32_viewport_origin", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, Clip::viewportOrigin, false},
    {"depth32_mirrored_layout", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, Clip::mirrored, false},
    {"depth32_advanced_mode", 32, false, 64, 48, "draw/6,1,5,5,40,40", 5, 5, 36, 36, 6, Clip::advancedMode, false},
    {"depth24_topdown", 24, false, 61, 37, "draw/5", 0, 0, 61, 37, 5, Clip::none, true},
    {"depth24_bottomup_region", 24, true, 61, 37, "draw/7,1,3,2,50,20", 3, 2, 48, 19, 7, Clip::none, true},
    {"depth16_topdown", 16, false, 61, 37, "draw/2", 0, 0, 61, 37, 2, Clip::none, true},
    {"depth16_bottomup_region", 16, true, 63, 39, "draw/9,1,5,3,60,30", 5, 3, 56, 28, 9, Clip::none, true},
    {"depth16_565_bitfields", 565, false, 63, 39, "draw/3,1,5,3,60,30", 5, 3, 56, 28, 3, Clip::none, true},
    {"depth8_topdown", 8, false, 61, 37, "draw/4", 0, 0, 61, 37, 4, Clip::none, true},
    {"depth8_bottomup_region", 8, true, 61, 37, "draw/7,1,3,2,50,20", 3, 2, 48, 19, 7, Clip::none, true},
    {"depth4_stays_with_gdi", 4, false, 64, 48, "draw/4", 0, 0, 64, 48, 4, Clip::none, false},
};

class OwnCopiesTest : public testing::TestWithParam<Case> {
protected:
    // Once for every suite of the fixture: the wrapper is put in place once.
    static void SetUpTestSuite() {
        if (plugin.module != nullptr) return;
        plugin = testhost::loadPlugin(testhost::pluginBesideExecutable());
        ASSERT_NE(plugin.module, nullptr);
        ASSERT_TRUE(watchPluginStretchBlt(static_cast<HMODULE>(plugin.module)));
    }
};

// The case's clip region on the host's DC (Windows only: the stand-in has none).
void applyClip(const DibSurface &host, const Case &c) {
#ifdef _WIN32
    HRGN clip = nullptr;
    if (c.clip == Clip::aroundRegion) clip = CreateRectRgn(c.x - 1, c.y, c.x + c.w + 2, c.y + c.h);
    if (c.clip == Clip::acrossRegion) clip = CreateRectRgn(c.x + 2, c.y, c.x + c.w, c.y + c.h - 3);
    if (clip != nullptr) {
        SelectClipRgn(host.dc, clip);
        DeleteObject(clip);
    }
    if (c.clip == Clip::viewportOrigin) SetViewportOrgEx(host.dc, 3, 2, nullptr);
    if (c.clip == Clip::mirrored) SetLayout(host.dc, LAYOUT_RTL);
    if (c.clip == Clip::advancedMode) SetGraphicsMode(host.dc, GM_ADVANCED);
#else
    (void)host;
    (void)c;
#endif
}

// A host's own pair of copies on a surface like the host's, through GDI.
std::vector<uint8_t> framesOfHostCopies(const Case &c) {
    DibSurface host = makeDib(c.width, c.height, c.depth, c.bottomUp);
    host.paint();
    applyClip(host, c);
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
    if (c.clip != Clip::none) GTEST_SKIP() << "the stand-in has no clip regions";
#endif
    ASSERT_NE(host.dc, nullptr);
    host.paint();
    applyClip(host, c);
    hostWindow = testhost::HostWindow{c.width, c.height, host.dc};
    ASSERT_EQ(plugin.initialize(), 1);
    ASSERT_EQ(plugin.send(c.command), 1);
    host.paint();
    watchedDc = host.dc;
    stretchesIntoWatched = 0;
    EXPECT_NE(plugin.draw(), 0);
    watchedDc = nullptr;
    EXPECT_EQ(stretchesIntoWatched, c.ownCopies ? 0 : 1) << (c.ownCopies ? "GDI's road taken" : "own copies taken");
    std::vector<uint8_t> frame = host.picture();
    hostWindow.dc = nullptr;
    host.destroy();
    EXPECT_EQ(frame, framesOfHostCopies(c));
}

INSTANTIATE_TEST_SUITE_P(Surfaces, OwnCopiesTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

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
    watchedDc = host.dc;
    stretchesIntoWatched = 0;
    EXPECT_NE(plugin.draw(), 0);
    watchedDc = nullptr;
    EXPECT_EQ(stretchesIntoWatched, 1);
    hostWindow.dc = nullptr;
    SelectObject(host.dc, host.bitmap);
    host.destroy();
    DeleteObject(other);
}

#ifndef _WIN32
// A GDI that maps sizes by another rule than ours: the frames follow that GDI, and
// differ from what our rule would draw.
TEST_F(OwnCopiesTest, FramesFollowAGdiThatSamplesOtherwise) {
    const Case c{"other", 32, false, 61, 37, "draw/7,1,3,2,50,20", 3, 2, 48, 19, 7, Clip::none, true};
    const std::vector<uint8_t> ours = framesOfHostCopies(c);
    PixelateWin32UseOtherSampling(1);
    const std::vector<uint8_t> others = framesOfHostCopies(c);
    ASSERT_NE(others, ours);
    DibSurface host = makeDib(c.width, c.height, c.depth, c.bottomUp);
    hostWindow = testhost::HostWindow{c.width, c.height, host.dc};
    ASSERT_EQ(plugin.initialize(), 1);
    ASSERT_EQ(plugin.send(c.command), 1);
    host.paint();
    watchedDc = host.dc;
    stretchesIntoWatched = 0;
    EXPECT_NE(plugin.draw(), 0);
    watchedDc = nullptr;
    PixelateWin32UseOtherSampling(0);
    EXPECT_EQ(stretchesIntoWatched, 0);
    EXPECT_EQ(host.picture(), others);
    hostWindow.dc = nullptr;
    host.destroy();
}
#endif

}  // namespace
