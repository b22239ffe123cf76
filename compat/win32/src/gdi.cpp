// GDI memory surfaces: device contexts holding one selected 32-bit bitmap each.
#include <stdlib.h>
#include <string.h>

#include <atomic>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <pixelate_win32.h>
#include <windows.h>

#include "scaler.h"

struct PixelateWin32Bitmap {
    uint32_t magic;
    int32_t width;
    int32_t height;
    uint32_t *pixels;     // rows of width pixels, in memory order
    bool bottomUp;        // the last row in memory is the picture's top row
    bool dibSection;      // made by CreateDIBSection, or compatible with a DC holding one
    HDC selectedInto;     // a bitmap lives in at most one DC at a time
};

struct PixelateWin32Dc {
    uint32_t magic;
    HBITMAP bitmap;
    int stretchMode;
};

namespace {

constexpr uint32_t bitmapMagic = 0x504d4254;  // "TBMP"
constexpr uint32_t dcMagic = 0x50434454;      // "TDCP"

// A new memory DC holds this 1 x 1 bitmap until another is selected; it is never freed.
uint32_t stockPixel;
PixelateWin32Bitmap stockBitmap{bitmapMagic, 1, 1, &stockPixel, false, false, nullptr};

// DCs and bitmaps alive, for PixelateWin32LiveObjects.
std::atomic<uint32_t> liveObjects{0};

bool isDc(HDC dc) { return dc != nullptr && dc->magic == dcMagic; }

HBITMAP asBitmap(HGDIOBJ object) {
    HBITMAP bitmap = static_cast<HBITMAP>(object);
    return bitmap != nullptr && bitmap->magic == bitmapMagic ? bitmap : nullptr;
}

// Surfaces larger than this many pixels are refused, like an allocation that fails.
constexpr int64_t maxPixels = int64_t{1} << 28;

// Pixels start zeroed, as GDI's do. A surface of a huge page or more starts on a huge
// page's boundary and asks for huge pages: a 1920 x 1080 frame then needs a handful of
// TLB entries instead of two thousand, which a copy reading every b-th row misses in.
uint32_t *allocatePixels(size_t count) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const size_t bytes = count * sizeof(uint32_t);
    constexpr size_t kHugePage = size_t{2} << 20;
    if (bytes >= kHugePage) {
        void *p = nullptr;
        if (posix_memalign(&p, kHugePage, bytes) != 0) return nullptr;
        // Advice only: without huge pages the kernel keeps to small ones.
        madvise(p, bytes, MADV_HUGEPAGE);
        memset(p, 0, bytes);
        return static_cast<uint32_t *>(p);
    }
#endif
    return static_cast<uint32_t *>(calloc(count, sizeof(uint32_t)));
}

HBITMAP newBitmap(int width, int height, bool bottomUp, bool dibSection) {
    if (width <= 0 || height <= 0 || int64_t{width} * height > maxPixels) return nullptr;
    uint32_t *pixels = allocatePixels(static_cast<size_t>(width) * height);
    if (pixels == nullptr) return nullptr;
    auto *bitmap = static_cast<HBITMAP>(malloc(sizeof(PixelateWin32Bitmap)));
    if (bitmap == nullptr) {
        free(pixels);
        return nullptr;
    }
    *bitmap = PixelateWin32Bitmap{bitmapMagic, width, height, pixels, bottomUp, dibSection, nullptr};
    ++liveObjects;
    return bitmap;
}

// Copies address the picture from its top row: a bottom-up bitmap is walked upward in memory.
pixelate::scaler::Surface surfaceOf(HDC dc) {
    const HBITMAP b = dc->bitmap;
    if (!b->bottomUp) return pixelate::scaler::Surface{b->pixels, b->width, b->width, b->height};
    return pixelate::scaler::Surface{b->pixels + static_cast<size_t>(b->height - 1) * b->width, -b->width, b->width,
                                   b->height};
}

}  // namespace

extern "C" {

// Every DC here is a memory DC; the one it is made compatible with does not matter.
HDC WINAPI CreateCompatibleDC(HDC) {
    auto *dc = static_cast<HDC>(malloc(sizeof(PixelateWin32Dc)));
    if (dc == nullptr) return nullptr;
    *dc = PixelateWin32Dc{dcMagic, &stockBitmap, BLACKONWHITE};
    ++liveObjects;
    return dc;
}

BOOL WINAPI DeleteDC(HDC dc) {
    if (!isDc(dc)) return FALSE;
    dc->bitmap->selectedInto = nullptr;
    dc->magic = 0;
    free(dc);
    --liveObjects;
    return TRUE;
}

// A zero width or height yields the 1 x 1 stock bitmap, as GDI does. A DC holding a DIB
// section gets a bottom-up DIB section in its format, as under Wine.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (!isDc(dc)) return nullptr;
    if (width == 0 || height == 0) return &stockBitmap;
    const bool dibSection = dc->bitmap->dibSection;
    return newBitmap(width, height, dibSection, dibSection);
}

// 32-bit BI_RGB only. *bits is the first row in memory: the top row of a top-down
// section (negative height), the bottom row of a bottom-up one (positive height).
HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD) {
    if (bits != nullptr) *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biPlanes != 1 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN) {
        return nullptr;
    }
    const bool bottomUp = h.biHeight > 0;
    HBITMAP bitmap = newBitmap(h.biWidth, bottomUp ? h.biHeight : -h.biHeight, bottomUp, true);
    if (bitmap != nullptr && bits != nullptr) *bits = bitmap->pixels;
    return bitmap;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    const HBITMAP bitmap = asBitmap(object);
    if (!isDc(dc) || bitmap == nullptr) return nullptr;
    if (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc && bitmap != &stockBitmap) return nullptr;
    const HBITMAP previous = dc->bitmap;
    if (previous != &stockBitmap) previous->selectedInto = nullptr;
    if (bitmap != &stockBitmap) bitmap->selectedInto = dc;
    dc->bitmap = bitmap;
    return previous;
}

// Only bitmaps are kept per DC here.
HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) {
    return isDc(dc) && type == OBJ_BITMAP ? dc->bitmap : nullptr;
}

// A bitmap still selected into a DC is not deleted; the stock bitmap never is.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
    const HBITMAP bitmap = asBitmap(object);
    if (bitmap == nullptr || bitmap->selectedInto != nullptr) return FALSE;
    if (bitmap == &stockBitmap) return TRUE;
    bitmap->magic = 0;
    free(bitmap->pixels);
    free(bitmap);
    --liveObjects;
    return TRUE;
}

BOOL WINAPI GdiFlush(void) { return TRUE; }

int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    const HBITMAP b = asBitmap(object);
    if (b == nullptr) return 0;
    BITMAP bm{0, b->width, b->height, b->width * 4, 1, 32, b->dibSection ? b->pixels : nullptr};
    if (buffer == nullptr) return b->dibSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
    if (b->dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION section;
        memset(&section, 0, sizeof section);
        section.dsBm = bm;
        section.dsBmih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), b->width, b->height, 1, 32, BI_RGB,
                                          static_cast<DWORD>(b->width) * 4 * b->height, 0, 0, 0, 0};
        memcpy(buffer, &section, sizeof section);
        return sizeof section;
    }
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    memcpy(buffer, &bm, sizeof bm);
    return sizeof bm;
}

UINT WINAPI GetDIBColorTable(HDC, UINT, UINT, RGBQUAD *) { return 0; }

int WINAPI GetClipBox(HDC dc, RECT *box) {
    if (!isDc(dc) || box == nullptr) return ERROR;
    *box = RECT{0, 0, dc->bitmap->width, dc->bitmap->height};
    return SIMPLEREGION;
}

int WINAPI GetMapMode(HDC dc) { return isDc(dc) ? MM_TEXT : 0; }

int WINAPI GetGraphicsMode(HDC dc) { return isDc(dc) ? GM_COMPATIBLE : 0; }

BOOL WINAPI GetWorldTransform(HDC dc, XFORM *transform) {
    if (!isDc(dc) || transform == nullptr) return FALSE;
    *transform = XFORM{1, 0, 0, 1, 0, 0};
    return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC dc, POINT *origin) {
    if (!isDc(dc) || origin == nullptr) return FALSE;
    *origin = POINT{0, 0};
    return TRUE;
}

BOOL WINAPI GetWindowOrgEx(HDC dc, POINT *origin) { return GetViewportOrgEx(dc, origin); }

DWORD WINAPI GetLayout(HDC dc) { return isDc(dc) ? 0 : GDI_ERROR; }

int WINAPI SetStretchBltMode(HDC dc, int mode) {
    if (!isDc(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    const int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

int WINAPI GetStretchBltMode(HDC dc) { return isDc(dc) ? dc->stretchMode : 0; }

BOOL WINAPI StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc, int ySrc, int wSrc,
                       int hSrc, DWORD rop) {
    if (!isDc(dest) || !isDc(src) || rop != SRCCOPY) return FALSE;
    return pixelate::scaler::stretchCopy(surfaceOf(dest), pixelate::scaler::Rect{xDest, yDest, wDest, hDest},
                                       surfaceOf(src), pixelate::scaler::Rect{xSrc, ySrc, wSrc, hSrc},
                                       dest->stretchMode);
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

uint32_t PixelateWin32LiveObjects(void) { return liveObjects.load(); }

const char *PixelateWin32ScalerRoad(void) { return pixelate::scaler::roadName(pixelate::scaler::roadInUse()); }

}  // extern "C"
