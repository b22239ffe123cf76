// A PNG (RFC 2083) written a band of rows at a time, so a large picture never has to be
// held whole: 8-bit RGB, each row with the filter that makes it smallest, one zlib
// stream over all of them (ZlibWriter's). The same rows and effort give the same bytes
// on every build. Frames and contact sheets are both written by it.
#ifndef PIXELATE_CODEC_PNG_WRITER_H
#define PIXELATE_CODEC_PNG_WRITER_H

#include <cstdint>
#include <functional>
#include <vector>

#include "deflate.h"

namespace pixelate::codec {

class PngWriter {
public:
    // Bytes go to sink as they are made.
    using Sink = std::function<void(const uint8_t *bytes, size_t size)>;
    PngWriter(int32_t width, int32_t height, Sink sink, Effort effort = Effort::thorough);
    PngWriter(const PngWriter &) = delete;
    PngWriter &operator=(const PngWriter &) = delete;

    // The next rows of 3-byte RGB pixels, top first.
    void addRows(const uint8_t *rgb, int32_t rows);
    // After the last row: the end of the stream. False, and nothing written, while rows are missing.
    bool finish();
    int32_t rowsAdded() const { return rowsAdded_; }

private:
    void writeChunk(const char *type, const uint8_t *data, size_t size);
    void addCompressed(const uint8_t *bytes, size_t size);

    int32_t width_;
    int32_t height_;
    int32_t rowsAdded_ = 0;
    Sink sink_;
    std::vector<uint8_t> previous_;  // the row above, unfiltered
    std::vector<uint8_t> filtered_;  // a filter byte and the row, per filter type
    std::vector<uint8_t> zeroRow_;   // a filter byte and a row of zeros
    std::vector<uint8_t> idat_;      // compressed bytes not yet in a chunk
    ZlibWriter zlib_;
};

}  // namespace pixelate::codec

#endif
