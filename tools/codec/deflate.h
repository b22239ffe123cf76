// A zlib stream (RFC 1950 around RFC 1951's deflate), written as its input comes:
// LZ77 matches within a 32 KiB window, found greedily along hash chains, and a dynamic
// Huffman code per block. Plain C++ with no library under it, so every build (Linux,
// Windows, the browser's module) makes the same bytes from the same input and effort,
// however the input is split.
#ifndef PIXELATE_CODEC_DEFLATE_H
#define PIXELATE_CODEC_DEFLATE_H

#include <cstdint>
#include <functional>
#include <vector>

#include "bit_writer.h"

namespace pixelate::codec {

// How hard matches are looked for: thorough tries 64 earlier positions at each one;
// fast, for files written by the hundred, tries 4 and does not index the positions
// inside a match longer than 16 bytes (a run of equal rows is then one long match).
enum class Effort { thorough, fast };

class ZlibWriter {
public:
    using Sink = std::function<void(const uint8_t *bytes, size_t size)>;
    // Compressed bytes go to sink as they are made.
    explicit ZlibWriter(Sink sink, Effort effort = Effort::thorough);

    void write(const uint8_t *data, size_t size);
    // The last block and the checksum; nothing may be written after.
    void finish();

private:
    struct Symbol {
        uint16_t litLen;    // a literal byte, or a match length of 3 to 258 as 256 + length - 2
        uint16_t distance;  // 0 for a literal
    };

    void compress(bool final);
    void insertHash(int64_t position);
    void writeBlock(bool final);
    void putBits(uint32_t value, int count);

    Sink sink_;
    int maxChain_;                 // earlier positions tried per position
    int indexedMatch_;             // positions inside a longer match are not indexed

    std::vector<uint8_t> window_;  // input from base_ on: the 32 KiB before pos_ and what is not yet encoded
    int64_t base_ = 0;             // the stream position of window_[0]
    int64_t pos_ = 0;              // the next position to encode
    int64_t hashed_ = 0;           // the next position to put in the hash chains
    std::vector<int64_t> head_;    // per hash: the last position with it, or -1
    std::vector<int64_t> prev_;    // per position modulo the window: the one before it with its hash
    std::vector<Symbol> symbols_;  // the current block
    uint32_t adler_ = 1;
    BitWriter bits_;
};

}  // namespace pixelate::codec

#endif
