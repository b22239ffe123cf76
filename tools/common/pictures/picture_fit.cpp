#include "picture_fit.h"

namespace pixelate::tools {

namespace {

// The span [from, to) of 1/256 source pixels that output pixel i of count covers.
struct Span {
    int64_t from;
    int64_t to;
};

Span spanOf(int64_t start, int64_t length, int32_t i, int32_t count) {
    return Span{start + length * i / count, start + length * (int64_t{i} + 1) / count};
}

// How much of source pixel k lies in the span, in 1/256 pixel.
int64_t overlap(const Span &span, int64_t k) {
    const int64_t from = span.from > k * subpixels ? span.from : k * subpixels;
    const int64_t to = span.to < (k + 1) * subpixels ? span.to : (k + 1) * subpixels;
    return to > from ? to - from : 0;
}

int64_t clampIndex(int64_t k, int32_t size) { return k < 0 ? 0 : k >= size ? size - 1 : k; }

}  // namespace

PictureView coverAndCentre(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t windowHeight) {
    const int64_t pw = pictureWidth;
    const int64_t ph = pictureHeight;
    const int64_t ww = windowWidth;
    const int64_t wh = windowHeight;
    PictureView view{0, 0, pw * subpixels, ph * subpixels};
    if (ww * ph >= wh * pw) {
        // Relatively wider window: the picture's full width, the middle of its height.
        view.height = wh * pw * subpixels / ww;
        view.top = (ph * subpixels - view.height) / 2;
    } else {
        view.width = ww * ph * subpixels / wh;
        view.left = (pw * subpixels - view.width) / 2;
    }
    return view;
}

void drawPictureView(const uint32_t *picture, int32_t pictureWidth, int32_t pictureHeight, const PictureView &view,
                     uint32_t *window, int32_t windowWidth, int32_t windowHeight) {
    for (int32_t y = 0; y < windowHeight; ++y) {
        const Span rows = spanOf(view.top, view.height, y, windowHeight);
        const int64_t firstRow = rows.from / subpixels;
        const int64_t lastRow = (rows.to - 1) / subpixels;
        for (int32_t x = 0; x < windowWidth; ++x) {
            const Span columns = spanOf(view.left, view.width, x, windowWidth);
            const int64_t firstColumn = columns.from / subpixels;
            const int64_t lastColumn = (columns.to - 1) / subpixels;
            // Weights up to 2^22 per axis (a 16384-pixel side in one window pixel) and 255
            // per byte: sums stay below 2^53.
            uint64_t sums[4] = {0, 0, 0, 0};
            uint64_t total = 0;
            for (int64_t r = firstRow; r <= lastRow; ++r) {
                const uint64_t rowWeight = uint64_t(overlap(rows, r));
                if (rowWeight == 0) continue;
                const uint32_t *row = picture + clampIndex(r, pictureHeight) * pictureWidth;
                for (int64_t c = firstColumn; c <= lastColumn; ++c) {
                    const uint64_t weight = rowWeight * uint64_t(overlap(columns, c));
                    const uint32_t pixel = row[clampIndex(c, pictureWidth)];
                    for (int b = 0; b < 4; ++b) sums[b] += weight * ((pixel >> (8 * b)) & 0xff);
                    total += weight;
                }
            }
            uint32_t pixel = 0;
            if (total > 0)
                for (int b = 0; b < 4; ++b) pixel |= uint32_t((sums[b] + total / 2) / total) << (8 * b);
            window[int64_t{y} * windowWidth + x] = pixel;
        }
    }
}

}  // namespace pixelate::tools
