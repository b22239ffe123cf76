// A PNG written a band of rows at a time, so a large picture never has to be
// held whole: 8-bit RGB, each row with the filter that makes it smallest, one
// zlib stream over all of them (ZlibWriter's). The same rows give the same bytes on
// every build.
#ifndef PIXELATE_TOOLS_PNG_STREAM_H
#define PIXELATE_TOOLS_PNG_STREAM_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "deflate.h"

namespace pixelate::tools {

class PngStream {
public:
    // Bytes go to write as they are made.
    using Writer = std::function<void(const uint8_t *bytes, size_t size)>;
    PngStream(int32_t width, int32_t height, Writer write);
    PngStream(const PngStream &) = delete;
    PngStream &operator=(const PngStream &) = delete;

    // The next rows of 3-byte RGB pixels, top first.
    void addRows(const uint8_t *rgb, int32_t rows);
    // After the last row: the end of the stream. Returns why the PNG is not whole
    // (rows missing), or an empty text.
    std::string finish();

private:
    void writeChunk(const char *type, const uint8_t *data, size_t size);
    void addCompressed(const uint8_t *bytes, size_t size);

    int32_t width_;
    int32_t height_;
    int32_t rowsAdded_ = 0;
    Writer write_;
    std::vector<uint8_t> previous_;  // the row above, unfiltered
    std::vector<uint8_t> filtered_;  // a filter byte and the row, per filter type
    std::vector<uint8_t> idat_;      // compressed bytes not yet in a chunk
    ZlibWriter zlib_;
};

}  // namespace pixelate::tools

#endif
