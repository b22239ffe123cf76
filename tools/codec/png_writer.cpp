#include "png_writer.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace pixelate::codec {

namespace {

constexpr size_t chunkSize = 1 << 16;  // the data of an IDAT chunk at most

// CRC-32 as PNG chunks carry it (RFC 2083, section 3.4: the polynomial 0xedb88320, reflected),
// over the chunk's type and data.
uint32_t crc32(uint32_t crc, const uint8_t *bytes, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

void putBigEndian(uint8_t *to, uint32_t value) {
    to[0] = uint8_t(value >> 24);
    to[1] = uint8_t(value >> 16);
    to[2] = uint8_t(value >> 8);
    to[3] = uint8_t(value);
}

// The Paeth predictor (RFC 2083, section 6.6): of left, up and up-left, the one nearest
// left + up - upLeft, ties in that order.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

PngWriter::PngWriter(int32_t width, int32_t height, Sink sink, Effort effort)
    : width_(width), height_(height), sink_(std::move(sink)),
      zlib_([this](const uint8_t *bytes, size_t size) { addCompressed(bytes, size); }, effort) {
    previous_.assign(size_t(width) * 3, 0);
    filtered_.resize(5 * (size_t(width) * 3 + 1));
    zeroRow_.assign(size_t(width) * 3 + 1, 0);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature (RFC 2083, section 3.1), then IHDR (section 4.1.1).
    sink_(signature, sizeof signature);
    uint8_t header[13] = {};
    putBigEndian(header, uint32_t(width));
    putBigEndian(header + 4, uint32_t(height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB; compression, filter method and interlace all 0
    writeChunk("IHDR", header, sizeof header);
}

// A chunk (RFC 2083, section 3.2): length, type, data, CRC.
void PngWriter::writeChunk(const char *type, const uint8_t *data, size_t size) {
    uint8_t head[8];
    putBigEndian(head, uint32_t(size));
    for (int i = 0; i < 4; ++i) head[4 + i] = uint8_t(type[i]);
    uint32_t crc = crc32(0, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, size);
    uint8_t tail[4];
    putBigEndian(tail, uint32_t(crc));
    sink_(head, sizeof head);
    if (size > 0) sink_(data, size);
    sink_(tail, sizeof tail);
}

// IDAT chunks of chunkSize bytes as the compressed stream grows.
void PngWriter::addCompressed(const uint8_t *bytes, size_t size) {
    idat_.insert(idat_.end(), bytes, bytes + size);
    size_t written = 0;
    for (; idat_.size() - written >= chunkSize; written += chunkSize) writeChunk("IDAT", idat_.data() + written, chunkSize);
    idat_.erase(idat_.begin(), idat_.begin() + std::ptrdiff_t(written));
}

// Filtered rows (RFC 2083, section 6), each after its filter type, into the zlib stream.
void PngWriter::addRows(const uint8_t *rgb, int32_t rows) {
    const size_t stride = size_t(width_) * 3;
    const size_t filteredStride = stride + 1;
    for (int32_t r = 0; r < rows && rowsAdded_ < height_; ++r, ++rowsAdded_) {
        const uint8_t *row = rgb + size_t(r) * stride;
        // A row equal to the one above: Up leaves zeros, whose sum no other filter beats
        // but None on a black row, which leaves the same zeros and comes first.
        if (rowsAdded_ > 0 && std::memcmp(row, previous_.data(), stride) == 0) {
            const bool black = row[0] == 0 && std::memcmp(row, row + 1, stride - 1) == 0;
            zeroRow_[0] = black ? 0 : 2;
            zlib_.write(zeroRow_.data(), filteredStride);
            continue;
        }
        // The five filters, each with the sum of its bytes as signed values; the smallest wins.
        uint64_t best = UINT64_MAX;
        int bestType = 0;
        for (int type = 0; type < 5; ++type) {
            uint8_t *out = &filtered_[size_t(type) * filteredStride];
            out[0] = uint8_t(type);
            uint64_t sum = 0;
            for (size_t i = 0; i < stride; ++i) {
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
                const uint8_t value = uint8_t(row[i] - predicted);
                out[i + 1] = value;
                sum += value < 128 ? value : 256 - value;
            }
            if (sum < best) {
                best = sum;
                bestType = type;
            }
        }
        zlib_.write(&filtered_[size_t(bestType) * filteredStride], filteredStride);
        previous_.assign(row, row + stride);
    }
}

bool PngWriter::finish() {
    if (rowsAdded_ != height_) return false;
    zlib_.finish();
    if (!idat_.empty()) writeChunk("IDAT", idat_.data(), idat_.size());
    idat_.clear();
    writeChunk("IEND", nullptr, 0);  // section 4.1.4
    return true;
}

}  // namespace pixelate::codec
