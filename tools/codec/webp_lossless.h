// A lossless WebP bitstream (VP8L, RFC 9649) of an opaque picture, made for frames of blocks:
// green subtracted, one gradient predictor for the whole picture (which leaves zero
// inside every block), and runs of equal residuals as copies of the pixel before.
// The work is linear in the pixels, with no search; strips of rows are encoded on
// several threads and their bits joined, and the bytes do not depend on how many.
#ifndef PIXELATE_CODEC_WEBP_LOSSLESS_H
#define PIXELATE_CODEC_WEBP_LOSSLESS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pixelate::codec {

class LosslessImage {
public:
    // Bits in bytes, least significant first, and how many of the last byte count.
    struct Bits {
        std::vector<uint8_t> bytes;
        uint64_t count = 0;
    };

    // Encodes width x height pixels of 0x..RRGGBB (the top byte is ignored: every
    // pixel is opaque), rows stride pixels apart, on up to threads threads.
    // keepGoing is asked between strips; once it answers false the image is left
    // incomplete and ok() is false. Sides from 1 to 16384.
    LosslessImage(const uint32_t *pixels, size_t stride, int32_t width, int32_t height, int threads,
                  const std::function<bool()> &keepGoing);

    bool ok() const { return ok_; }
    // The bitstream's size in bytes.
    size_t size() const { return size_t((bits_ + 7) / 8); }
    // The bitstream, in pieces of at most 64 KiB.
    void writeTo(const std::function<void(const uint8_t *bytes, size_t size)> &sink) const;

private:
    std::vector<Bits> parts_;  // the header and codes, then one per strip
    uint64_t bits_ = 0;
    bool ok_ = false;
};

}  // namespace pixelate::codec

#endif
