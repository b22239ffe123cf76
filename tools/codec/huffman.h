// Huffman codes as deflate (RFC 1951, section 3.2.2) and WebP lossless (RFC 9649, "Entropy
// Code", which reuses deflate's code-length alphabet) write them: lengths
// limited to a number of bits, canonical codes, and runs of code lengths.
#ifndef PIXELATE_CODEC_HUFFMAN_H
#define PIXELATE_CODEC_HUFFMAN_H

#include <cstdint>
#include <vector>

namespace pixelate::codec {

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

}  // namespace pixelate::codec

#endif
