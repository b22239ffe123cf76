// The picture a host shows in its window: decoded from a file's bytes or the
// built-in test card, and fitted to a window of another size. No file access and
// no exceptions, so the browser playground builds the same pixels from the same code.
#ifndef PIXELATE_TOOLS_PICTURE_H
#define PIXELATE_TOOLS_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "status.h"

namespace pixelate::tools {

// The largest window side: a frame of 4096 x 4096 is 64 MiB.
constexpr int32_t maxPictureSide = 4096;

// The largest picture a file may hold: 16384 on a side and 32 Mi pixels in all
// (8192 x 4096, or 7680 x 4320), 128 MiB as a host holds it. A picture larger than
// a window is shown in a smaller one (the preview's --size, the page's window).
// A file whose header is larger is not decoded.
constexpr int32_t maxPictureFileSide = 16384;
constexpr int64_t maxPicturePixels = int64_t{1} << 25;

// The most memory a picture's decoder may hold at once. The costliest valid picture
// of 32 Mi pixels, a 16-bit PNG with alpha, holds its inflated rows beside the
// 16-bit picture, 512 MiB (interlaced, a pass more: the preview peaks at 663 MB in
// all); a file whose decoder asks for
// more than the limit (a chunk that lies about its length, data that inflates past
// the picture) is refused before the allocation.
constexpr size_t maxDecoderBytes = size_t{1} << 30;
// The most scans a JPEG may hold: the decoder goes over every block a scan covers, so
// the work grows with the scans (a progressive file holds about ten, each component's
// coefficients refined in a few). 256 scans of 8192 x 4096 take about a second.
constexpr int32_t maxJpegScans = 256;
// The most coefficients a JPEG's scans may go over in all, about a second's decoding:
// each scan goes over every place of its band in each block it covers, data or none.
// The largest picture, 8192 x 4096 in three full components, progressive as encoders
// write it, takes about 240 Mi.
constexpr uint64_t maxJpegScanWork = uint64_t{1} << 30;
// The largest picture file the decoders are given, 2 GiB less a byte; a larger one
// is refused unread (pictureFileTooLarge).
constexpr uint64_t maxPictureFileBytes = 0x7fffffff;
// The most bytes of a picture file the decoders are given, a PNG's ancillary chunks left
// out (picture_bytes.h): a quarter more than the rows of the costliest picture (a 16-bit
// PNG with alpha) take uncompressed, so the file and the decoder's memory stay within
// 1.4 GiB and reading it takes a moment.
constexpr uint64_t maxPictureDataBytes = uint64_t{320} << 20;
// The most a pipe or a device is read for a picture: it has no size to check first,
// and may never end (/dev/zero).
// 128 MiB is the largest BMP of 32 Mi pixels.
constexpr uint64_t maxStreamedPictureBytes = uint64_t{128} << 20;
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

// The status of a file of more than maxPictureFileBytes (subject names it), as the
// decoders give it for one they were handed.
Status pictureFileTooLarge(const std::string &subject);

// A picture file's size as its header gives it, checked against the limits: the status
// (about the picture named subject) is ok when it may be decoded.
struct PictureHeader {
    int32_t width = 0;
    int32_t height = 0;
    Status status;
};
PictureHeader readPictureHeader(const std::vector<uint8_t> &file, const std::string &subject);

// The window a picture is shown in when none is asked for: its own size, or scaled
// down, its shape kept, until each side is at most maxPictureSide (5120 x 2880 in
// 4096 x 2304). Sides from 1.
void windowForPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t &windowWidth, int32_t &windowHeight);

struct DecodedPicture {
    Picture picture;  // empty on failure
    Status status;    // why it failed, about the picture named subject
};

// A picture of a format in picture_formats.h (a GIF's first frame) from a file's
// bytes, transparent parts over white: the header is read and held to the limits above
// before anything is decoded, and the decoder to maxDecoderBytes. subject names it in the status, whose
// detail says what is wrong as a person would, such as "the file ends early: it may be
// cut short".
DecodedPicture decodePicture(const std::vector<uint8_t> &file, const std::string &subject);

// Why the decoders failed on a file, as a sentence: a file cut short told apart
// first (the decoders read past its end as zeros and name what went wrong next),
// then the decoder's short reason turned into words. A reason the decoders do not
// give is returned as it is.
std::string describeDecoderFailure(const std::vector<uint8_t> &file, const std::string &decoderReason);

// Whether a file is cut short where decoding would not say so, or only at a cost;
// checked before decoding. A BMP's or TGA's pixel data running past the end would be
// drawn black; a PNG chunk that does (or no IEND) fails only once the decoder has taken
// the memory the chunk's length claims.
bool pixelDataEndsEarly(const std::vector<uint8_t> &file);

// The picture in a window of the given size: scaled to cover it and centred.
Picture fitPicture(const Picture &picture, int32_t width, int32_t height);

}  // namespace pixelate::tools

#endif
