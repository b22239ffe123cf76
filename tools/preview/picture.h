// The picture the host shows in its window: a file or the built-in test card.
#ifndef PIXELATE_PREVIEW_PICTURE_H
#define PIXELATE_PREVIEW_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace preview {

// The largest window side: a frame of 4096 x 4096 is 64 MiB. A picture file whose
// header is larger on either side is not decoded.
constexpr int32_t maxPictureSide = 4096;

// The most memory a picture's decoder may hold at once. A valid 4096 x 4096 picture
// takes at most 448 MiB (an interlaced 16-bit PNG with alpha; a progressive JPEG 208,
// a GIF 144); a file whose decoder asks for more (a chunk that lies about its length,
// data that inflates past the picture) is refused before the allocation.
constexpr size_t maxDecoderBytes = size_t{512} << 20;

// Pixels as the host's 32-bit surface holds them: 0x00RRGGBB, rows top first.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Colour bars, a grey and a hue ramp, fine lines, a grid and a ring: a card on
// which sampling and block edges show. Sides from 1 to maxPictureSide.
Picture makeTestCard(int32_t width, int32_t height);

// Decoded 8-bit RGBA rows, top row first, as the host shows them: transparent parts over white.
Picture pictureOverWhite(const std::vector<uint8_t> &rgba, int32_t width, int32_t height);

// Why the bytes of a file give no picture.
enum class PictureFault {
    none,
    notAPicture,  // not a PNG, JPEG, BMP, TGA or GIF file
    tooLarge,     // its header is larger than maxPictureSide on a side
    undecodable,  // corrupt, or its decoder would take more than maxDecoderBytes
};

struct DecodedPicture {
    PictureFault fault = PictureFault::none;
    int64_t headerWidth = 0;  // the size its header gives
    int64_t headerHeight = 0;
    std::string reason;       // the decoder's, when undecodable
    Picture picture;          // when fault is none
};

// The road of both tools from a file's bytes to a picture: the header read, its size
// held to maxPictureSide before anything is decoded, then the decoding, within
// maxDecoderBytes; transparent parts over white.
DecodedPicture decodePictureFile(const std::vector<uint8_t> &file);

// A PNG, JPEG, BMP, TGA or GIF (its first frame); transparent parts over white.
// Throws RunFailure naming the file and what is wrong with it.
Picture loadPicture(const std::string &path);

// The picture in a window of the given size: scaled to cover it and centred.
Picture fitPicture(const Picture &picture, int32_t width, int32_t height);

}  // namespace preview

#endif
