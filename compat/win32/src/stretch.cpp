#include "stretch.h"

namespace pixelate_win32 {

// Provisional nearest-neighbour copy; only in-surface rectangles.
int32_t stretchCopy(Surface dst, Rect d, Surface src, Rect s, int32_t) {
    if (d.width <= 0 || d.height <= 0 || s.width <= 0 || s.height <= 0) return 0;
    if (d.x < 0 || d.y < 0 || s.x < 0 || s.y < 0) return 0;
    if (int64_t{d.x} + d.width > dst.width || int64_t{d.y} + d.height > dst.height) return 0;
    if (int64_t{s.x} + s.width > src.width || int64_t{s.y} + s.height > src.height) return 0;
    for (int32_t j = 0; j < d.height; ++j) {
        const int32_t sy = s.y + int32_t(int64_t{j} * s.height / d.height);
        for (int32_t i = 0; i < d.width; ++i) {
            const int32_t sx = s.x + int32_t(int64_t{i} * s.width / d.width);
            dst.pixels[int64_t{d.y + j} * dst.stride + d.x + i] = src.pixels[int64_t{sy} * src.stride + sx];
        }
    }
    return 1;
}

}  // namespace pixelate_win32
