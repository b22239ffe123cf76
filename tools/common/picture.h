// The picture a host shows in its window: decoded from a file's bytes or the
// built-in test card, and fitted to a window of another size. No file access and
// no exceptions, so the browser playground builds the same pixels from the same code.
#ifndef PIXELATE_TOOLS_PICTURE_H
#define PIXELATE_TOOLS_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixelate::tools {

// The largest window side: a frame of 4096 x 4096 is 64 MiB. A picture file whose
// header is larger on either side is not decoded.
constexpr int32_t maxPictureSide = 4096;

// The most memory a picture's decoder may hold at once. A valid 4096 x 4096 picture
// takes at most 448 MiB (an interlaced 16-bit PNG with alpha; a progressive JPEG 208,
// a GIF 144); a file whose decoder asks for more (a chunk that lies about its length,
// data that inflates past the picture) is refused before the allocation.
constexpr size_t maxDecoderBytes = size_t{512} << 20;
// The window a host opens unless told otherwise: the test card's size.
constexpr int32_t defaultWindowWidth = 640;
constexpr int32_t defaultWindowHeight = 480;

// Pixels as the host's 32-bit surface holds them: 0x00RRGGBB, rows top first.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Colour bars, a grey and a hue ramp, fine lines, a grid and a ring: a card on
// which sampling and block edges show. Sides from 1 to maxPictureSide.
Picture makeTestCard(int32_t width, int32_t height);

struct DecodedPicture {
    Picture picture;      // empty on failure
    std::string problem;  // why it failed, naming the picture by subject; empty on success
};

// A PNG, JPEG, BMP, TGA or GIF (its first frame) from a file's bytes, transparent
// parts over white, at most maxPictureSide a side: the header is read and its size
// held to that before anything is decoded, and the decoder to maxDecoderBytes. subject names it in the problem,
// such as "picture 'shot.png'": "cannot decode picture 'shot.png': bad zlib header".
DecodedPicture decodePicture(const std::vector<uint8_t> &file, const std::string &subject);

// The picture in a window of the given size: scaled to cover it and centred.
Picture fitPicture(const Picture &picture, int32_t width, int32_t height);

}  // namespace pixelate::tools

#endif
