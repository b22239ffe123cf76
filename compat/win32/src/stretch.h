// Scaled copies between 32-bit surfaces, sampling as GDI does.
#ifndef PIXELATE_WIN32_STRETCH_H
#define PIXELATE_WIN32_STRETCH_H

#include <cstdint>

namespace pixelate_win32 {

struct Surface {
    uint32_t *pixels;
    int32_t stride;  // pixels from one row to the next
    int32_t width;
    int32_t height;
};

struct Rect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Copies source rectangle s of src into destination rectangle d of dst, scaling each
// axis by the ratio of the extents; mode is the destination's stretch mode. Returns
// what StretchBlt returns.
int32_t stretchCopy(Surface dst, Rect d, Surface src, Rect s, int32_t mode);

}  // namespace pixelate_win32

#endif
