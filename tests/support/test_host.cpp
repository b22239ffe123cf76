/*
 * Builds what the test hosts share. createSurface puts a top-down or bottom-up 32-bit DIB section
 * from createDib into a memory DC, and destroySurface frees both. paintPicture fills a surface
 * with pictureAt values through Surface::row, so the picture reads the same from the top whichever
 * way the rows are stored. pluginBesideExecutable builds the path that loadPlugin tries first,
 * with the bare file name as a second try.
 */
#include "test_host.h"

#include <cstring>

namespace testhost {

HBITMAP createDib(int32_t width, int32_t height, bool bottomUp, void **bits) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows bottom-up in memory and a negative one top-down.
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

Surface createSurface(int32_t width, int32_t height, bool bottomUp) {
    Surface s;
    void *bits = nullptr;
    HBITMAP bitmap = createDib(width, height, bottomUp, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    // On any failure both handles are released, and the returned Surface keeps its defaults, so dc
    // stays null.
    if (bitmap == nullptr || dc == nullptr || SelectObject(dc, bitmap) == nullptr) {
        if (dc != nullptr) DeleteDC(dc);
        if (bitmap != nullptr) DeleteObject(bitmap);
        return s;
    }
    s.dc = dc;
    s.bitmap = bitmap;
    s.pixels = static_cast<uint32_t *>(bits);
    s.width = width;
    s.height = height;
    s.bottomUp = bottomUp;
    return s;
}

void destroySurface(Surface &surface) {
    if (surface.dc != nullptr) DeleteDC(surface.dc);
    if (surface.bitmap != nullptr) DeleteObject(surface.bitmap);
    // Resetting to defaults makes a second destroy do nothing.
    surface = Surface{};
}

uint32_t pictureAt(int32_t x, int32_t y) {
    // For example, pictureAt(3, 2) gives 0x80020003.
    return 0x80000000u | (static_cast<uint32_t>(y & 0x7fff) << 16) | static_cast<uint32_t>(x & 0xffff);
}

void paintPicture(Surface &surface) {
    // GDI must finish any pending drawing before the pixels are written directly.
    GdiFlush();
    for (int32_t y = 0; y < surface.height; ++y)
        for (int32_t x = 0; x < surface.width; ++x) surface.row(y)[x] = pictureAt(x, y);
}

std::string pluginBesideExecutable() {
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // When the path is truncated, the length equals the buffer size, so dir becomes empty and only
    // the bare file name is returned.
    std::string dir(path, length < sizeof path ? length : 0);
    const size_t slash = dir.find_last_of("/\\");
    // The trailing slash is kept, so the file name can be appended as it is.
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    return dir + PIXELATE_PLUGIN_FILE;
}

template <typename Function>
Function entryPoint(HMODULE module, const char *name) {
    // GetProcAddress gives null for a missing name. Going through void(*)() keeps the cast a
    // function-pointer-to-function-pointer conversion.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

Plugin loadPlugin(const std::string &path) {
    Plugin p;
    HMODULE module = LoadLibraryA(path.c_str());
    // Windows refuses paths past MAX_PATH; it finds a bare name in the program's folder.
    if (module == nullptr) module = LoadLibraryA(PIXELATE_PLUGIN_FILE);
    if (module == nullptr) return p;
    p.initialize = entryPoint<PixelateInitializeFn>(module, "Initialize");
    p.message = entryPoint<PixelateMessageFn>(module, "Message");
    p.timer = entryPoint<PixelateTimerFn>(module, "Timer");
    p.draw = entryPoint<PixelateDrawFn>(module, "Draw");
    // If any entry point is missing, module stays null, which callers read as failure.
    if (p.initialize && p.message && p.timer && p.draw) p.module = module;
    return p;
}

}  // namespace testhost
