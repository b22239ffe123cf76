/*
 * Encodes an 8-bit RGB picture as a PNG while its rows arrive. The constructor writes the
 * signature and the IHDR chunk. addRows tries the five PNG filters on each row, keeps the one
 * whose bytes are smallest, and feeds it to one deflate stream; each filled output buffer becomes
 * one IDAT chunk. finish ends the stream and writes IEND. The calls must come in the order
 * constructor, addRows, then finish, and failed_ stops all compression once deflate reports an
 * error.
 */
#include "png_stream.h"

#include <zlib.h>

#include <cstdlib>
#include <string>

namespace pixelate::tools {

struct PngStream::Deflater {
    z_stream stream{};
};

namespace {

// Every deflate call fills at most this buffer, so no IDAT chunk is longer than 65536 bytes.
constexpr size_t outputSize = 1 << 16;  // an IDAT chunk at most

// PNG stores chunk lengths, sizes and CRCs most significant byte first.
void putBigEndian(uint8_t *to, uint32_t value) {
    to[0] = uint8_t(value >> 24);
    to[1] = uint8_t(value >> 16);
    to[2] = uint8_t(value >> 8);
    to[3] = uint8_t(value);
}

// Picks whichever neighbour is nearest to a+b-c, preferring a, then b, on ties. For example a=10,
// b=20, c=15 gives p=15 and distances 5, 5, 0, so the result is c.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

PngStream::PngStream(int32_t width, int32_t height, Writer write)
    : width_(width), height_(height), write_(std::move(write)), deflater_(std::make_unique<Deflater>()) {
    // Level 6; if init fails, the header is still written but compress does nothing and finish
    // reports the failure.
    failed_ = deflateInit(&deflater_->stream, 6) != Z_OK;
    // A zero row stands above the first row, so up and upLeft read as 0 there.
    previous_.assign(size_t(width) * 3, 0);
    // Five slots, one per filter type, each holding a filter byte and then the row.
    filtered_.resize(5 * (size_t(width) * 3 + 1));
    output_.resize(outputSize);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    write_(signature, sizeof signature);
    // Bytes 10 to 12 (compression, filter and interlace method) stay 0.
    uint8_t header[13] = {};
    putBigEndian(header, uint32_t(width));
    putBigEndian(header + 4, uint32_t(height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    writeChunk("IHDR", header, sizeof header);
}

PngStream::~PngStream() { deflateEnd(&deflater_->stream); }

void PngStream::writeChunk(const char *type, const uint8_t *data, size_t size) {
    uint8_t head[8];
    putBigEndian(head, uint32_t(size));
    for (int i = 0; i < 4; ++i) head[4 + i] = uint8_t(type[i]);
    // The CRC covers the type and the data, not the length.
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, uInt(size));
    uint8_t tail[4];
    putBigEndian(tail, uint32_t(crc));
    write_(head, sizeof head);
    if (size > 0) write_(data, size);
    write_(tail, sizeof tail);
}

void PngStream::compress(const uint8_t *data, size_t size, bool last) {
    if (failed_) return;
    z_stream &stream = deflater_->stream;
    stream.next_in = const_cast<Bytef *>(data);
    stream.avail_in = uInt(size);
    int result = Z_OK;
    do {
        stream.next_out = output_.data();
        stream.avail_out = uInt(output_.size());
        result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) {
            failed_ = true;
            return;
        }
        const size_t made = output_.size() - stream.avail_out;
        if (made > 0) writeChunk("IDAT", output_.data(), made);
    } while (stream.avail_out == 0 || (last && result != Z_STREAM_END));
}

void PngStream::addRows(const uint8_t *rgb, int32_t rows) {
    const size_t stride = size_t(width_) * 3;
    const size_t filteredStride = stride + 1;
    // Rows beyond height_ are dropped without notice.
    for (int32_t r = 0; r < rows && rowsAdded_ < height_; ++r, ++rowsAdded_) {
        const uint8_t *row = rgb + size_t(r) * stride;
        // The five filters, each with the sum of its bytes as signed values; the smallest wins.
        uint64_t best = UINT64_MAX;
        int bestType = 0;
        for (int type = 0; type < 5; ++type) {
            uint8_t *out = &filtered_[size_t(type) * filteredStride];
            out[0] = uint8_t(type);
            uint64_t sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                // Three bytes back is the same channel of the pixel to the left; the first pixel
                // has 0 there.
                const int left = i >= 3 ? row[i - 3] : 0;
                const int up = previous_[i];
                const int upLeft = i >= 3 ? previous_[i - 3] : 0;
                int predicted = 0;
                switch (type) {
                    case 1: predicted = left; break;
                    case 2: predicted = up; break;
                    case 3: predicted = (left + up) / 2; break;
                    case 4: predicted = paeth(left, up, upLeft); break;
                    default: break;
                }
                // The difference wraps modulo 256, as PNG filters do.
                const uint8_t value = uint8_t(row[i] - predicted);
                out[i + 1] = value;
                // Bytes read as signed, so 250 counts as 6. The comparison is strict, so on a tie
                // the lower filter type wins.
                sum += value < 128 ? value : 256 - value;
            }
            if (sum < best) {
                best = sum;
                bestType = type;
            }
        }
        compress(&filtered_[size_t(bestType) * filteredStride], filteredStride, false);
        // The next row is predicted from this unfiltered row, not from its filtered bytes.
        previous_.assign(row, row + stride);
    }
}

std::string PngStream::finish() {
    // If rows are missing, it returns before the stream is ended, so no IEND is written.
    if (rowsAdded_ != height_)
        return "the PNG has " + std::to_string(rowsAdded_) + " of " + std::to_string(height_) + " rows";
    compress(nullptr, 0, true);
    if (failed_) return "the PNG encoder failed";
    writeChunk("IEND", nullptr, 0);
    return std::string();
}

}  // namespace pixelate::tools
