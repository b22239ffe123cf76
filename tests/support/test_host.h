// What every test host shares: 32-bit memory surfaces, a picture in which every pixel
// is distinct, and the plug-in loaded from beside the executable.
#ifndef PIXELATE_TESTS_TEST_HOST_H
#define PIXELATE_TESTS_TEST_HOST_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixelate.h"

namespace testhost {

struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint32_t *pixels = nullptr;  // rows in memory order
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = false;  // the top row is the last one in memory

    uint32_t *row(int32_t y) const { return pixels + static_cast<size_t>(bottomUp ? height - 1 - y : y) * width; }
    uint32_t at(int32_t x, int32_t y) const { return row(y)[x]; }
    // The pixels row by row from the top, whichever way they are stored.
    std::vector<uint32_t> copy() const {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < height; ++y) pixels.insert(pixels.end(), row(y), row(y) + width);
        return pixels;
    }
};

// What the callbacks of host_callbacks.cpp hand out, for a test host that links it;
// set before Initialize.
struct HostWindow {
    int32_t width;
    int32_t height;
    HDC dc;
};
extern HostWindow hostWindow;

// A width x height 32-bit DIB section, top-down unless bottomUp; null on failure.
HBITMAP createDib(int32_t width, int32_t height, bool bottomUp, void **bits);
// A memory DC holding such a DIB section; dc is null on failure.
Surface createSurface(int32_t width, int32_t height, bool bottomUp = false);
void destroySurface(Surface &surface);

// Pixel (x, y) holds x in its low 16 bits and y above, with the top byte set, so a
// pixel names the source pixel it came from and a copy that drops a byte shows.
uint32_t pictureAt(int32_t x, int32_t y);
void paintPicture(Surface &surface);

struct Plugin {
    HMODULE module = nullptr;
    PixelateInitializeFn initialize = nullptr;
    PixelateMessageFn message = nullptr;
    PixelateTimerFn timer = nullptr;
    PixelateDrawFn draw = nullptr;

    // Message takes a writable text.
    int32_t send(const std::string &command) const {
        std::vector<char> text(command.begin(), command.end());
        text.push_back('\0');
        return message(text.data());
    }
};

// The plug-in's file beside the running executable.
std::string pluginBesideExecutable();
// Loads the plug-in and looks up the four entry points; module is null on failure.
Plugin loadPlugin(const std::string &path);

}  // namespace testhost

#endif
