// The tools' road from a picture file to a frame, on any bytes: the header read and
// its size checked, the decoding within its limits, the fit to a window, the picture
// painted into a frame surface, and Draw over it. The plug-in is the library itself,
// over the stand-in's surfaces; this executable exports the host's two callbacks.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "picture.h"
#include "pixelate.h"

namespace {

// Pictures larger than this on a side are fitted into a smaller window, as with the
// preview's --size, so that a run stays short.
constexpr int32_t maxWindowSide = 256;

int32_t windowWidth = 0;
int32_t windowHeight = 0;
HDC frameDC = nullptr;

void check(bool condition) {
    if (!condition) std::abort();
}

void checkFault(const preview::DecodedPicture &decoded) {
    using preview::PictureFault;
    switch (decoded.fault) {
        case PictureFault::none:
            check(decoded.picture.width >= 1 && decoded.picture.width <= preview::maxPictureSide);
            check(decoded.picture.height >= 1 && decoded.picture.height <= preview::maxPictureSide);
            check(decoded.picture.pixels.size() == size_t(decoded.picture.width) * size_t(decoded.picture.height));
            break;
        case PictureFault::tooLarge:
            check(decoded.headerWidth > preview::maxPictureSide || decoded.headerHeight > preview::maxPictureSide);
            break;
        case PictureFault::notAPicture:
        case PictureFault::undecodable: check(decoded.picture.pixels.empty()); break;
    }
}

// The window a host shows the picture in: its own size, or within maxWindowSide with
// its aspect kept.
void windowFor(const preview::Picture &picture, int32_t &width, int32_t &height) {
    width = picture.width;
    height = picture.height;
    const int32_t longer = width > height ? width : height;
    if (longer <= maxWindowSide) return;
    width = int32_t(int64_t{width} * maxWindowSide / longer);
    height = int32_t(int64_t{height} * maxWindowSide / longer);
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

void send(const char *command) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", command);
    check(Message(text) == 1);
}

}  // namespace

extern "C" __declspec(dllexport) void PIXELATE_CALL ZelkGetWindowSize(int32_t *width, int32_t *height) {
    *width = windowWidth;
    *height = windowHeight;
}

// Declared as the plug-in calls it (PixelateGetSrcDCFn).
extern "C" __declspec(dllexport) void *PIXELATE_CALL ZelkGetSrcDC(void) { return frameDC; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    const preview::DecodedPicture decoded = preview::decodePictureFile(file);
    checkFault(decoded);
    if (decoded.fault != preview::PictureFault::none) return 0;

    int32_t width = 0;
    int32_t height = 0;
    windowFor(decoded.picture, width, height);
    const preview::Picture window = width == decoded.picture.width && height == decoded.picture.height
                                        ? decoded.picture
                                        : preview::fitPicture(decoded.picture, width, height);
    check(window.pixels.size() == size_t(width) * size_t(height));

    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    check(bitmap != nullptr && dc != nullptr && SelectObject(dc, bitmap) != nullptr);
    const size_t bytes = window.pixels.size() * sizeof(uint32_t);
    std::memcpy(bits, window.pixels.data(), bytes);
    windowWidth = width;
    windowHeight = height;
    frameDC = dc;
    check(Initialize() == 1);

    // A frame at a block size the file picks; then one at block size 1, which is the picture.
    char command[32];
    std::snprintf(command, sizeof command, "draw/%d", int(1 + size % 9));
    send(command);
    Draw();
    std::memcpy(bits, window.pixels.data(), bytes);
    send("draw/1");
    check(Draw() != 0);
    GdiFlush();
    check(std::memcmp(bits, window.pixels.data(), bytes) == 0);

    frameDC = nullptr;
    DeleteDC(dc);
    DeleteObject(bitmap);
    return 0;
}
