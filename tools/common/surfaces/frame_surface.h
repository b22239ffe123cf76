// The frame surface a host tool gives the plug-in: a 32-bit top-down DIB section
// selected into a memory DC, laid out as Picture, so painting the picture is a copy.
#ifndef PIXELATE_TOOLS_FRAME_SURFACE_H
#define PIXELATE_TOOLS_FRAME_SURFACE_H

#include <windows.h>

#include <cstdint>
#include <vector>

#include "picture.h"

namespace pixelate::tools {

class FrameSurface {
public:
    FrameSurface() = default;
    // A surface of width x height; valid() is false if it cannot be made.
    FrameSurface(int32_t width, int32_t height);
    ~FrameSurface();
    FrameSurface(FrameSurface &&other) noexcept;
    FrameSurface &operator=(FrameSurface &&other) noexcept;
    FrameSurface(const FrameSurface &) = delete;
    FrameSurface &operator=(const FrameSurface &) = delete;

    bool valid() const { return dc_ != nullptr; }
    HDC dc() const { return dc_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The pixels once GDI has finished drawing: 0x00RRGGBB rows, top first.
    const uint32_t *pixels() const;
    // Paints pixels of the surface's size over the whole surface.
    void paint(const std::vector<uint32_t> &pixels);
    void paint(const uint32_t *pixels);

private:
    void close();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    uint32_t *pixels_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// A frame of 0x00RRGGBB pixels as PNG bytes, the same on every build; empty if it cannot be encoded.
std::vector<uint8_t> framePng(const uint32_t *pixels, int32_t width, int32_t height);

}  // namespace pixelate::tools

#endif
