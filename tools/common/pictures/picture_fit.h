// A picture shown in a window of another size: scaled to cover the window, its
// aspect kept, and centred, so the overflow is cut evenly from both sides. Window
// pixels are the coordinates commands use. Integer arithmetic only, so every build
// fits a picture to the same bytes. Plain C++: no file, no thread, no exception.
#ifndef PIXELATE_TOOLS_PICTURE_FIT_H
#define PIXELATE_TOOLS_PICTURE_FIT_H

#include <stdint.h>

namespace pixelate::tools {

// Picture coordinates in 1/256 pixel.
constexpr int64_t subpixels = 256;

// The rectangle of the picture that a window shows, in 1/256 picture pixels.
struct PictureView {
    int64_t left;
    int64_t top;
    int64_t width;
    int64_t height;
};

// The picture scaled by max(windowWidth / pictureWidth, windowHeight / pictureHeight)
// and centred: the whole of one side, the middle of the other. Sides from 1.
PictureView coverAndCentre(int32_t pictureWidth, int32_t pictureHeight, int32_t windowWidth, int32_t windowHeight);

// Fills the window with the view of the picture: each window pixel the area-weighted
// average, rounded, of the picture it covers, each of the four bytes of a pixel
// apart (0x00RRGGBB and RGBA alike). Rows are packed, top first.
void drawPictureView(const uint32_t *picture, int32_t pictureWidth, int32_t pictureHeight, const PictureView &view,
                     uint32_t *window, int32_t windowWidth, int32_t windowHeight);

}  // namespace pixelate::tools

#endif
