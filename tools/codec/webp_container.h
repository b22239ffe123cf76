// The RIFF container of an animated WebP file (RFC 9649, the container's extended format):
// the file's head (RIFF, VP8X, ANIM) and each frame's head (ANMF
// around a VP8L chunk). The bitstreams are webp_lossless.h's.
#ifndef PIXELATE_CODEC_WEBP_CONTAINER_H
#define PIXELATE_CODEC_WEBP_CONTAINER_H

#include <cstdint>
#include <vector>

namespace pixelate::codec {

// Sizes of the heads below, in bytes.
constexpr uint64_t animationHeadSize = 12 + 18 + 14;  // RIFF, VP8X and ANIM
constexpr uint64_t frameHeadSize = 8 + 16 + 8;        // ANMF with its fields, VP8L
// Where a frame's duration sits in its head.
constexpr uint64_t frameDurationOffset = 8 + 12;
// A RIFF file's size field is 32 bits.
constexpr uint64_t largestRiffFile = 0xfffffff0u;

// A little-endian field of size bytes (2, 3 or 4), as every field of the container is.
void putLittleEndian(std::vector<uint8_t> &bytes, uint32_t value, int size);

// The file's head for a canvas of width x height, looped forever over opaque white.
// The RIFF size (bytes 4 to 7) is 0 until the file's size is known: riffSizeField.
std::vector<uint8_t> animationHead(int32_t width, int32_t height);

// A frame of width x height at (left, top), both even, shown for durationMs without
// blending, followed by a VP8L bitstream of bitstreamSize bytes (and a padding byte
// when that is odd).
std::vector<uint8_t> frameHead(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t durationMs,
                               uint64_t bitstreamSize);

// The RIFF size field for a file of fileSize bytes, to be written at byte 4.
std::vector<uint8_t> riffSizeField(uint64_t fileSize);

}  // namespace pixelate::codec

#endif
