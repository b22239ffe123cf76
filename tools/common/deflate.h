// A zlib stream (RFC 1950 around RFC 1951's deflate), written as its input comes:
// LZ77 matches within a 32 KiB window, found greedily along hash chains, and a dynamic
// Huffman code per block. Plain C++ with no library under it, so every build (Linux,
// Windows, the browser's module) makes the same bytes from the same input, however
// the input is split.
#ifndef PIXELATE_TOOLS_DEFLATE_H
#define PIXELATE_TOOLS_DEFLATE_H

#include <cstdint>
#include <functional>
#include <vector>

namespace pixelate::tools {

// Huffman code lengths of at most limit bits for the frequencies, 0 for unused symbols;
// one used symbol gets length 1. The same frequencies always give the same lengths.
std::vector<uint8_t> codeLengths(std::vector<uint32_t> frequencies, int limit);
// Canonical codes for the lengths, bit-reversed for writing least significant bit first.
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t> &lengths);
// A decoder needs two codes at least in an alphabet to read it as complete.
void useTwoCodesAtLeast(std::vector<uint32_t> &frequencies);

// A list of code lengths in the code-length alphabet (deflate's, which WebP's lossless
// format shares): 16 repeats the last length 3 to 6 times, 17 writes 3 to 10 zeros,
// 18 writes 11 to 138; extra is the repeat count's own bits (2, 3 and 7 of them).
struct CodeLengthSymbol {
    uint8_t code;
    uint8_t extra;
};
std::vector<CodeLengthSymbol> codeLengthRuns(const std::vector<uint8_t> &lengths);

class ZlibWriter {
public:
    using Sink = std::function<void(const uint8_t *bytes, size_t size)>;
    // Compressed bytes go to sink as they are made.
    explicit ZlibWriter(Sink sink);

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
    void flushBits(bool whole);

    Sink sink_;
    std::vector<uint8_t> window_;  // input from base_ on: the 32 KiB before pos_ and what is not yet encoded
    int64_t base_ = 0;             // the stream position of window_[0]
    int64_t pos_ = 0;              // the next position to encode
    int64_t hashed_ = 0;           // the next position to put in the hash chains
    std::vector<int64_t> head_;    // per hash: the last position with it, or -1
    std::vector<int64_t> prev_;    // per position modulo the window: the one before it with its hash
    std::vector<Symbol> symbols_;  // the current block
    uint32_t adler_ = 1;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
    std::vector<uint8_t> out_;
};

}  // namespace pixelate::tools

#endif
